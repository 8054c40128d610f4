// The options of the command line, run as the real program: each command takes
// the options its help tells of, and refuses every other one with the usage
// error; and every option the parser reads is told in some help.
#include "cli/options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli/cli_process.h"
#include "dialogue/version.h"

namespace korvan {
namespace {

using testing::run_cli;
using testing::Scratch;

// Every option a command may take, as the user writes it, with a value that
// passes where the option takes one.
struct OptionWord {
  const char* name;
  const char* short_name;  // nullptr: no short form
  const char* value;       // nullptr: a flag
  // The value it takes in a batch run, where that differs: --geojson is a
  // flag of the filters and names the file of a batch run.
  const char* batch_value = nullptr;
};

constexpr OptionWord kWords[]{
    {"--zone", "-z", "0405"},
    {"--units", nullptr, "m"},
    {"--listing", "-l", "run.lis"},
    {"--output", "-o", "run.out"},
    {"--kind", nullptr, "final"},
    {"--project", nullptr, "P1"},
    {"--csv", nullptr, nullptr},
    {"--id", nullptr, nullptr},
    {"--geojson", nullptr, nullptr, "run.json"},
    {"--format", nullptr, "pnezd"},
    {"--orthometric", nullptr, nullptr},
    {"--force", nullptr, nullptr},
    {"--epsg", nullptr, nullptr},
    {"--at", nullptr, nullptr},
    {"--verbose", "-v", nullptr},
};

struct CommandCase {
  std::vector<std::string> words;  // the command line before the option
  std::string name;                // as the refusal names it
  std::string page;                // the help page of the command
  std::vector<std::string> takes;  // the long names of the options it takes
};

const std::vector<CommandCase>& commands() {
  static const std::vector<CommandCase> cases{
      {{"forward"},
       "forward",
       "forward",
       {"--zone", "--units", "--csv", "--id", "--geojson", "--format", "--orthometric"}},
      {{"inverse"},
       "inverse",
       "inverse",
       {"--zone", "--units", "--csv", "--id", "--geojson", "--format"}},
      {{"zones"}, "zones", "zones", {"--csv", "--epsg", "--at"}},
      {{"batch", "forward", "in.dat"},
       "batch forward",
       "batch",
       {"--zone", "--units", "--listing", "--kind", "--project", "--geojson", "--force",
        "--verbose"}},
      {{"batch", "inverse", "in.dat"},
       "batch inverse",
       "batch",
       {"--units", "--output", "--listing", "--kind", "--project", "--geojson", "--force",
        "--verbose"}},
      {{"print", "run.lis"}, "print", "print", {"--verbose"}},
  };
  return cases;
}

std::vector<std::vector<std::string>> spellings(const OptionWord& word, bool batch) {
  const char* value = batch && word.batch_value ? word.batch_value : word.value;
  std::vector<std::vector<std::string>> forms;
  for (const char* name : {word.name, word.short_name}) {
    if (!name) continue;
    forms.push_back({name});
    if (value) forms.back().emplace_back(value);
  }
  // --zone=0405 as well as --zone 0405.
  if (value) forms.push_back({std::string(word.name) + "=" + value});
  return forms;
}

// Whether a command of the help page `page` takes the option: the batch
// page tells of the options of both runs.
bool page_takes(const std::string& page, const std::string& option) {
  return std::any_of(commands().begin(), commands().end(), [&](const CommandCase& command) {
    return command.page == page &&
           std::count(command.takes.begin(), command.takes.end(), option) > 0;
  });
}

// The help line of an option: "  -z, --zone" or "  --units".
std::string help_line(const OptionWord& word) {
  return std::string("\n  ") + (word.short_name ? std::string(word.short_name) + ", " : "") +
         word.name + " ";
}

TEST(CommandLineOptions, EachCommandTakesTheOptionsItsHelpTellsOfAndRefusesTheRest) {
  Scratch scratch;
  for (const CommandCase& command : commands()) {
    std::vector<std::string> help_args{command.words.front(), "--help"};
    const auto help = run_cli(help_args);
    ASSERT_EQ(help.status, 0) << command.page;
    EXPECT_NE(help.out.find("\n  -h, --help "), std::string::npos) << help.out;
    for (const OptionWord& word : kWords) {
      const bool takes = std::count(command.takes.begin(), command.takes.end(), word.name) > 0;
      // --zone, --listing and --output once worked but were in no help.
      EXPECT_EQ(help.out.find(help_line(word)) != std::string::npos,
                page_takes(command.page, word.name))
          << command.page << " --help and " << word.name << ":\n"
          << help.out;
      for (const auto& form : spellings(word, command.page == "batch")) {
        std::vector<std::string> args = command.words;
        args.insert(args.end(), form.begin(), form.end());
        const auto r = run_cli(args);
        const std::string refusal = "korvan: " + command.name + " takes no option " +
                                    (word.short_name ? word.short_name : word.name) +
                                    "\nTry 'korvan " + command.page +
                                    " --help' for more information.\n";
        if (takes) {
          EXPECT_EQ(r.err.find("option"), std::string::npos) << form[0] << ": " << r.err;
        } else {
          EXPECT_EQ(r.status, 2) << command.name << ' ' << form[0];
          EXPECT_EQ(r.err, refusal) << command.name << ' ' << form[0];
        }
      }
    }
  }
}

// An option the parser reads and no test word names could be in no help: the
// parser's table and the words above are one list.
TEST(CommandLineOptions, TheWordsAboveAreEveryOptionTheParserReads) {
  Scratch scratch;
  std::vector<std::string> parsed;
  for (const cli::OptionRow& row : cli::kOptions) {
    if (row.id == cli::OptionId::help || row.id == cli::OptionId::version) continue;
    parsed.emplace_back(row.name);
  }
  std::vector<std::string> words;
  for (const OptionWord& word : kWords) words.emplace_back(word.name);
  std::sort(parsed.begin(), parsed.end());
  std::sort(words.begin(), words.end());
  EXPECT_EQ(parsed, words);
  const auto general = run_cli({"--help"});
  for (const char* line : {"\n  -h, --help ", "\n  --version "}) {
    EXPECT_NE(general.out.find(line), std::string::npos) << general.out;
  }
}

// The version is the project's: korvan --version and the dialogue's banner.
TEST(CommandLineOptions, TheVersionIsTheProjects) {
  Scratch scratch;
  EXPECT_EQ(kVersion, "5.2");
  EXPECT_EQ(run_cli({"--version"}).out, "korvan " + std::string(kVersion) + "\n");
  const auto dialogue = run_cli({}, "");
  EXPECT_NE(dialogue.out.find("\n       VERSION NUMBER " + std::string(kVersion) + "\n"),
            std::string::npos)
      << dialogue.out;
  // Only alone: a version among other words is no option.
  EXPECT_EQ(run_cli({"--version", "zones"}).status, 2);
}

}  // namespace
}  // namespace korvan
