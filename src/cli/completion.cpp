#include "cli/completion.h"

#include <string_view>

#include "cli/options.h"

namespace korvan::cli {

namespace {

// The commands as the completion tells them apart: the command word, and
// for batch the run's word after it.
struct CompletedCommand {
  std::string_view words;  // "" for korvan alone
  unsigned command;
};

constexpr CompletedCommand kCompleted[]{
    {"", kMain},
    {"forward", kForward},
    {"inverse", kInverse},
    {"zones", kZones},
    {"batch", kBatch},
    {"batch forward", kBatchForward},
    {"batch inverse", kBatchInverse},
    {"print", kPrint},
};

// The words of every option `command` takes: the short form and the long.
std::string option_words(unsigned command) {
  std::string words;
  for (const OptionRow& row : kOptions) {
    if ((allowed_commands(row) & command) == 0) continue;
    if (!words.empty()) words += ' ';
    if (row.short_name != 0) words += std::string{'-', row.short_name, ' '};
    words += row.name;
  }
  return words;
}

// "-z|--zone" for a case pattern.
std::string pattern(const OptionRow& row) {
  std::string words;
  if (row.short_name != 0) words += std::string{'-', row.short_name, '|'};
  return words + std::string(row.name);
}

// What completes the value of an option: a bash command that fills COMPREPLY.
std::string value_completion(OptionId id) {
  switch (id) {
    case OptionId::zone:
      return "_korvan_words \"$(_korvan_zones) $auto\"";
    case OptionId::units: {
      std::string units;
      for (const Unit& unit : kUnits) units += std::string(units.empty() ? "" : " ") + unit.name;
      return "_korvan_words \"" + units + "\"";
    }
    case OptionId::kind: {
      std::string kinds;
      for (const std::string_view kind : kListingKinds) {
        kinds += std::string(kinds.empty() ? "" : " ") + std::string(kind);
      }
      return "_korvan_words \"" + kinds + "\"";
    }
    case OptionId::format:
      return "_korvan_words \"pnezd penzd pnez penz\"";
    case OptionId::listing:
    case OptionId::output:
    case OptionId::geojson:
      return "_korvan_files";
    case OptionId::project:
    case OptionId::csv:
    case OptionId::epsg:
    case OptionId::at:
    case OptionId::id:
    case OptionId::orthometric:
    case OptionId::force:
    case OptionId::verbose:
    case OptionId::help:
    case OptionId::version:
      break;
  }
  return ":";
}

constexpr std::string_view kHead =
    R"(# bash completion for korvan, made from its option table.   -*- shell-script -*-

_korvan_words() {
  local IFS=$'\n'
  COMPREPLY=($(IFS=$' \t\n'; compgen -W "$1" -- "$cur"))
}

_korvan_files() {
  local IFS=$'\n'
  COMPREPLY=($(compgen -f -- "$cur"))
  compopt -o filenames 2>/dev/null
}

# The zone codes, as the program lists them.
_korvan_zones() {
  "${COMP_WORDS[0]}" zones 2>/dev/null | awk 'NR > 1 { print $1 }'
}

_korvan() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  # --zone=0405: bash parts the option and its value at the '='.
  if [[ $cur == = ]]; then
    cur=""
  elif [[ $prev == = ]]; then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  fi
  # The command words typed so far, the options and their values passed over.
  local command="" i word
  for ((i = 1; i < COMP_CWORD; ++i)); do
    word=${COMP_WORDS[i]}
    case $word in
)";

constexpr std::string_view kMiddle = R"(      -*) ;;
      # EPSG:2229: bash parts it at the ':' too.
      :) ((++i)) ;;
      *)
        if [[ -z $command ]]; then
          command=$word
        elif [[ $command == batch ]]; then
          command="batch $word"
        fi
        ;;
    esac
  done
  local auto=""
  [[ $command == forward ]] && auto=auto
  if [[ $cur != -* ]]; then
    case $prev in
)";

constexpr std::string_view kTail = R"(    esac
  fi
  local options=""
  case $command in
)";

constexpr std::string_view kEnd = R"(  esac
  if [[ $cur == -* ]]; then
    _korvan_words "$options"
    return
  fi
  case $command in
    "") _korvan_words "forward inverse zones batch print" ;;
    batch) _korvan_words "forward inverse" ;;
    zones) COMPREPLY=() ;;
    *) _korvan_files ;;
  esac
}

complete -F _korvan korvan
)";

// The test that the commands typed so far are some that give the flag
// `row` a value (--geojson of batch), as [[ ]] writes it; empty for a flag
// that takes a value for none.
std::string valued_test(const OptionRow& row) {
  std::string test;
  for (const CompletedCommand& completed : kCompleted) {
    if (completed.command == kMain || !takes_value(row, completed.command)) continue;
    test += std::string(test.empty() ? "[[ " : " || ") + "$command == \"" +
            std::string(completed.words) + "\"";
  }
  return test.empty() ? test : test + " ]]";
}

// What the arm of an option with a value does: passes over its value while
// the command words are read, or completes the value.
enum ValueArm { kPassing, kCompleting };

// The case arms of the options that take a value for some commands alone,
// which act where the commands typed give them one.
std::string valued_flags(ValueArm arm) {
  std::string arms;
  for (const OptionRow& row : kOptions) {
    if (row.takes != Takes::flag) continue;
    const std::string test = valued_test(row);
    if (test.empty()) continue;
    const std::string then =
        arm == kPassing ? "          ((++i))\n          [[ ${COMP_WORDS[i]} == = ]] && ((++i))\n"
                        : "          " + value_completion(row.id) + "\n          return\n";
    arms += "      " + pattern(row) + ")\n        if " + test + "; then\n" + then +
            "        fi\n        ;;\n";
  }
  return arms;
}

}  // namespace

std::string bash_completion() {
  std::string script(kHead);
  std::string values;
  for (const OptionRow& row : kOptions) {
    if (row.takes != Takes::value) continue;
    if (!values.empty()) values += '|';
    values += pattern(row);
  }
  // An option's value is no command word.
  script += "      " + values +
            ")\n        ((++i))\n        [[ ${COMP_WORDS[i]} == = ]] && ((++i))\n        ;;\n";
  script += valued_flags(kPassing);
  script += kMiddle;
  for (const OptionRow& row : kOptions) {
    if (row.takes != Takes::value) continue;
    script += "      " + pattern(row) + ")\n        " + value_completion(row.id) +
              "\n        return\n        ;;\n";
  }
  script += valued_flags(kCompleting);
  script += kTail;
  for (const CompletedCommand& completed : kCompleted) {
    script += "    \"" + std::string(completed.words) + "\") options=\"" +
              option_words(completed.command) + "\" ;;\n";
  }
  script += kEnd;
  return script;
}

}  // namespace korvan::cli
