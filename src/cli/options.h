// The options of the commands, read with the standard library alone.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace korvan::cli {

// A mistake in the command line: a message, then a hint to --help; exit 2.
struct UsageError {
  std::string message;
};

// The status of a command whose reader went away (korvan zones | head -1):
// that of a filter SIGPIPE ends, as the shell reports it, 128 + 13.
inline constexpr int kReaderGoneStatus = 141;

// A unit of northing and easting: its length in metres and the decimals shown.
struct Unit {
  const char* name;
  double metres;
  int decimals;
};

inline constexpr Unit kMetre{"m", 1.0, 3};
inline constexpr Unit kUsFoot{"us-ft", 1200.0 / 3937.0, 4};  // the US survey foot, exactly
inline constexpr Unit kFoot{"ft", 0.3048, 4};                // the international foot

struct Options {
  std::vector<std::string> words;  // command words and file names, in order
  std::optional<std::string> zones;
  std::optional<Unit> unit;
  std::optional<std::string> listing;
  std::optional<std::string> output;
  std::optional<std::string> kind;
  std::optional<std::string> project;
  bool csv = false;
  bool force = false;
  bool help = false;
};

// Reads every option wherever it stands; "--" ends the options and "-" is a
// file name (standard input).
Options read_options(std::span<char* const> args);

// Refuses options the command does not take.
void allow_only(const Options& options, std::string_view command,
                std::initializer_list<std::string_view> allowed);

}  // namespace korvan::cli
