// Keeps the reason of every skipped test in the folder that $KORVAN_SKIPPED
// names, one file per test, so that ctest can list the skipped tests with
// their reasons after the run (its own output shows only "Skipped").
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace korvan::testing {
namespace {

class SkipReasons : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo& test) override {
    const char* folder = std::getenv("KORVAN_SKIPPED");
    const ::testing::TestResult& result = *test.result();
    if (folder == nullptr || !result.Skipped()) return;
    std::string reason;
    for (int i = 0; i < result.total_part_count(); ++i) {
      if (result.GetTestPartResult(i).skipped()) reason = result.GetTestPartResult(i).message();
    }
    const std::string name = std::string(test.test_suite_name()) + "." + test.name();
    std::string file_name = name;
    std::replace(file_name.begin(), file_name.end(), '/', '_');  // parameterised tests
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::ofstream(std::filesystem::path(folder) / file_name) << name << ": " << reason << '\n';
  }
};

// The test program's own main (gtest_main) runs the tests; the listener is
// added before it starts.
const bool registered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new SkipReasons);
  return true;
}();

}  // namespace
}  // namespace korvan::testing
