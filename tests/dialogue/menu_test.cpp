/*
 * Feeds typed lines to the program and checks the screen it gives back, from the first menu to the
 * closing line, for wrong choices, repeat answers and input that ends early. Expected screens are
 * joined from shared menu and closing texts and two local pieces. A separate test checks the
 * computed constants.
 */
#include <gtest/gtest.h>

#include <string>

#include "projections/constants.h"
#include "support/program.h"
#include "support/screens.h"

namespace korvan {
namespace {

using testing::run_program;
using testing::same_lines;

const std::string& kMenu = testing::kMenuScreen;
const std::string kWrong =
    "0  YOU ENTER A WRONG NUMBER\n"
    " DO WANT TO TRY AGAIN (Y/N) \n"
    "\n"
    " TYPE ANSWER \n"
    "\n";
const std::string kForwardStart =
    "0*** ROUTINE GPs TO SPCs ***\n"
    "\n"
    " DO YOU WANT TO RUN INTERACTIVELY (Y/N)?\n";
const std::string& kEnd = testing::kEndOfProgram;

TEST(Menu, Transcripts) {
  struct Case {
    const char* name;
    std::string keyboard;
    std::string screen;
  };
  // Choices and answers alternate in the keyboard text: in "9\nyes\n7\nYES\n4\nN\n", 9, 7 and 4
  // are wrong choices, each yes brings the menu back, and N ends.
  const Case cases[] = {
      {"wrong number then no", "5\nN\n", kMenu + kWrong + kEnd},
      {"zero", "0\nn\n", kMenu + kWrong + kEnd},
      {"blank before the digit", " 1\nN\n", kMenu + kWrong + kEnd},
      {"empty line", "\n\n", kMenu + kWrong + kEnd},
      {"a letter counts as a wrong number", "A\nN\n", kMenu + kWrong + kEnd},
      {"a sign reads as zero", "-\nN\n", kMenu + kWrong + kEnd},
      {"yes shows the menu again", "9\nyes\n7\nYES\n4\nN\n",
       kMenu + kWrong + kMenu + kWrong + kMenu + kWrong + kEnd},
      {"a Y after a blank ends", "8\n Y\n", kMenu + kWrong + kEnd},
      {"typed 12 selects function 1", "12\n", kMenu + kForwardStart + kEnd},
      {"end of input at the menu", "", kMenu + kEnd},
      {"end of input at the question", "6\n", kMenu + kWrong + kEnd},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(same_lines(c.screen, run_program(c.keyboard))) << c.name;
  }
}

TEST(Menu, ClosingLineIsTheLastOutput) {
  const std::string screen = run_program("5\nN\n");
  // The leading line feed makes the closing text start its own line.
  EXPECT_TRUE(screen.ends_with("\n0END OF PROGRAM KORVAN\n"));
}

TEST(Constants, RoundedInTheirOrderOfSteps) {
  setconst();
  // EXPECT_EQ compares doubles exactly, so a reordered calculation that changes the last bit fails
  // here.
  EXPECT_EQ(const_.pi, 3.141592653589793);
  EXPECT_EQ(const_.rhodeg, 57.29577951308232);
  EXPECT_EQ(const_.semaj, 6378137.0);
  EXPECT_EQ(const_.rflat, 298.257222101);
  EXPECT_EQ(const_.eccsq, 0.006694380022900787);
}

}  // namespace
}  // namespace korvan
