#include <csignal>
#include <iostream>

#include "dialogue/dialogues.h"
#include "records/channels.h"
#include "records/interruptions.h"

int main() {
  // A screen whose reader has gone (korvan | head) makes its writes fail
  // instead of ending the program, so a batch run still finishes its files.
  std::signal(SIGPIPE, SIG_IGN);
  std::ios::sync_with_stdio(false);
  korvan::watch_interruptions();
  // The keyboard is read through a buffer that an interruption wakes.
  korvan::KeyboardInput keyboard_input;
  std::istream keyboard(&keyboard_input);
  korvan::bind(korvan::kKeyboard, &keyboard, nullptr);
  korvan::MAIN();
  return korvan::exit_status();
}
