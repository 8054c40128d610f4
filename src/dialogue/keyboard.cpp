/*
 * Turns typed lines into checked values, file names and open output channels. The ask forms,
 * ask_in_range and ask_file_name repeat their prompt without a limit, so returning means the line
 * was accepted; read_answer and ask_yes take the one line that comes. After a read the line as
 * typed stays in channels.unit[kKeyboard].line, and the column and length checks look there.
 * open_output builds on ask_file_name and ask_yes.
 */
#include "dialogue/keyboard.h"

#include <cctype>
#include <cerrno>

#include "io/channels.h"

namespace korvan {

namespace {

// An output must never be the batch input or the other output of the same
// run: it would be written over while it is read or written.
bool in_use(std::string_view name, int unit) {
  static const Layout is_input("('0 THAT IS THE INPUT FILE, TYPE ANOTHER NAME')");
  static const Layout is_output("('0 THAT FILE IS ALREADY OPEN FOR OUTPUT, TYPE ANOTHER NAME')");
  for (const int other : {kInput, kListing, kRecords}) {
    if (other == unit || !names_open_file(name, other)) continue;
    write(kScreen, other == kInput ? is_input : is_output);
    return true;
  }
  return false;
}

}  // namespace

void ask(const std::function<void()>& prompt, const Layout& answer,
         std::initializer_list<Target> targets) {
  static const Layout unreadable("('0 THE ANSWER IS NOT A NUMBER, PLEASE TYPE IT AGAIN')");
  static const Layout misplaced("('0 THE ANSWER IS OUT OF ITS COLUMNS, PLEASE TYPE IT AGAIN')");
  while (true) {
    prompt();
    const ReadStatus status = read(kKeyboard, answer, targets);
    // An answer is read by columns: one typed a column off is refused, never
    // read into the wrong fields.
    if (!separators_clear(answer, channels.unit[kKeyboard].line)) {
      // The column test comes first: a line that fails both tests gets only this message.
      write(kScreen, misplaced);
    } else if (status == ReadStatus::error) {
      write(kScreen, unreadable);
    } else {
      return;
    }
  }
}

void ask(const Layout& prompt, const Layout& answer, std::initializer_list<Target> targets) {
  ask([&prompt] { write(kScreen, prompt); }, answer, targets);
}

// in_range takes no arguments, so it must look at the same variables the targets point to. A
// refused value goes back through ask, so the new line passes the column and number checks before
// the range is tested again.
void ask_in_range(const Layout& prompt, const Layout& answer, std::initializer_list<Target> targets,
                  const std::function<bool()>& in_range) {
  static const Layout out_of_range("('0 THE ANSWER IS OUT OF RANGE, PLEASE TYPE IT AGAIN')");
  while (true) {
    ask(prompt, answer, targets);
    if (in_range()) return;
    write(kScreen, out_of_range);
  }
}

char read_answer() {
  static const Layout one_character("(A1)");
  char answer = ' ';
  read(kKeyboard, one_character, {&answer});
  return answer;
}

bool ask_yes(const Layout& prompt) {
  write(kScreen, prompt);
  const char answer = read_answer();
  // Only column 1 counts: "YES" is a yes, while a blank or any other letter is a no and is not
  // asked again.
  return answer == 'Y' || answer == 'y';
}

std::string ask_file_name(const std::function<void()>& prompt, const Layout& name_field) {
  static const Layout too_long("('0 FILE NAME LONGER THAN ',I2,' CHARACTERS, TYPE ANOTHER NAME')");
  const int columns = name_field.edits().front().width;
  while (true) {
    prompt();
    std::string name(static_cast<std::size_t>(columns), ' ');
    read(kKeyboard, name_field, {&name});
    const std::string& typed = channels.unit[kKeyboard].line;
    // With (A30) the search starts at index 30, column 31: a name of exactly 30 characters passes,
    // and one more nonblank character is refused. Blanks after the name do no harm.
    if (typed.find_first_not_of(' ', name.size()) == std::string::npos) return name;
    write(kScreen, too_long, {columns});
  }
}

std::string ask_file_name(const Layout& prompt) {
  static const Layout name_field("(A30)");
  return ask_file_name([&prompt] { write(kScreen, prompt); }, name_field);
}

void open_output(int unit, const Layout& prompt, const Layout& write_over) {
  static const Layout cannot_write("('0 FILE CANNOT BE WRITTEN: ',A)");
  while (true) {
    const std::string name = ask_file_name(prompt);
    // Tested before the first open, so a name in use never reaches the write-over question.
    if (in_use(name, unit)) continue;
    if (open(unit, name, OpenStatus::new_)) return;
    // The question names one cause, a file that exists; any other is told first.
    if (channels.last_errno != EEXIST)
      write(kScreen, cannot_write, {in_capitals(channels.last_error)});
    if (!ask_yes(write_over)) continue;
    if (open(unit, name, OpenStatus::unknown)) return;
    write(kScreen, cannot_write, {in_capitals(channels.last_error)});
  }
}

void close_output(int unit) {
  static const Layout not_written("('0 FILE WAS NOT WRITTEN IN FULL: ',A)");
  // Taken before the close, since the message needs it afterwards.
  const std::string name = channels.unit[static_cast<std::size_t>(unit)].path.string();
  if (close(unit)) return;
  write(kScreen, not_written, {name + ": " + in_capitals(channels.last_error)});
}

}  // namespace korvan
