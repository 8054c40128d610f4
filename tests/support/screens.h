// Screen texts that many transcripts share: the menu, the question after a
// function and the closing line.
#pragma once

#include <string>

namespace korvan::testing {

inline const std::string kMenuScreen =
    "0 ***  PROGRAM KORVAN   *****\n"
    "\n"
    "       VERSION NUMBER 5.2\n"
    "\n"
    "       LAST UPDATE 04/25/2011 \n"
    "\n"
    " DO YOU WANT TO COMPUTE: \n"
    "\n"
    " 1  GEODETIC POSITIONS TO STATE PLANE COORDINATES\n"
    " 2  STATE PLANE COORDINATES TO GEODETIC POSITIONS\n"
    " 3  PRINT THE OUTPUT FILE ON THE PRINTER\n"
    "\n"
    " TYPE NUMBER \n"
    "\n";

inline const std::string kAnotherFunction =
    "0  DO YOU WANT TO GO TO ANOTHER \n"
    "   FUNCTION (Y/N) \n"
    "\n"
    "  TYPE ANSWER \n"
    "\n";

inline const std::string kEndOfProgram = "0END OF PROGRAM KORVAN\n";

}  // namespace korvan::testing
