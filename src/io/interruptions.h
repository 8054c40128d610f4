// Interruptions: SIGINT, SIGHUP and SIGTERM end the program the way the end
// of the keyboard input does. The handler only notes the signal; the main
// flow looks at the note where it reads the keyboard and between batch
// records, and ends in order from there, closing the files with what was
// written.
#pragma once

#include <array>
#include <streambuf>

namespace korvan {

// Thrown where the main flow finds that the program was interrupted; the
// main program catches it, closes the files and ends.
struct Interrupted {};

// Installs the handlers. A second signal, once the first is noted, ends the
// program at once, as the signal's default action would.
void watch_interruptions();

// The number of the signal that interrupted the program, 0 if none did.
int interruption();

// Whether the interruption was a Ctrl-C at a prompt that the terminal of
// the keyboard and the screen echoed as ^C: the cursor then stands after it,
// mid-line.
bool interruption_echoed();

// Throws Interrupted when the program has been interrupted.
void end_if_interrupted();

// The same where the keyboard is read: the interruption is then noted as
// met at a prompt.
void end_if_interrupted_at_keyboard();

// The exit status the program ends with: 0, or 128 plus the signal's number
// when it was interrupted, as a shell reports a program a signal ended.
int exit_status();

// Standard input read for the keyboard: a read that waits for the user is
// woken by an interruption, which it then throws as Interrupted.
class KeyboardInput : public std::streambuf {
 protected:
  int_type underflow() override;

 private:
  static constexpr std::size_t kBufferSize =
      4096;  // a terminal line at most (its canonical-mode limit)
  std::array<char, kBufferSize> buffer_{};
};

}  // namespace korvan
