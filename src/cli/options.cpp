#include "cli/options.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace korvan::cli {

namespace {

Unit unit_named(std::string_view name) {
  for (const Unit& u : {kMetre, kUsFoot, kFoot}) {
    if (name == u.name) return u;
  }
  throw UsageError{"unknown unit '" + std::string(name) + "' (m, us-ft or ft)"};
}

// The value of an option: after '=' in the same word, else the next word.
std::string value_of(std::string_view name, std::optional<std::string_view> inline_value,
                     std::span<char* const> args, std::size_t& i) {
  if (inline_value) return std::string(*inline_value);
  if (i + 1 >= args.size()) throw UsageError{"option " + std::string(name) + " needs a value"};
  return args[++i];
}

bool read_flag(std::string_view name, Options& o) {
  if (name == "--csv") return o.csv = true;
  if (name == "--force") return o.force = true;
  if (name == "-h" || name == "--help") return o.help = true;
  return false;
}

// An option given twice would drop one of its values without a word
// (-z 0405 -z 0406 converted in 0406 alone): it is refused.
template <class T>
void set_once(std::optional<T>& slot, T value, std::string_view name) {
  if (slot) throw UsageError{"option " + std::string(name) + " is given twice"};
  slot = std::move(value);
}

bool read_valued(std::string_view name, std::optional<std::string_view> inline_value,
                 std::span<char* const> args, std::size_t& i, Options& o) {
  const auto take = [&] { return value_of(name, inline_value, args, i); };
  if (name == "-z" || name == "--zone") {
    set_once(o.zones, take(), name);
  } else if (name == "--units") {
    set_once(o.unit, unit_named(take()), name);
  } else if (name == "-l" || name == "--listing") {
    set_once(o.listing, take(), name);
  } else if (name == "-o" || name == "--output") {
    set_once(o.output, take(), name);
  } else if (name == "--kind") {
    set_once(o.kind, take(), name);
  } else if (name == "--project") {
    set_once(o.project, take(), name);
  } else {
    return false;
  }
  return true;
}

}  // namespace

Options read_options(std::span<char* const> args) {
  Options o;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view word = args[i];
    if (options_ended || word == "-" || !word.starts_with('-')) {
      o.words.emplace_back(word);
      continue;
    }
    if (word == "--") {
      options_ended = true;
      continue;
    }
    std::string_view name = word;
    std::optional<std::string_view> inline_value;
    if (const auto eq = word.find('='); word.starts_with("--") && eq != std::string_view::npos) {
      name = word.substr(0, eq);
      inline_value = word.substr(eq + 1);
    } else if (word.size() > 2 && word[1] != '-' && (word[1] == 'z' || word[1] == 'l' ||
                                                      word[1] == 'o')) {
      name = word.substr(0, 2);  // -z0405
      inline_value = word.substr(2);
    }
    if (!inline_value && read_flag(name, o)) continue;
    if (read_valued(name, inline_value, args, i, o)) continue;
    throw UsageError{"unknown option '" + std::string(word) + "'"};
  }
  return o;
}

void allow_only(const Options& o, std::string_view command,
                std::initializer_list<std::string_view> allowed) {
  const auto refuse = [&](bool given, std::string_view name) {
    if (given && std::find(allowed.begin(), allowed.end(), name) == allowed.end()) {
      throw UsageError{std::string(command) + " takes no option " + std::string(name)};
    }
  };
  refuse(o.zones.has_value(), "-z");
  refuse(o.unit.has_value(), "--units");
  refuse(o.listing.has_value(), "-l");
  refuse(o.output.has_value(), "-o");
  refuse(o.kind.has_value(), "--kind");
  refuse(o.project.has_value(), "--project");
  refuse(o.csv, "--csv");
  refuse(o.force, "--force");
}

}  // namespace korvan::cli
