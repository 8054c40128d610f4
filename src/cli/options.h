// The options of the commands, read with the standard library alone. One
// table names every option: its long and short names, whether it takes a
// value, the commands that take it and its help text. The parser, the check
// of each command's options and every help page are made from it, so that no
// option works without being told.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zones/grid_units.h"

namespace korvan::cli {

// A mistake in the command line: a message, then a hint to --help; exit 2.
struct UsageError {
  std::string message;
};

// The status of a command whose reader went away (korvan zones | head -1):
// that of a filter SIGPIPE ends, as the shell reports it, 128 + 13.
inline constexpr int kReaderGoneStatus = 141;

// A unit of northing and easting: its length in metres, the decimals shown
// and the unit itself, which the batch listings name.
struct Unit {
  const char* name;
  double metres;
  int decimals;
  GridUnit grid;
};

inline constexpr Unit kMetre{"m", metres_of(GridUnit::metre), 3, GridUnit::metre};
inline constexpr Unit kUsFoot{"us-ft", metres_of(GridUnit::us_survey_foot), 4,
                              GridUnit::us_survey_foot};
inline constexpr Unit kFoot{"ft", metres_of(GridUnit::international_foot), 4,
                            GridUnit::international_foot};
inline constexpr Unit kUnits[]{kMetre, kUsFoot, kFoot};

// The values of --kind: the listing's kind line, 1 and 2 in the dialogue's answer.
inline constexpr std::string_view kListingKinds[]{"preliminary", "final"};

// The commands an option may be given to, as bits: `main` is korvan with no
// command word (korvan --help, korvan --version).
enum Command : unsigned {
  kMain = 1U << 0,
  kForward = 1U << 1,
  kInverse = 1U << 2,
  kZones = 1U << 3,
  kBatchForward = 1U << 4,
  kBatchInverse = 1U << 5,
  kPrint = 1U << 6,
};
inline constexpr unsigned kBatch = kBatchForward | kBatchInverse;
inline constexpr unsigned kEveryCommand = kForward | kInverse | kZones | kBatch | kPrint;

enum class OptionId {
  zone,
  units,
  listing,
  output,
  kind,
  project,
  csv,
  epsg,
  at,
  id,
  geojson,
  format,
  orthometric,
  force,
  verbose,
  help,
  version
};

// A flag; an option with a value (--zone 0405, --zone=0405, -z 0405, -z0405);
// or a flag that is the whole command line (korvan --version). A flag whose
// help for some commands names a value takes one there (--geojson, a flag of
// forward, names the file of a batch run): after the command's words.
enum class Takes { flag, value, alone };

// The help of an option for some commands: the name of its value in the help
// (empty for a flag) and its text, lines broken with '\n'.
struct OptionHelp {
  unsigned commands = 0;
  std::string_view value;
  std::string_view text;
};

struct OptionRow {
  OptionId id;
  std::string_view name;  // "--zone"
  char short_name;        // 'z' for -z; 0 for none
  Takes takes;
  // The commands that take the option are those of its helps: one text for
  // each set of commands that tells of it alike.
  std::array<OptionHelp, 3> helps;
};

// One row for each OptionId (version is the last of them).
inline constexpr std::size_t kOptionCount = static_cast<std::size_t>(OptionId::version) + 1;
extern const std::array<OptionRow, kOptionCount> kOptions;

// The commands that take the option, as bits of Command.
unsigned allowed_commands(const OptionRow& row);

// Whether the option takes a value when given to one of `commands`.
bool takes_value(const OptionRow& row, unsigned commands);

// The option as the messages name it: its short form where it has one.
std::string option_word(const OptionRow& row);

struct Options {
  std::vector<std::string> words;  // command words and file names, in order
  std::optional<std::string> zones;
  std::optional<Unit> unit;
  std::optional<std::string> listing;
  std::optional<std::string> output;
  std::optional<std::string> kind;
  std::optional<std::string> project;
  std::optional<std::string> format;
  std::optional<std::string> geojson_file;  // --geojson FILE of a batch run
  bool csv = false;
  bool epsg = false;
  bool at = false;
  bool id = false;
  bool geojson = false;
  bool orthometric = false;
  bool force = false;
  bool verbose = false;
  bool help = false;
  bool version = false;
  unsigned given = 0;  // bit n: the option of OptionId n was given
};

// Reads every option wherever it stands; "--" ends the options and "-" is a
// file name (standard input).
Options read_options(std::span<char* const> args);

// Refuses options the command does not take; `name` names it in the message.
void allow_only(const Options& options, Command command, std::string_view name);

// The option lines of the help of `commands`: each option one of them takes,
// in the table's order, its text starting at column `column` or further, so
// that the widest option fits.
std::string options_help(unsigned commands, std::size_t column);

}  // namespace korvan::cli
