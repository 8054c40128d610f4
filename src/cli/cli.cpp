/*
 * Turns the command-line arguments into an exit status, printing help or the version itself and
 * handing all other work to the functions of the commands. Control enters at run, which has the
 * options read, answers the version and help requests, and otherwise passes the options to
 * dispatch, where the first word picks the command. A usage error travels as a thrown UsageError
 * from wherever it is found up to run, which words it and names the fitting help page. That page
 * and the help text itself both depend on one table of pages, so the hint and the help agree.
 */
#include "cli/cli.h"

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <new>
#include <string>
#include <string_view>

#include "cli/commands.h"
#include "cli/filters.h"
#include "cli/options.h"
#include "dialogue/version.h"

namespace korvan::cli {

namespace {

// The value is also written out in kUsageEnd as the status of a usage error, so the two must
// change together.
constexpr int kUsageStatus = 2;

// The column of the option texts where no option is wider: the column of
// the command texts of the general help, 2 + 15 in a command's.
constexpr std::size_t kGeneralColumn = 21;
constexpr std::size_t kCommandColumn = 17;

// The texts of the commands start at kGeneralColumn so that the option lines added below line up
// with them: "  forward -z CODES" is 18 characters and three blanks make 21. The text stops after
// "Options:" because usage_of puts the option lines straight after it.
constexpr std::string_view kUsage =
    "Usage: korvan                   the dialogue (no arguments)\n"
    "       korvan COMMAND [options] [FILE...]\n"
    "\n"
    "Commands:\n"
    "  forward -z CODES   geodetic positions to plane coordinates, one point a line\n"
    "  inverse [-z CODE]  plane coordinates to geodetic positions, one point a line\n"
    "  zones [--epsg]     the zone table: code, name, projection, EPSG codes, area of use\n"
    "                     (--epsg: every EPSG code -z takes, with its NAD83 realization)\n"
    "  batch forward INPUT -z CODES -l LISTING   the batch forward run\n"
    "  batch inverse INPUT -o OUTPUT [-l LISTING] the batch inverse run\n"
    "  print LISTING      the listing printer\n"
    "\n"
    "Options:\n";

// Kept apart from kUsage because the option lines, which options_help makes at run time, go
// between the two.
constexpr std::string_view kUsageEnd =
    "\n"
    "Results go to standard output, messages to standard error. Exit status: 0 done,\n"
    "1 a line or a file failed, 2 a usage error. See korvan(1).\n";

// The words of a point line beside its numbers, and the forms of output, alike
// in forward and inverse.
#define KORVAN_POINT_WORDS                                                            \
  "A field after the numbers that starts with no digit, sign or point, and is no\n"   \
  "angle or lone N S E W, starts the point's description, copied last. With --id\n"   \
  "the first field is the point's id, copied first. --csv writes RFC 4180 rows\n"     \
  "(id, numbers, description, error; a failed row has its reason and no numbers),\n"  \
  "--geojson an RFC 7946 FeatureCollection of the points converted; neither copies\n" \
  "comments or blank lines. --format reads and writes survey point files, fields\n"   \
  "parted by commas, no header; Z, an elevation, is carried as written, and a line\n" \
  "that fails is left out. A first line that names the columns (id,lat,lon,h or\n"    \
  "id,north,east; desc) is a CSV header: its rows are read by the names.\n"           \
  "\n"

// The shared words are a macro because adjacent string literals join at compile time, which a
// string_view constant could not do here. An edit to them changes the inverse page as well.
constexpr std::string_view kForwardUsage =
    "Usage: korvan forward -z CODES [--units m|us-ft|ft] [--id] [--csv|--geojson]\n"
    "                      [--format pnezd|penzd|pnez|penz] [--orthometric] [FILE...]\n"
    "\n"
    "Reads one point a line from the files, or standard input, and writes one line\n"
    "for each: northing easting code convergence scale, per zone, and with a height\n"
    "the elevation and combined factors after the scale.\n"
    "\n"
    "A line holds latitude and longitude, each as one token: decimal degrees\n"
    "(34.3375, -118.5), D:M:S (34:20:15.5) or with symbols (34d20'15.5\"), with a\n"
    "sign or a hemisphere letter N S E W at either end; or six numbers D M S D M S\n"
    "with an optional letter before or after each triple. A bare longitude is east\n"
    "positive. An optional further number is the ellipsoid height in metres (with\n"
    "--orthometric, the orthometric height H and the geoid height N, h = H + N).\n"
    "Fields are parted by blanks, tabs or commas; a comma inside a number (-118,5)\n"
    "is an error, never a decimal mark. Blank lines and lines starting with # are\n"
    "copied. A result that is no point (beyond 90 degrees, an infinite scale) is an\n"
    "ERROR line.\n"
    "\n" KORVAN_POINT_WORDS;

constexpr std::string_view kInverseUsage =
    "Usage: korvan inverse [-z CODE] [--units m|us-ft|ft] [--id] [--csv|--geojson]\n"
    "                      [--format pnezd|penzd|pnez|penz] [FILE...]\n"
    "\n"
    "Reads northing and easting, one point a line, and writes latitude longitude\n"
    "code convergence scale, the latitude and longitude as DD:MM:SS.SSSSSH, and\n"
    "with a height the elevation and combined factors after the scale. With -z a\n"
    "third number is the ellipsoid height in metres, as in forward; without -z it\n"
    "is the zone code. Four fields are northing, easting, a zone code that\n"
    "overrides -z, and the height. A comma inside a number is an error.\n"
    "\n" KORVAN_POINT_WORDS;

#undef KORVAN_POINT_WORDS

constexpr std::string_view kZonesUsage =
    "Usage: korvan zones [--epsg] [--csv]\n"
    "       korvan zones --at LAT LON\n"
    "\n"
    "The zone table, one zone a line: code, label, EPSG name, projection, the EPSG\n"
    "codes of its metre, US survey foot and international foot definitions (- where\n"
    "EPSG has none) and its area of use (south, west, north, east, degrees).\n"
    "\n"
    "With --epsg, every EPSG code that -z takes, one a line: the projected CRSs on\n"
    "NAD83 and its realizations (HARN, NSRS2007, 2011, CORS96, PA11, MA11) whose\n"
    "projection and parameters are a zone's, with the zone, the unit and the\n"
    "realization. The realization does not change the conversion: coordinates stay\n"
    "in the realization they came in.\n"
    "\n"
    "With --at, the zone of one point: the zone whose counties hold it (from the\n"
    "Census Bureau's county lines at 1:10,000,000 and EPSG's county lists), or,\n"
    "where no county lines are drawn for it (Alaska, Hawaii), the zone whose\n"
    "area of use holds it. Each other zone whose county lines pass within 2 km\n"
    "is named on standard error as near. Exit 1 where no zone holds it.\n"
    "\n";

constexpr std::string_view kBatchUsage =
    "Usage: korvan batch forward INPUT -z CODES -l LISTING [options]\n"
    "       korvan batch inverse INPUT -o OUTPUT [-l LISTING] [options]\n"
    "\n"
    "The batch runs of the dialogue without questions: the same listing and records.\n"
    "Standard error gets a korvan: line for each station not converted (exit status\n"
    "1) and a last line with the count of those converted; the dialogue's screen\n"
    "lines only with --verbose.\n"
    "\n"
    "--geojson FILE, given after the command words, writes one Point feature for\n"
    "each station converted: longitude, latitude, name, serial, zone and label,\n"
    "northing, easting, units, convergence (degrees), scale, and the elevation\n"
    "where the record holds one.\n"
    "\n";

// Like the other command pages, it ends in an empty line, which parts the text from the option
// lines that usage_of appends.
constexpr std::string_view kPrintUsage =
    "Usage: korvan print [--verbose] LISTING\n"
    "\n"
    "Sends a listing to the printer, as the dialogue's printing does. Standard error\n"
    "gets lp's request id of the job (korvan: request id is queue-12), or why the\n"
    "print failed (exit status 1); the dialogue's messages only with --verbose.\n"
    "\n";

// A help page: its text, then the lines of the options its commands take.
struct HelpPage {
  std::string_view command;  // empty for the general help
  std::string_view text;
  // Handed to options_help as it stands, to pick the options listed under the text.
  unsigned commands;
};

// A command that dispatch knows but this table lacks would still run, but its help would be the
// general one. No entry has an empty command, so an empty word matches nothing and also gets the
// general help.
constexpr HelpPage kHelpPages[]{
    {"forward", kForwardUsage, kForward}, {"inverse", kInverseUsage, kInverse},
    {"zones", kZonesUsage, kZones},       {"batch", kBatchUsage, kBatch},
    {"print", kPrintUsage, kPrint},
};

// The page of a command word; the general help for any other.
std::string usage_of(std::string_view command) {
  for (const HelpPage& page : kHelpPages) {
    if (command == page.command) {
      return std::string(page.text) + options_help(page.commands, kCommandColumn);
    }
  }
  return std::string(kUsage) + options_help(kMain, kGeneralColumn) + std::string(kUsageEnd);
}

// Makes the same comparison as usage_of, so it is true exactly where usage_of would give a page of
// the command's own.
bool has_page(std::string_view command) {
  return std::any_of(std::begin(kHelpPages), std::end(kHelpPages),
                     [&](const HelpPage& page) { return command == page.command; });
}

// Standard output is flushed here, while a failed write can still be told:
// at exit it would pass unseen. A reader that has gone wants no message.
int finish_output(int status) {
  // Cleared so that a value left by some earlier call is not taken for the reason the flush
  // failed.
  errno = 0;
  std::cout.flush();
  // The error bits of a stream stay set until cleared, so a write that failed before this flush is
  // noticed here too.
  if (std::cout) return status;
  // EPIPE means the reading end of the pipe is closed. This status replaces the one passed in,
  // even if that was already a failure.
  if (errno == EPIPE) return kReaderGoneStatus;
  std::cerr << "korvan: the results could not all be written to standard output\n";
  // A failed write turns 0 into 1 but never lowers a status: 1 stays 1 and 2 stays 2.
  return std::max(status, 1);
}

// Needs at least one word, since front() on an empty vector is undefined; run checks this before
// calling. Only the status of zones passes through finish_output here; the other commands'
// statuses go back unchanged.
int dispatch(const Options& o) {
  const std::string& command = o.words.front();
  if (command == "forward") return forward(o, std::cout, std::cerr);
  if (command == "inverse") return inverse(o, std::cout, std::cerr);
  if (command == "zones") return finish_output(zones(o, std::cout, std::cerr));
  if (command == "batch") return batch(o, std::cerr);
  if (command == "print") return print(o, std::cerr);
  // Caught in run. For "korvan foo", once the options are read, the user sees "unknown command
  // 'foo'" and a pointer to "korvan --help", since foo has no page, and the status is 2.
  throw UsageError{"unknown command '" + command + "'"};
}

// The message is the bare reason, without prefix or line end, as both are added here.
int usage_error(const std::string& message, std::string_view command) {
  const std::string help =
      !has_page(command) ? "korvan --help" : "korvan " + std::string(command) + " --help";
  std::cerr << "korvan: " << message << "\nTry '" << help << "' for more information.\n";
  return kUsageStatus;
}

}  // namespace

// The arguments come without the program's name, as args[0] is taken for the command word. With no
// arguments, or a first one that starts with '-', the word is empty and help and hints are the
// general ones. It is set before the try block so that the handlers can still use it.
int run(std::span<char* const> args) {
  // The command word names the help a usage error points to, even when the
  // options after it cannot be read.
  std::string command = args.empty() || std::string_view(args[0]).starts_with('-') ? "" : args[0];
  // The order of the handlers matters: bad_alloc derives from std::exception, so after the general
  // handler it would never be reached.
  try {
    const Options o = read_options(args);
    // Tested before help, so the version wins when both are asked for. Both come before the check
    // for a command word, as neither needs one.
    if (o.version) {
      std::cout << "korvan " << kVersion << '\n';
      return finish_output(0);
    }
    if (o.help) {
      // The page follows the first argument, not o.words: "korvan forward --help" gives the page
      // of forward, "korvan --help forward" the general help.
      std::cout << usage_of(command);
      return finish_output(0);
    }
    // Keeps dispatch from calling front() on an empty list, as with options alone and no command.
    if (o.words.empty()) throw UsageError{"no command"};
    return dispatch(o);
  } catch (const UsageError& error) {
    return usage_error(error.message, command);
  } catch (const std::bad_alloc&) {
    // Told in words, as the dialogue tells it; the files were closed on the way out.
    std::cerr << "korvan: not enough memory to go on\n";
    return 1;
  } catch (const std::exception&) {
    std::cerr << "korvan: an unforeseen fault ended the command\n";
    return 1;
  }
}

}  // namespace korvan::cli
