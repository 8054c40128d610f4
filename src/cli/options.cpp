/*
 * Turns the command line into an Options value, with the kOptions table as the one source for
 * names, values, permitted commands and help. read_options goes through the arguments once, left
 * to right, putting plain words in `words` and handing the rest to read_option. Each option read
 * also sets its bit in `given`, which allow_only later compares with the commands its row allows.
 * Bad input leaves as a UsageError. options_help prints from the same rows, so a changed row
 * changes both the parsing and the help.
 */
#include "cli/options.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace korvan::cli {

namespace {

constexpr std::string_view kUnitsHelp = "northing and easting in m (default), us-ft or ft";
constexpr std::string_view kCsvHelp =
    "RFC 4180 CSV: a header, a row for each point line with\n"
    "its error column; angles in degrees";

}  // namespace

// Each row holds an option's names, how it takes a value, and one help entry for each group of
// commands that accepts it. A command in none of the entries is refused the option by allow_only.
// Where entries could overlap, the first that matches counts. A flag row with a value name in an
// entry, as --geojson has for batch, takes a value under those commands. A line break in a help
// text starts a new line in the help column.
const std::array<OptionRow, kOptionCount> kOptions{{
    {OptionId::zone,
     "--zone",
     'z',
     Takes::value,
     {{{kForward, "CODES",
        "one to three zone codes (0404,0405), EPSG codes\n"
        "(EPSG:26945, or NAD83(2011)'s EPSG:6423: korvan\n"
        "zones --epsg lists them) or auto: the zone whose\n"
        "counties hold the point, then the other zones whose\n"
        "area of use holds it"},
       {kInverse, "CODE",
        "the zone code, or the EPSG code of the zone on NAD83\n"
        "or a realization (EPSG:2229; korvan zones --epsg)"},
       {kBatchForward, "CODES",
        "one to three zone codes or EPSG codes (forward); an EPSG\n"
        "code in feet sets the unit"}}}},
    {OptionId::units,
     "--units",
     0,
     Takes::value,
     {{{kForward | kInverse, "U", kUnitsHelp},
       {kBatch, "U",
        "the listing's northing and easting, and the grid of the\n"
        "*81* records (inverse), in m (default), us-ft or ft"}}}},
    {OptionId::listing,
     "--listing",
     'l',
     Takes::value,
     {{{kBatch, "LISTING", "the listing file"}}}},
    {OptionId::output,
     "--output",
     'o',
     Takes::value,
     {{{kBatchInverse, "OUTPUT", "the file of converted records (inverse)"}}}},
    {OptionId::kind,
     "--kind",
     0,
     Takes::value,
     {{{kBatch, "K", "preliminary or final: the listing's kind line"}}}},
    {OptionId::project,
     "--project",
     0,
     Takes::value,
     {{{kBatch, "P", "the project number, at most 8 characters"}}}},
    {OptionId::csv,
     "--csv",
     0,
     Takes::flag,
     {{{kForward | kInverse, "", kCsvHelp},
       {kZones, "", "a header line and comma-separated fields"}}}},
    {OptionId::epsg,
     "--epsg",
     0,
     Takes::flag,
     {{{kZones, "",
        "the EPSG codes -z takes, one a line: code, zone, unit,\n"
        "realization of NAD83 and name"}}}},
    {OptionId::at,
     "--at",
     0,
     Takes::flag,
     {{{kZones, "",
        "the zone of the point LAT LON given after the options:\n"
        "its code and label, the zone whose counties hold it"}}}},
    {OptionId::id,
     "--id",
     0,
     Takes::flag,
     {{{kForward | kInverse, "",
        "the first field of each line is a point id, written\n"
        "first on its output line"}}}},
    {OptionId::geojson,
     "--geojson",
     0,
     Takes::flag,
     {{{kForward | kInverse, "",
        "a GeoJSON FeatureCollection of the points (NAD 83\n"
        "taken as WGS 84, within some 2 m)"},
       {kBatch, "FILE",
        "a GeoJSON FeatureCollection of the stations converted,\n"
        "written to FILE (NAD 83 taken as WGS 84, within some 2 m)"}}}},
    {OptionId::format,
     "--format",
     0,
     Takes::value,
     {{{kForward, "F",
        "a point file in, P,lat,lon,Z,D, and out, P,N,E,Z,D: pnezd,\n"
        "penzd (P,E,N,Z,D), pnez or penz"},
       {kInverse, "F",
        "a point file in, P,N,E,Z,D (pnezd), P,E,N,Z,D (penzd),\n"
        "P,N,E,Z (pnez) or P,E,N,Z (penz), and out,\n"
        "P,lat,lon,Z,D,zone,convergence,scale"}}}},
    {OptionId::orthometric,
     "--orthometric",
     0,
     Takes::flag,
     {{{kForward, "",
        "the third number is the orthometric height H and a\n"
        "fourth the geoid height N; the factors take h = H + N"}}}},
    {OptionId::force, "--force", 0, Takes::flag, {{{kBatch, "", "write over outputs that exist"}}}},
    {OptionId::verbose,
     "--verbose",
     'v',
     Takes::flag,
     {{{kBatch | kPrint, "", "the dialogue's screen lines too, on standard error"}}}},
    {OptionId::help,
     "--help",
     'h',
     Takes::flag,
     {{{kMain, "", "this text; korvan COMMAND --help tells of one command"},
       {kEveryCommand, "", "this text"}}}},
    {OptionId::version, "--version", 0, Takes::alone, {{{kMain, "", "the version"}}}},
}};

namespace {

// The id's number is its bit position, so ids must stay below the number of bits in an unsigned.
unsigned bit(OptionId id) {
  return 1U << static_cast<unsigned>(id);
}

// The option a word names: its long name, or a dash and its short name.
const OptionRow* row_named(std::string_view name) {
  // Names must match in full: --zon is not taken for --zone. The test for 0 passes over rows that
  // have no short name.
  for (const OptionRow& row : kOptions) {
    if (name == row.name) return &row;
    if (row.short_name != 0 && name.size() == 2 && name[0] == '-' && name[1] == row.short_name) {
      return &row;
    }
  }
  return nullptr;
}

// A short option with a value may have it in the same word: -z0405.
bool joins_its_value(std::string_view word) {
  // Words of two characters have nothing joined, and a second dash marks a long name. Only options
  // declared as taking a value join, so -vh is not read as -v and -h but ends as an unknown
  // option.
  if (word.size() <= 2 || word[1] == '-') return false;
  const OptionRow* row = row_named(word.substr(0, 2));
  return row && row->takes == Takes::value;
}

// The commands the words read so far name: none before the command word,
// both runs of batch before the run's word.
unsigned commands_named(const std::vector<std::string>& words) {
  // The result depends on word order: after "batch" the option --geojson takes a file name, while
  // before it no command is known yet and --geojson is a plain flag.
  constexpr std::pair<std::string_view, unsigned> kWords[]{
      {"forward", kForward}, {"inverse", kInverse}, {"zones", kZones}, {"print", kPrint}};
  if (words.empty()) return 0;
  if (words[0] != "batch") {
    for (const auto& [word, command] : kWords) {
      if (words[0] == word) return command;
    }
    return 0;
  }
  if (words.size() > 1 && words[1] == "forward") return kBatchForward;
  if (words.size() > 1 && words[1] == "inverse") return kBatchInverse;
  return kBatch;
}

Unit unit_named(std::string_view name) {
  for (const Unit& u : kUnits) {
    if (name == u.name) return u;
  }
  throw UsageError{"unknown unit '" + std::string(name) + "' (m, us-ft or ft)"};
}

// "-104.99" is a longitude west, not an option: no option name starts with a digit.
bool negative_number(std::string_view word) {
  return word.size() > 1 && ((word[1] >= '0' && word[1] <= '9') || word[1] == '.');
}

// The value of an option: after '=' in the same word, else the next word.
std::string value_of(std::string_view name, std::optional<std::string_view> inline_value,
                     std::span<char* const> args, std::size_t& i) {
  // An inline value counts even when empty: "--zone=" gives an empty value and leaves the next
  // argument alone.
  if (inline_value) return std::string(*inline_value);
  if (i + 1 >= args.size()) throw UsageError{"option " + std::string(name) + " needs a value"};
  // Moving the caller's index on keeps the value from being read again as a word or option. The
  // next argument is taken whatever it starts with, so "-z --csv" makes "--csv" the zone text.
  return args[++i];
}

// An option given twice would drop one of its values without a word
// (-z 0405 -z 0406 converted in 0406 alone): it is refused.
template <class T>
void set_once(std::optional<T>& slot, T value, std::string_view name) {
  if (slot) throw UsageError{"option " + std::string(name) + " is given twice"};
  slot = std::move(value);
}

// A flag given twice has the same effect as once, so nothing is refused here. The default stands
// for --version: a new flag needs its own case, or it would set `version`.
void set_flag(OptionId id, Options& o) {
  switch (id) {
    case OptionId::csv:
      o.csv = true;
      break;
    case OptionId::epsg:
      o.epsg = true;
      break;
    case OptionId::at:
      o.at = true;
      break;
    case OptionId::id:
      o.id = true;
      break;
    case OptionId::geojson:
      o.geojson = true;
      break;
    case OptionId::orthometric:
      o.orthometric = true;
      break;
    case OptionId::force:
      o.force = true;
      break;
    case OptionId::verbose:
      o.verbose = true;
      break;
    case OptionId::help:
      o.help = true;
      break;
    default:
      o.version = true;
  }
}

// `name` is the word as given (-z or --zone), for the messages.
void set_value(OptionId id, std::string value, std::string_view name, Options& o) {
  switch (id) {
    case OptionId::zone:
      return set_once(o.zones, std::move(value), name);
    case OptionId::units:
      return set_once(o.unit, unit_named(value), name);
    case OptionId::listing:
      return set_once(o.listing, std::move(value), name);
    case OptionId::output:
      return set_once(o.output, std::move(value), name);
    case OptionId::kind:
      return set_once(o.kind, std::move(value), name);
    case OptionId::format:
      return set_once(o.format, std::move(value), name);
    case OptionId::geojson:
      return set_once(o.geojson_file, std::move(value), name);
    default:
      return set_once(o.project, std::move(value), name);
  }
}

// Reads the option `word` names, taking its value from the next argument
// where it needs one; false for a word that names no option of the table.
bool read_option(std::string_view word, std::span<char* const> args, std::size_t& i, Options& o) {
  std::string_view name = word;
  std::optional<std::string_view> inline_value;
  // Only long names split at '=': "--zone=0404,0405" gives the name --zone and the value
  // 0404,0405.
  if (const auto eq = word.find('='); word.starts_with("--") && eq != std::string_view::npos) {
    name = word.substr(0, eq);
    inline_value = word.substr(eq + 1);
  } else if (joins_its_value(word)) {
    name = word.substr(0, 2);
    inline_value = word.substr(2);
  }
  const OptionRow* row = row_named(name);
  if (!row) return false;
  // This comes before the switch because the row says flag while the command named so far wants a
  // value. In the switch, the same option would only set its flag.
  if (row->takes == Takes::flag && takes_value(*row, commands_named(o.words))) {
    set_value(row->id, value_of(name, inline_value, args, i), name, o);
    o.given |= bit(row->id);
    return true;
  }
  switch (row->takes) {
    case Takes::alone:
      // --version counts only as the sole argument; beside others it is reported as an unknown
      // option.
      if (args.size() != 1) return false;
      [[fallthrough]];
    case Takes::flag:
      // A flag with a value attached, such as --csv=1, is refused, and the message shows the whole
      // word.
      if (inline_value) return false;
      set_flag(row->id, o);
      break;
    case Takes::value:
      set_value(row->id, value_of(name, inline_value, args, i), name, o);
      break;
  }
  o.given |= bit(row->id);
  return true;
}

}  // namespace

unsigned allowed_commands(const OptionRow& row) {
  unsigned commands = 0;
  for (const OptionHelp& help : row.helps) commands |= help.commands;
  return commands;
}

// For a flag the first help entry that shares a command decides, by whether it names a value. With
// `commands` 0 no entry matches, so a flag then takes none.
bool takes_value(const OptionRow& row, unsigned commands) {
  if (row.takes == Takes::value) return true;
  for (const OptionHelp& help : row.helps) {
    if ((help.commands & commands) != 0) return row.takes == Takes::flag && !help.value.empty();
  }
  return false;
}

std::string option_word(const OptionRow& row) {
  return row.short_name != 0 ? std::string{'-', row.short_name} : std::string(row.name);
}

// The first word kept is the one commands_named tests as the command, so the order of `words`
// matters.
Options read_options(std::span<char* const> args) {
  Options o;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view word = args[i];
    // A lone "-" is kept as a word. Once "--" has been seen, every later argument is a word, even
    // one that looks like an option or is another "--".
    if (options_ended || word == "-" || !word.starts_with('-') || negative_number(word)) {
      o.words.emplace_back(word);
      continue;
    }
    if (word == "--") {
      options_ended = true;
      continue;
    }
    // `i` goes by reference: it may come back one further on, past a value taken from the next
    // argument.
    if (!read_option(word, args, i, o)) {
      throw UsageError{"unknown option '" + std::string(word) + "'"};
    }
  }
  return o;
}

void allow_only(const Options& o, Command command, std::string_view name) {
  for (const OptionRow& row : kOptions) {
    // Help is read before any command runs.
    if (row.id == OptionId::help) continue;
    // One shared bit is enough to allow the option. The rows are tested in table order, so with
    // several wrong options the message names the first in the table, not the first typed.
    if ((o.given & bit(row.id)) != 0 && (allowed_commands(row) & command) == 0) {
      throw UsageError{std::string(name) + " takes no option " + option_word(row)};
    }
  }
}

namespace {

// "-z, --zone CODES" or "--units U".
std::string option_heading(const OptionRow& row, const OptionHelp& help) {
  std::string heading;
  if (row.short_name != 0) {
    heading += '-';
    heading += row.short_name;
    heading += ", ";
  }
  heading += row.name;
  if (!help.value.empty()) {
    heading += ' ';
    heading += help.value;
  }
  return heading;
}

// The help of the option for one of `commands`, none where it takes none.
const OptionHelp* help_for(const OptionRow& row, unsigned commands) {
  for (const OptionHelp& help : row.helps) {
    if ((help.commands & commands) != 0) return &help;
  }
  return nullptr;
}

}  // namespace

// `column` is the least column where the texts start, and a wider heading moves it right for all
// rows. "-z, --zone CODES" has 16 characters, so with the indent of 2 and the gap of 2 it needs
// column 20.
std::string options_help(unsigned commands, std::size_t column) {
  constexpr std::size_t kIndent = 2;
  constexpr std::size_t kGap = 2;
  // The width must be final before any line is written, hence a pass of its own. It also ensures
  // that the resize below only pads and never cuts a heading.
  for (const OptionRow& row : kOptions) {
    if (const OptionHelp* help = help_for(row, commands)) {
      column = std::max(column, kIndent + option_heading(row, *help).size() + kGap);
    }
  }
  std::string text;
  for (const OptionRow& row : kOptions) {
    const OptionHelp* help = help_for(row, commands);
    if (!help) continue;
    std::string line = std::string(kIndent, ' ') + option_heading(row, *help);
    std::string_view rest = help->text;
    for (;;) {
      // With no line break left, find gives npos and min turns it into the size, which marks the
      // last line.
      const std::size_t end = std::min(rest.find('\n'), rest.size());
      line.resize(column, ' ');
      text += line + std::string(rest.substr(0, end)) + '\n';
      if (end == rest.size()) break;
      rest.remove_prefix(end + 1);
      // An emptied line is padded to the full column on the next turn, so continued text stands
      // under the first line's text.
      line.clear();
    }
  }
  return text;
}

}  // namespace korvan::cli
