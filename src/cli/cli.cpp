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

namespace korvan::cli {

namespace {

constexpr int kUsageStatus = 2;

constexpr std::string_view kVersion = "korvan 5.2\n";

constexpr std::string_view kUsage =
    "Usage: korvan                   the dialogue (no arguments)\n"
    "       korvan COMMAND [options] [FILE...]\n"
    "\n"
    "Commands:\n"
    "  forward -z CODES   geodetic positions to plane coordinates, one point a line\n"
    "  inverse [-z CODE]  plane coordinates to geodetic positions, one point a line\n"
    "  zones              the zone table: code, name, projection, EPSG codes, area of use\n"
    "  batch forward INPUT -z CODES -l LISTING   the batch forward run\n"
    "  batch inverse INPUT -o OUTPUT [-l LISTING] the batch inverse run\n"
    "  print LISTING      the listing printer\n"
    "\n"
    "Options:\n"
    "  -h, --help         this text; korvan COMMAND --help tells of one command\n"
    "  --version          the version\n"
    "\n"
    "Results go to standard output, messages to standard error. Exit status: 0 done,\n"
    "1 a line or a file failed, 2 a usage error. See korvan(1).\n";

constexpr std::string_view kForwardUsage =
    "Usage: korvan forward -z CODES [--units m|us-ft|ft] [--csv] [FILE...]\n"
    "\n"
    "Reads one point a line from the files, or standard input, and writes one line\n"
    "for each: northing easting code convergence scale, per zone, and with a height\n"
    "the elevation and combined factors after the scale.\n"
    "\n"
    "A line holds latitude and longitude, each as one token: decimal degrees\n"
    "(34.3375, -118.5), D:M:S (34:20:15.5) or with symbols (34d20'15.5\"), with a\n"
    "sign or a hemisphere letter N S E W at either end; or six numbers D M S D M S\n"
    "with an optional letter before or after each triple. A bare longitude is east\n"
    "positive. An optional further number is the ellipsoid height in metres.\n"
    "Blank lines and lines starting with # are copied.\n"
    "\n"
    "  -z CODES       one to three zone codes (0404,0405), EPSG codes (EPSG:26945)\n"
    "                 or auto: the zones whose area of use holds the point\n"
    "  --units U      northing and easting in m (default), us-ft or ft\n"
    "  --csv          a header line and comma-separated fields, angles in degrees\n";

constexpr std::string_view kInverseUsage =
    "Usage: korvan inverse [-z CODE] [--units m|us-ft|ft] [--csv] [FILE...]\n"
    "\n"
    "Reads northing and easting, and optionally a zone code that overrides -z, one\n"
    "point a line, and writes latitude longitude code convergence scale, the\n"
    "latitude and longitude as DD:MM:SS.SSSSSH.\n"
    "\n"
    "  -z CODE        the zone code, or the EPSG code of the zone (EPSG:2229)\n"
    "  --units U      northing and easting in m (default), us-ft or ft\n"
    "  --csv          a header line and comma-separated fields, angles in degrees\n";

constexpr std::string_view kZonesUsage =
    "Usage: korvan zones [--csv]\n"
    "\n"
    "The zone table, one zone a line: code, label, EPSG name, projection, the EPSG\n"
    "codes of its metre, US survey foot and international foot definitions (- where\n"
    "EPSG has none) and its area of use (south, west, north, east, degrees).\n";

constexpr std::string_view kBatchUsage =
    "Usage: korvan batch forward INPUT -z CODES -l LISTING [options]\n"
    "       korvan batch inverse INPUT -o OUTPUT [-l LISTING] [options]\n"
    "\n"
    "The batch runs of the dialogue without questions: the same listing and records.\n"
    "\n"
    "  -z CODES       one to three zone codes (forward)\n"
    "  -l LISTING     the listing file\n"
    "  -o OUTPUT      the file of converted records (inverse)\n"
    "  --kind K       preliminary or final: the listing's kind line\n"
    "  --project P    the project number, at most 8 characters\n"
    "  --force        write over outputs that exist\n";

constexpr std::string_view kPrintUsage =
    "Usage: korvan print LISTING\n"
    "\n"
    "Sends a listing to the printer, as the dialogue's printing does.\n";

// Standard output is flushed here, while a failed write can still be told:
// at exit it would pass unseen. A reader that has gone wants no message.
int finish_output(int status) {
  errno = 0;
  std::cout.flush();
  if (std::cout) return status;
  if (errno == EPIPE) return kReaderGoneStatus;
  std::cerr << "korvan: the results could not all be written to standard output\n";
  return std::max(status, 1);
}

std::string_view usage_of(std::string_view command) {
  if (command == "forward") return kForwardUsage;
  if (command == "inverse") return kInverseUsage;
  if (command == "zones") return kZonesUsage;
  if (command == "batch") return kBatchUsage;
  if (command == "print") return kPrintUsage;
  return kUsage;
}

int dispatch(const Options& o) {
  const std::string& command = o.words.front();
  if (command == "forward") return forward(o, std::cout, std::cerr);
  if (command == "inverse") return inverse(o, std::cout, std::cerr);
  if (command == "zones") return finish_output(zones(o, std::cout));
  if (command == "batch") return batch(o, std::cerr);
  if (command == "print") return print(o, std::cerr);
  throw UsageError{"unknown command '" + command + "'"};
}

int usage_error(const std::string& message, std::string_view command) {
  const std::string help =
      usage_of(command) == kUsage ? "korvan --help" : "korvan " + std::string(command) + " --help";
  std::cerr << "korvan: " << message << "\nTry '" << help << "' for more information.\n";
  return kUsageStatus;
}

}  // namespace

int run(std::span<char* const> args) {
  if (args.size() == 1 && std::string_view(args[0]) == "--version") {
    std::cout << kVersion;
    return finish_output(0);
  }
  // The command word names the help a usage error points to, even when the
  // options after it cannot be read.
  std::string command = args.empty() || std::string_view(args[0]).starts_with('-') ? "" : args[0];
  try {
    const Options o = read_options(args);
    if (o.help) {
      std::cout << usage_of(command);
      return finish_output(0);
    }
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
