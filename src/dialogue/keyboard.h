// Questions at the keyboard: a prompt on the screen, then one typed line.
#pragma once

#include <initializer_list>

#include "records/layout.h"

namespace korvan {

// Writes `prompt` to the screen and reads the answer with `answer`. An answer
// that cannot be read as a number gets a short message and the same prompt again.
void ask(const Layout& prompt, const Layout& answer, std::initializer_list<Target> targets);

// Writes `prompt` and reads a one-character answer with (A1); true for "Y" or "y".
bool ask_yes(const Layout& prompt);

// Reads a one-character answer with (A1) without a prompt: the first column
// of the typed line, a blank for an empty line.
char read_answer();

}  // namespace korvan
