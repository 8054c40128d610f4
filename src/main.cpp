#include <iostream>

#include "dialogue/dialogues.h"

int main() {
  std::ios::sync_with_stdio(false);
  korvan::MAIN();
  return 0;
}
