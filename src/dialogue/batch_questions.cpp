// The questions of the batch runs, batgp (forward) and batpc (inverse):
// the files, the zones and the listing kind, asked before the run converts
// the file.
#include <cerrno>
#include <string>

#include "batch/batch.h"
#include "dialogue/dialogues.h"
#include "dialogue/keyboard.h"
#include "io/channels.h"
#include "layout/layout.h"
#include "report/report.h"

namespace korvan {

namespace {

// Asks for the input file until it opens on channel 2 (OLD) or the user
// declines `try_again`; false when declined.
bool open_batch_input(const Layout& prompt, const Layout& try_again) {
  static const Layout cannot_read("('0 FILE CANNOT BE READ: ',A)");
  while (true) {
    const std::string name = ask_file_name(prompt);
    if (open(kInput, name, OpenStatus::old)) return true;
    // The question names one cause, a file that does not exist; any other is told first.
    if (channels.last_errno != ENOENT)
      write(kScreen, cannot_read, {in_capitals(channels.last_error)});
    if (!ask_yes(try_again)) return false;
  }
}

// The listing kind and project number questions, into report.iprint and report.title.
void ask_listing_kind() {
  static const Layout digit("(I1)");
  static const Layout project("(A8)");
  ask(
      [] {
        for (const std::string& text :
             {blanks(12), blanks(12), std::string(" THE TYPE OF COORDINATE LISING :  "), blanks(13),
              std::string(" 1 - PRELIMINARY (BEFORE FINAL ADJUSTMENT)"),
              std::string(" 2 - FINAL (AFTER A COMPLETED PROJECT)"), blanks(9),
              std::string(" TYPE NUMBER:   ")}) {
          write_line(kScreen, text);
        }
      },
      digit, {&report_block.to_write("asking the listing kind").iprint});
  for (const std::string& text :
       {blanks(12), blanks(12), std::string("  TYPE THE PROJECT NUMBER  IE; G-12345 OR"),
        std::string("   GPS-1234 (8 CHARACTERS MAX) "), blanks(14),
        std::string("  TYPE THE NUMBER :  ")}) {
    write_line(kScreen, text);
  }
  std::string& title = report_block.to_write("asking the project number").title;
  title.assign(8, ' ');
  read(kKeyboard, project, {&title});
}

}  // namespace

void batgp() {
  static const Layout input_prompt("(' NAME OF INPUT FILE-')");
  static const Layout try_again(
      "('  FILE DOES NOT EXITS, DO YOU WANT TO ',/,'  TRY AGAIN (Y/N)',/,'  TYPE ANSWER ',/)");
  static const Layout listing_prompt("(' NAME OF OUTPUT FILE-')");
  static const Layout write_over(
      "('  FILE ALREADY EXIST, DO YOU WANT TO ',/,'  WRITE OVER IT  (Y/N) ',/,"
      "'  TYPE ANSWER : ',/)");
  static const Layout zones_prompt(
      "(/,'0ENTER ZONE CODES, AS MANY AS THREE.',/,"
      "' (4-DIGITS SEPARATED BY BLANKS OR COMMAS):',' EXAMPLE  0404,2702,2703 - FOR ZONES ',/,"
      "' CA 4,NV C,NV W ',/,' TYPE ZONES ??   ')");
  static const Layout zones_field("(I4,1X,I4,1X,I4)");

  // Set anew even when no input is opened.
  set_run_state_anew();
  if (open_batch_input(input_prompt, try_again)) {
    open_output(kListing, listing_prompt, write_over);
    ZoneCodes icode{};
    ask(zones_prompt, zones_field, {&icode[0], &icode[1], &icode[2]});
    ask_listing_kind();
    convert_forward_file(icode);
  }
  close(kInput);
  close_output(kListing);
}

void batpc() {
  static const Layout input_prompt("('0NAME OF INPUT KESTRAN FILE WITH *81* RECORDS-')");
  static const Layout try_again(
      "('0 FILE DOES NOT EXISTS, DO YOU WANT TO ',/,'  TRY AGAIN (Y/N) ',/,"
      "'  TYPE ANSWER ',/)");
  static const Layout output_prompt("('0NAME OF KESTRAN OUTPUT FILE WITH *80* RECORDS-')");
  static const Layout write_over(
      "('0 FILE ALREADY EXIST, DO YOU WANT TO ',/,'  WRITE OVER IT (Y/N) ',/,"
      "'  TYPE ANSWER : ',/)");
  static const Layout listing_wanted("('0DO YOU WANT THE OUTPUT LISTING SAVED ON A FILE (Y/N)')");
  static const Layout listing_prompt("('0  OUTPUT FILE NAME: ')");

  // Set anew even when no input is opened.
  set_run_state_anew();
  if (open_batch_input(input_prompt, try_again)) {
    open_output(kRecords, output_prompt, write_over);
    int listing = 0;
    if (ask_yes(listing_wanted)) {
      listing = 1;
      open_output(kListing, listing_prompt, write_over);
    }
    ask_listing_kind();
    convert_inverse_file(listing);
  }
  close(kInput);
  close_output(kListing);
  close_output(kRecords);
}

}  // namespace korvan
