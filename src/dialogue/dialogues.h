// The functions of the main menu and the interactive dialogues they run.
#pragma once

#include <string>

namespace korvan {

// The main program: constants, zone table, the menu loop and the orderly end.
void MAIN();

// Menu choice 1: geodetic positions to state plane coordinates.
void gppc83();
void intgp();

// Menu choice 2: state plane coordinates to geodetic positions.
void pcgp83();
void intpc();

// Menu choice 3: copies a listing file to the printer.
void lstftn();

// The printing of lstftn without its question: the listing `name` to the
// printer, with its messages on the screen; false when it failed.
bool print_listing(const std::string& name);

}  // namespace korvan
