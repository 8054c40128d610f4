// Writes the bash completion of korvan, made from the option table, to
// standard output; the build installs what it writes.
#include <iostream>

#include "cli/completion.h"

int main() {
  std::cout << korvan::cli::bash_completion();
  return std::cout.flush() ? 0 : 1;
}
