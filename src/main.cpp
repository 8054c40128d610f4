#include <csignal>
#include <iostream>
#include <span>

#include "cli/cli.h"
#include "dialogue/dialogues.h"
#include "records/channels.h"
#include "records/interruptions.h"

int main(int argc, char** argv) {
  // A screen whose reader has gone (korvan | head) makes its writes fail
  // instead of ending the program, so a batch run still finishes its files.
  std::signal(SIGPIPE, SIG_IGN);
  std::ios::sync_with_stdio(false);
  // Arguments choose the command line; none, the dialogue.
  if (argc > 1) return korvan::cli::run(std::span<char* const>(argv + 1, argv + argc));
  korvan::watch_interruptions();
  // The keyboard is read through a buffer that an interruption wakes.
  korvan::KeyboardInput keyboard_input;
  std::istream keyboard(&keyboard_input);
  korvan::bind(korvan::kKeyboard, &keyboard, nullptr);
  korvan::MAIN();
  return korvan::exit_status();
}
