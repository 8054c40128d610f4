// The functions of the main menu and the interactive dialogues they run.
#pragma once

#include <string>

namespace korvan {

// The main program: constants, zone table, the menu loop and the orderly end.
void MAIN();

// Menu choice 1: geodetic positions to state plane coordinates, one at a
// time (intgp) or every *80* record of a file, written as a listing (batgp).
void gppc83();
void intgp();
void batgp();

// Menu choice 2: state plane coordinates to geodetic positions, one at a
// time (intpc) or every *81* record of a file (batpc): a file of field
// records in which each *81* record is replaced by its converted *80*
// record, and an optional listing.
void pcgp83();
void intpc();
void batpc();

// Menu choice 3: copies a listing file to the printer.
void lstftn();

// How a printing ended: `why` holds the reason of a fault as the screen
// message gives it, and `request` the spooler's id of the job (lp's
// "request id is queue-12"), empty when there is none.
enum class PrintFault { none, cannot_read, no_printer, failed };
struct PrintOutcome {
  PrintFault fault = PrintFault::none;
  std::string why;
  std::string request;
};

// The printing of lstftn without its question: the listing `name` to the
// printer, with its messages on the screen.
PrintOutcome print_listing(const std::string& name);

}  // namespace korvan
