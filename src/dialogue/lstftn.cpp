#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "dialogue/dialogues.h"
#include "dialogue/keyboard.h"
#include "dialogue/printer.h"
#include "io/channels.h"
#include "io/interruptions.h"

namespace korvan {

namespace {

constexpr char kFormFeed = '\f';  // the page character, code 12
constexpr int kLineColumns = 133;

void show_note() {
  write_line(kScreen, std::string(13, ' '));
  write_line(kScreen, std::string(17, ' '));
  write_line(kScreen, "   SUBROUTINE LSTFTN    ");
  write_line(kScreen, std::string(17, ' '));
  write_line(kScreen, "   NOTE: MAKE SURE THE PRINTER IS TURNED ON ");
  write_line(kScreen, std::string(18, ' '));
}

std::string ask_listing_name() {
  static const Layout name_field("(A80)");
  const auto prompt = [] {
    write_line(kScreen, "   NAME OF INPUT FILE WRITTEN WITH ");
    write_line(kScreen, "   FORTRAN OPTIONS.                ");
    write_line(kScreen, std::string(35, ' '));
    write_line(kScreen, "   TYPE NAME:    ");
    write_line(kScreen, std::string(17, ' '));
  };
  return file_name(ask_file_name(prompt, name_field));
}

// Copies the listing on channel 3 to the printer: a "1" in column 1 starts a
// new page, which the printer gets as a form feed alone on its line; every
// other line goes out whole, 133 columns, its carriage control included.
void copy_listing() {
  static const Layout listing_line("(A133)");
  static const Layout page_line("(A)");
  static const std::string page(1, kFormFeed);
  std::string line(kLineColumns, ' ');
  while (read(kListing, listing_line, {&line}) != ReadStatus::end) {
    end_if_interrupted();
    if (line[0] == '1') {
      write(kPrinter, page_line, {page});
    } else {
      write(kPrinter, listing_line, {line});
    }
  }
  write(kPrinter, page_line, {page});
  write(kPrinter, page_line, {page});
}

// Opens the listing on channel 3; false with the reason when it cannot be
// read. A listing is a plain file: a named pipe would keep the open waiting
// for a writer, and a device such as /dev/zero never ends.
bool open_listing(const std::string& name, std::string& why) {
  std::error_code error;
  const auto status = std::filesystem::status(name, error);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
      !std::filesystem::is_directory(status)) {
    why = "IT IS NOT A PLAIN FILE";
    return false;
  }
  if (open(kListing, name, OpenStatus::old)) return true;
  why = in_capitals(channels.last_error);
  return false;
}

}  // namespace

void lstftn() {
  show_note();
  print_listing(ask_listing_name());
}

PrintOutcome print_listing(const std::string& name) {
  static const Layout cannot_read("('0 FILE CANNOT BE READ: ',A)");
  static const Layout no_printer("('0 PRINTER CANNOT BE REACHED: ',A)");
  static const Layout print_failed("('0 PRINTING FAILED: ',A)");
  const auto fail = [](const Layout& message, PrintFault fault, std::string why) {
    write(kScreen, message, {why});
    return PrintOutcome{fault, std::move(why), {}};
  };
  // The print job starts only once the listing is open, so a mistyped name
  // never sends an empty job to the printer.
  if (std::string why; !open_listing(name, why)) {
    return fail(cannot_read, PrintFault::cannot_read, why);
  }
  const auto why = std::make_shared<std::string>();
  const auto request = std::make_shared<std::string>();
  if (!open_printer(kPrinter, name, why, request)) {
    close(kListing);
    return fail(no_printer, PrintFault::no_printer, *why);
  }
  try {
    copy_listing();
  } catch (const ReadFailure& failure) {
    // The lines read so far are printed; the cause is told in words.
    close(kListing);
    close(kPrinter);
    return fail(cannot_read, PrintFault::cannot_read, in_capitals(failure.code().message()));
  }
  close(kListing);
  if (!close(kPrinter)) return fail(print_failed, PrintFault::failed, *why);
  write_line(kScreen, "  JOB COMPLETED   ");
  write_line(kScreen, std::string(18, ' '));
  return PrintOutcome{PrintFault::none, {}, *request};
}

}  // namespace korvan
