#include <csignal>
#include <iostream>
#include <span>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "cli/cli.h"
#include "dialogue/dialogues.h"
#include "io/channels.h"
#include "io/interruptions.h"

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // The threads of a batch run allocate little but the room of the runs they
  // are handed, which goes from thread to thread: glibc's malloc would give
  // each thread an arena of its own, each keeping what runs once held there.
  // One arena for all keeps the memory to what the runs in flight hold.
  ::mallopt(M_ARENA_MAX, 1);
  // The room of a run freed on one thread is made again on another a moment
  // later: malloc would hand the top of its heap back to the system on a
  // free and take it again, faulting it in page by page (35,000 page faults
  // in a batch run of 10,000,000 stations on eight threads, under 1,000 with the
  // heap kept). The heap is kept instead: the peak of the memory held is the
  // same.
  ::mallopt(M_TRIM_THRESHOLD, 8 << 20);
#endif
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
