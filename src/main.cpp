#include <csignal>
#include <iostream>

#include "dialogue/dialogues.h"

int main() {
  // A screen whose reader has gone (korvan | head) makes its writes fail
  // instead of ending the program, so a batch run still finishes its files.
  std::signal(SIGPIPE, SIG_IGN);
  std::ios::sync_with_stdio(false);
  korvan::MAIN();
  return 0;
}
