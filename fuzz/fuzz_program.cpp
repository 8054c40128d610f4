// The whole program on a random keyboard script with random small files.
//
// Input: the keyboard script, then up to three files, each after a line
// "=====": they are made as A, B and C in a private working folder, which is
// emptied before every run. Every "/" is taken out of the keyboard script, so
// each name typed is a name in that folder (".." is a folder and cannot be
// opened). The printer is /dev/null. MAIN runs in-process on the script with
// the screen in a string; the shared blocks are reset between runs.
//
// Checked: MAIN returns (no exception escapes it, and none is caught and
// shown as "0 THE PROGRAM CANNOT GO ON"), the screen's last line is
// "0END OF PROGRAM KORVAN", screen lines are at most 133 columns, every file
// in the folder is either as it was made or a text of ended lines of at most
// 133 columns, and a second run of the same input, with the batch runs on
// three threads instead of one, gives the same screen and the same files (no
// state left over from one run to the next, and the threads change nothing).
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

#include "dialogue/dialogues.h"
#include "fuzz_support.h"

namespace korvan::fuzzing {
namespace {

constexpr std::string_view kSeparator = "\n=====\n";
constexpr std::string_view kEnd = "0END OF PROGRAM KORVAN\n";
constexpr std::size_t kListingColumns = 133;
constexpr const char* kNames[] = {"A", "B", "C"};

std::filesystem::path folder;

std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void empty_folder() {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::filesystem::remove_all(entry.path());
  }
}

}  // namespace
}  // namespace korvan::fuzzing

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace korvan::fuzzing;
  char pattern[] = "/tmp/korvan-fuzz-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) std::abort();
  folder = pattern;
  std::filesystem::current_path(folder);
  ::setenv("KORVAN_PRINTER", "/dev/null", 1);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::current_path("/", ignored);
    std::filesystem::remove_all(folder, ignored);
  });
  return 0;
}

namespace korvan::fuzzing {
namespace {

// One run of the program in the emptied folder with the files made anew,
// its batch runs on `threads` threads; returns the screen and leaves the
// folder as the run left it.
std::string run_once(const std::string& keyboard, const std::map<std::string, std::string>& made,
                     const char* threads) {
  using namespace korvan;
  ::setenv("KORVAN_THREADS", threads, 1);
  empty_folder();
  for (const auto& [name, text] : made) std::ofstream(folder / name, std::ios::binary) << text;
  reset_blocks();
  std::istringstream in(keyboard);
  std::ostringstream screen;
  bind(kKeyboard, &in, nullptr);
  bind(kScreen, nullptr, &screen);
  MAIN();
  reset_blocks();
  return screen.str();
}

std::map<std::string, std::string> folder_contents() {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    files[entry.path().filename().string()] = read_all(entry.path());
  }
  return files;
}

}  // namespace
}  // namespace korvan::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvan::fuzzing;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t cut = input.find(kSeparator);
  std::string keyboard(input.substr(0, cut));
  std::erase(keyboard, '/');
  std::map<std::string, std::string> made;
  for (const char* name : kNames) {
    if (cut == std::string_view::npos) break;
    input.remove_prefix(cut + kSeparator.size());
    cut = input.find(kSeparator);
    made[name] = std::string(input.substr(0, cut));
  }

  const std::string shown = run_once(keyboard, made, "1");
  require(shown.ends_with(kEnd), "the screen ends with 0END OF PROGRAM KORVAN",
          std::string_view(shown).substr(shown.size() > 300 ? shown.size() - 300 : 0));
  // MAIN tells of an exception that no dialogue foresaw: on
  // these small inputs that is always a fault. (Records are shown on the
  // screen, so an input that holds the words themselves is not judged.)
  constexpr std::string_view kProgramError = "\n0 THE PROGRAM CANNOT GO ON: ";
  if (std::string_view(reinterpret_cast<const char*>(data), size).find("CANNOT GO ON") ==
      std::string_view::npos) {
    const std::size_t at = shown.find(kProgramError);
    require(at == std::string::npos, "no failure that no dialogue foresaw",
            std::string_view(shown).substr(at == std::string::npos ? 0 : at));
  }
  require_lines(shown, kListingColumns, "screen lines are ended and at most 133 columns");
  const auto files = folder_contents();
  for (const auto& [name, text] : files) {
    if (const auto it = made.find(name); it != made.end() && it->second == text) continue;
    require_lines(text, kListingColumns, "a written file holds ended lines of at most 133 columns");
  }
  // The same run again, its batch runs on three threads, gives the same
  // screen and files: nothing of one run is left over in the next but what
  // the shared blocks carry by design, and the threads change nothing.
  require(run_once(keyboard, made, "3") == shown, "a second run shows the same screen");
  require(folder_contents() == files, "a second run leaves the same files");
  return 0;
}
