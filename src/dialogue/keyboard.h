// Questions at the keyboard: a prompt on the screen, then one typed line.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>

#include "layout/layout.h"

namespace korvan {

// Writes `prompt` to the screen and reads the answer with `answer`. An answer
// that cannot be read as a number gets a short message and the same prompt again.
void ask(const Layout& prompt, const Layout& answer, std::initializer_list<Target> targets);

// As ask, and asks again, with the out-of-range message, while in_range()
// says no to what was read.
void ask_in_range(const Layout& prompt, const Layout& answer, std::initializer_list<Target> targets,
                  const std::function<bool()>& in_range);

// The same for a prompt made of several writes.
void ask(const std::function<void()>& prompt, const Layout& answer,
         std::initializer_list<Target> targets);

// Writes `prompt` and reads a one-character answer with (A1); true for "Y" or "y".
bool ask_yes(const Layout& prompt);

// Reads a one-character answer with (A1) without a prompt: the first column
// of the typed line, a blank for an empty line.
char read_answer();

// Asks for a file name and reads it with `name_field`, (A30) or (A80). A name
// longer than its columns is refused with a message and asked again, so no
// file is ever made or read under a name the user did not type.
std::string ask_file_name(const std::function<void()>& prompt, const Layout& name_field);

// The same with a one-layout prompt and (A30).
std::string ask_file_name(const Layout& prompt);

// Asks for the name of an output file and opens it on `unit` as NEW; when
// that fails, asks `write_over` and on "Y" writes over it (UNKNOWN). A name
// that is the file of another open channel, or a file that cannot be written,
// is refused with a message and the name asked again.
void open_output(int unit, const Layout& prompt, const Layout& write_over);

// Closes an output channel, keeping its file. A file that could not be
// written in full (a full disk) is named on the screen with the reason, so
// that nothing is lost without the user knowing.
void close_output(int unit);

}  // namespace korvan
