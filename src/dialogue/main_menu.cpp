#include <exception>
#include <new>
#include <stdexcept>
#include <string>

#include "dialogue/dialogues.h"
#include "dialogue/keyboard.h"
#include "dialogue/version.h"
#include "io/channels.h"
#include "io/interruptions.h"
#include "projections/constants.h"
#include "zones/zone_table.h"

namespace korvan {

namespace {

// The menu, its banner naming the version the project is built as.
std::string menu_layout() {
  return "('0 ***  PROGRAM KORVAN   *****',/,/,'       VERSION NUMBER " + std::string(kVersion) +
         "',/,/,'       LAST UPDATE 04/25/2011 ',/,/,' DO YOU WANT TO COMPUTE: ',/,/,"
         "' 1  GEODETIC POSITIONS TO STATE PLANE COORDINATES',/,"
         "' 2  STATE PLANE COORDINATES TO GEODETIC POSITIONS',/,"
         "' 3  PRINT THE OUTPUT FILE ON THE PRINTER',/,/,' TYPE NUMBER ',/)";
}

int read_choice() {
  static const Layout menu(menu_layout());
  static const Layout one_digit("(I1)");
  write(kScreen, menu);
  int choice = 0;
  // A choice that is not a number (a letter) counts as a wrong number.
  if (read(kKeyboard, one_digit, {&choice}) == ReadStatus::error) choice = 0;
  return choice;
}

// Runs the chosen function and asks whether to go on; false ends the menu loop.
bool run_choice(int choice) {
  static const Layout wrong(
      "('0  YOU ENTER A WRONG NUMBER',/,' DO WANT TO TRY AGAIN (Y/N) ',/,/,"
      "' TYPE ANSWER ',/)");
  static const Layout another(
      "('0  DO YOU WANT TO GO TO ANOTHER ',/,'   FUNCTION (Y/N) ',/,/,'  TYPE ANSWER ',/)");
  switch (choice) {
    case 1:
      gppc83();
      break;
    case 2:
      pcgp83();
      break;
    case 3:
      lstftn();
      break;
    default:
      return ask_yes(wrong);
  }
  return ask_yes(another);
}

// A failure in words, with the file being worked on: an exception's own
// text names a library routine, which tells the user nothing.
std::string failure_text(const std::exception& failure) {
  std::string text = dynamic_cast<const std::bad_alloc*>(&failure) ||
                             dynamic_cast<const std::length_error*>(&failure)
                         ? "NOT ENOUGH MEMORY"
                         : "AN UNFORESEEN FAULT";
  for (const int unit : {kInput, kListing, kRecords}) {
    const std::string name = channels.unit[static_cast<std::size_t>(unit)].path.string();
    if (!name.empty()) return text + " WHILE WORKING ON FILE " + name;
  }
  return text;
}

void close_open_files() {
  close(kInput);
  close_output(kListing);
  close_output(kRecords);
}

}  // namespace

void MAIN() {
  static const Layout closing("('0END OF PROGRAM KORVAN')");
  static const Layout interrupted("('0 INTERRUPTED')");
  setconst();
  tblspc();
  try {
    while (run_choice(read_choice())) {
    }
  } catch (const EndOfInput&) {
    // The keyboard input ended: close what is open, keeping what was written,
    // and tell of any output that could not be written in full.
    close_open_files();
  } catch (const Interrupted&) {
    // A signal asked the program to end: the same orderly end.
    close_open_files();
  } catch (const std::exception& failure) {
    // A failure no dialogue foresaw (memory exhausted, say): it is named, and
    // the files are closed with what was written, as at the end of input.
    static const Layout failed("('0 THE PROGRAM CANNOT GO ON: ',A)");
    write(kScreen, failed, {std::string_view(failure_text(failure))});
    close_open_files();
  }
  if (interruption() != 0) {
    // After the ^C the terminal echoed, the message starts a line of its own.
    if (interruption_echoed()) write_lines(kScreen, "\n");
    write(kScreen, interrupted);
  }
  write(kScreen, closing);
  close_all();
}

}  // namespace korvan
