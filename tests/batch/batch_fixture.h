// Fixtures of the batch runs: the golden files of tests/batch/data (made by
// tools/make_batch_golden.py from PROJ), the screen texts of the batch
// dialogues, and a byte-for-byte comparison that names the first difference.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/compiler_bugs.h"
#include "support/program.h"
#include "support/scratch.h"

namespace korvan::testing::batch {

inline std::filesystem::path data_path(const std::string& name) {
  return std::filesystem::path(KORVAN_TEST_DATA) / "batch" / "data" / name;
}

inline std::string golden(const std::string& name) {
  const std::string text = read_file(data_path(name));
  EXPECT_FALSE(text.empty()) << "missing golden file " << data_path(name);
  return text;
}

// Copies fixture files into the working (scratch) folder under their own names.
inline void copy_fixtures(std::initializer_list<const char*> names) {
  for (const char* name : names) write_file(name, golden(name));
}

// Compares two files byte for byte; on a difference names the first line and
// column that differ and shows both lines.
inline ::testing::AssertionResult same_bytes(const std::string& want, const std::string& got) {
  if (want == got) return ::testing::AssertionSuccess();
  const auto mismatch = std::mismatch(want.begin(), want.end(), got.begin(), got.end());
  const auto at = static_cast<std::size_t>(mismatch.first - want.begin());
  const std::size_t line_start = want.rfind('\n', at == 0 ? 0 : at - 1);
  const std::size_t begin = (line_start == std::string::npos || at == 0) ? 0 : line_start + 1;
  auto line_at = [begin](const std::string& text) {
    if (begin >= text.size()) return std::string("<end of file>");
    KORVAN_GCC_BUG_105329_BEGIN
    return "[" + text.substr(begin, text.find('\n', begin) - begin) + "]";
    KORVAN_GCC_BUG_105329_END
  };
  const auto line = std::count(want.begin(), want.begin() + static_cast<long>(begin), '\n') + 1;
  return ::testing::AssertionFailure()
         << "first difference at line " << line << ", column " << at - begin + 1 << " (byte " << at
         << "; sizes " << want.size() << " and " << got.size() << ")\n  want: " << line_at(want)
         << "\n  got:  " << line_at(got);
}

// A file's lines as a batch run reads them: each ends at LF, CR LF or a lone CR.
inline std::vector<std::string> file_lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
    lines.push_back(text.substr(at, end - at));
    at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

// A file's lines, each padded with blanks to 80 columns, as the runs show records.
inline std::vector<std::string> records_of(const std::string& text) {
  auto lines = file_lines_of(text);
  for (auto& line : lines) line.resize(80, ' ');
  return lines;
}

// The names in the working folder, sorted.
inline std::vector<std::string> files_here() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The screen.
inline const std::string kMenu =
    "0 ***  PROGRAM KORVAN   *****\n\n       VERSION NUMBER 5.2\n\n"
    "       LAST UPDATE 04/25/2011 \n\n DO YOU WANT TO COMPUTE: \n\n"
    " 1  GEODETIC POSITIONS TO STATE PLANE COORDINATES\n"
    " 2  STATE PLANE COORDINATES TO GEODETIC POSITIONS\n"
    " 3  PRINT THE OUTPUT FILE ON THE PRINTER\n\n TYPE NUMBER \n\n";
inline const std::string kAnother =
    "0  DO YOU WANT TO GO TO ANOTHER \n   FUNCTION (Y/N) \n\n  TYPE ANSWER \n\n";
inline const std::string kEnd = "0END OF PROGRAM KORVAN\n";

// Questions that both batch runs ask, as text-line writes (one blank first).
inline const std::string kListingKind = std::string(13, ' ') + "\n" + std::string(13, ' ') +
                                        "\n  THE TYPE OF COORDINATE LISING :  \n" +
                                        std::string(14, ' ') +
                                        "\n  1 - PRELIMINARY (BEFORE FINAL ADJUSTMENT)\n"
                                        "  2 - FINAL (AFTER A COMPLETED PROJECT)\n" +
                                        std::string(10, ' ') + "\n  TYPE NUMBER:   \n";
inline const std::string kProjectNumber =
    std::string(13, ' ') + "\n" + std::string(13, ' ') +
    "\n   TYPE THE PROJECT NUMBER  IE; G-12345 OR\n    GPS-1234 (8 CHARACTERS MAX) \n" +
    std::string(15, ' ') + "\n   TYPE THE NUMBER :  \n";
inline const std::string kExecuting = std::string(19, ' ') + "\n" + std::string(19, ' ') +
                                      "\n    PROGRAM IS EXCUTING NOW !!!!!!! \n" +
                                      std::string(23, ' ') + "\n" + std::string(23, ' ') + "\n";
inline const std::string kThatIsInput = "0 THAT IS THE INPUT FILE, TYPE ANOTHER NAME\n";
inline const std::string kAlreadyOpen =
    "0 THAT FILE IS ALREADY OPEN FOR OUTPUT, TYPE ANOTHER NAME\n";

// The batch forward run.
inline const std::string kForwardStart =
    "0*** ROUTINE GPs TO SPCs ***\n\n DO YOU WANT TO RUN INTERACTIVELY (Y/N)?\n";
inline const std::string kInputName = " NAME OF INPUT FILE-\n";
inline const std::string kTryAgain =
    "  FILE DOES NOT EXITS, DO YOU WANT TO \n  TRY AGAIN (Y/N)\n  TYPE ANSWER \n\n";
inline const std::string kListingName = " NAME OF OUTPUT FILE-\n";
inline const std::string kWriteOver =
    "  FILE ALREADY EXIST, DO YOU WANT TO \n  WRITE OVER IT  (Y/N) \n  TYPE ANSWER : \n\n";
inline const std::string kZones =
    "\n0ENTER ZONE CODES, AS MANY AS THREE.\n"
    " (4-DIGITS SEPARATED BY BLANKS OR COMMAS): EXAMPLE  0404,2702,2703 - FOR ZONES \n"
    " CA 4,NV C,NV W \n TYPE ZONES ??   \n";
inline const std::string kForwardEnd = "0END OF ROUTINE GPs TO SPCs\n";
inline const std::string kFaultyForward = "  ERROR IN KESTRAN INPUT RECORD \n";

// The batch inverse run.
inline const std::string kInverseStart =
    "0*** ROUTINE SPC TO GP  ***\n\n DO YOU WANT TO RUN INTERACTIVELY (Y/N)?\n TYPE ANSWER \n";
inline const std::string kInverseInputName = "0NAME OF INPUT KESTRAN FILE WITH *81* RECORDS-\n";
inline const std::string kInverseTryAgain =
    "0 FILE DOES NOT EXISTS, DO YOU WANT TO \n  TRY AGAIN (Y/N) \n  TYPE ANSWER \n\n";
inline const std::string kOutputName = "0NAME OF KESTRAN OUTPUT FILE WITH *80* RECORDS-\n";
inline const std::string kInverseWriteOver =
    "0 FILE ALREADY EXIST, DO YOU WANT TO \n  WRITE OVER IT (Y/N) \n  TYPE ANSWER : \n\n";
inline const std::string kListingWanted = "0DO YOU WANT THE OUTPUT LISTING SAVED ON A FILE (Y/N)\n";
inline const std::string kInverseListingName = "0  OUTPUT FILE NAME: \n";
inline const std::string kInverseEnd = "0END OF ROUTINE SPC TO GP\n";

}  // namespace korvan::testing::batch
