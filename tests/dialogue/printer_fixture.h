// What the listing printer tests share: a scratch folder, environment
// variables set for one test, the screen texts of menu choice 3, and files
// read and written as bytes.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/screens.h"

namespace korvan::testing {

// A fresh folder under the system's temporary folder, removed with its content.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvan-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Sets (or, with nullopt, unsets) environment variables for the life of the
// object and puts back what they held before.
class ScopedEnvironment {
 public:
  void set(const std::string& name, std::optional<std::string> value) {
    const char* old = ::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    apply(name, value);
  }
  ScopedEnvironment() = default;
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
  ~ScopedEnvironment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) apply(it->first, it->second);
  }

 private:
  static void apply(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

inline std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string test_data(const std::string& name) {
  return std::string(KORVAN_TEST_DATA) + "/dialogue/data/printer/" + name;
}

// The screen of choice 3 up to the typed file name: each text line opens
// with the one blank of a text-line write.
inline const std::string kPrinterPrompt =
    "              \n"
    "                  \n"
    "    SUBROUTINE LSTFTN    \n"
    "                  \n"
    "    NOTE: MAKE SURE THE PRINTER IS TURNED ON \n"
    "                   \n"
    "    NAME OF INPUT FILE WRITTEN WITH \n"
    "    FORTRAN OPTIONS.                \n"
    "                                    \n"
    "    TYPE NAME:    \n"
    "                  \n";

inline const std::string kJobCompleted =
    "   JOB COMPLETED   \n"
    "                   \n";

// The whole screen of one print at the menu, answered N afterwards, with
// `outcome` between the prompt and the question.
inline std::string print_screen(const std::string& outcome) {
  return kMenuScreen + kPrinterPrompt + outcome + kAnotherFunction + kEndOfProgram;
}

}  // namespace korvan::testing
