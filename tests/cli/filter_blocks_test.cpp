// korvan forward and inverse read their input in blocks of lines, convert
// the blocks on the conversion threads (KORVAN_THREADS) and write them in
// input order: every thread count gives the bytes of one thread, with the
// messages at their files' line numbers, and the lines that end at the
// seams of the reads come out whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_process.h"
#include "support/scratch.h"
#include "support/texts.h"

namespace korvan {
namespace {

using testing::CliResult;
using testing::run_cli;
using testing::Scratch;

const std::string kPoint = "34.3375 -118.5";
const std::string kGood = "593014.006 1953993.675 0405 -0:17:06.02 0.99994801";

// A file of some blocks: points spread over the zone, with heights on every
// third, a bad line at every 997th, a comment at every 1500th.
std::string many_points(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    if (i % 997 == 0) {
      text += "abc def\n";
    } else if (i % 1500 == 0) {
      text.append("# row ").append(std::to_string(i)) += '\n';
    } else {
      text += std::to_string(33.0 + (i % 1000) * 0.002) + ' ' +
              std::to_string(-121.0 + (i % 777) * 0.009);
      if (i % 3 == 0) text += ' ' + std::to_string(i % 2000);
      text += '\n';
    }
  }
  return text;
}

CliResult run_on(const std::vector<std::string>& args, const std::string& threads) {
  return run_cli(args, kPoint + "\nnot a point\n", {{"KORVAN_THREADS", threads}});
}

TEST(FilterThreads, EveryThreadCountGivesTheBytesAndMessagesOfOneThread) {
  Scratch scratch;
  constexpr int kLines = 40000;
  testing::write_file("many.txt", many_points(kLines));
  std::string csv = "id,lat,lon,description\n";
  for (int i = 1; i <= 3000; ++i) {
    csv.append("P").append(std::to_string(i)) += ',';
    csv.append(i == 1234 ? "x" : std::to_string(34.0 + i * 1e-4)).append(",-118.5,\"pin, iron\"\n");
  }
  testing::write_file("header.csv", csv);
  const std::vector<std::string> files{"many.txt", "missing.txt", "-", "header.csv"};
  for (const std::vector<std::string>& form :
       {std::vector<std::string>{}, {"--csv"}, {"--geojson"}}) {
    std::vector<std::string> args{"forward", "-z", "0405"};
    args.insert(args.end(), form.begin(), form.end());
    args.insert(args.end(), files.begin(), files.end());
    const CliResult one = run_on(args, "1");
    EXPECT_EQ(one.status, 1);
    for (const std::string threads : {"2", "8"}) {
      const CliResult more = run_on(args, threads);
      EXPECT_EQ(more.status, one.status) << threads;
      EXPECT_TRUE(more.out == one.out) << threads << " threads: the output differs";
      EXPECT_EQ(more.err, one.err) << threads;
    }
    // The messages name each bad line at its line of its file, in order.
    std::string want;
    for (int i = 997; i <= kLines; i += 997) {
      want.append("korvan: many.txt: line ")
          .append(std::to_string(i))
          .append(": not an angle: 'abc'\n");
    }
    want += "korvan: cannot open missing.txt: No such file or directory\n";
    want += "korvan: line 2: not an angle: 'not'\n";
    want += "korvan: header.csv: line 1235: not an angle: 'x'\n";
    std::string told;
    for (const std::string& line : testing::lines_of(one.err)) {
      if (line.find("lies outside") == std::string::npos) told += line + '\n';
    }
    EXPECT_EQ(told, want);
  }
}

TEST(FilterThreads, GeoJsonFeaturesArePartedByCommasAcrossTheBlocks) {
  Scratch scratch;
  testing::write_file("many.txt", many_points(20000));
  const CliResult r = run_cli({"forward", "-z", "0405", "--geojson", "many.txt", "many.txt"}, "",
                              {{"KORVAN_THREADS", "4"}});
  const std::vector<std::string> lines = testing::lines_of(r.out);
  ASSERT_GT(lines.size(), 3u);
  EXPECT_EQ(lines.front(), "{\"type\":\"FeatureCollection\",\"features\":[");
  EXPECT_EQ(lines.back(), "]}");
  std::size_t features = 0;
  for (std::size_t i = 1; i + 1 < lines.size(); ++i, ++features) {
    const bool last = i + 2 == lines.size();
    ASSERT_TRUE(lines[i].starts_with("{\"type\":\"Feature\"")) << "line " << i;
    ASSERT_TRUE(lines[i].ends_with(last ? "}}" : "}},")) << "line " << i;
  }
  // Two files of 20000 lines, each with 20 bad lines and 13 comments.
  EXPECT_EQ(features, 2u * (20000 - 20 - 13));
}

// Lines of points whose ends fall where one read of 64 KiB ends and the
// next begins: a CR LF parted by the seam, a lone CR at the seam, a file of
// lone CRs only, and a last line with no end.
TEST(FilterThreads, LinesEndingAtTheSeamsOfTheReadsComeOutWhole) {
  Scratch scratch;
  constexpr std::size_t kSeam = 64 * 1024;
  // Points up to a line whose end `end` starts at byte `at`, its blanks filling the room.
  const auto up_to = [](std::string& text, std::size_t at, const std::string& end) {
    while (text.size() + 2 * (kPoint.size() + 2) < at) text += kPoint + end;
    text += kPoint + std::string(at - text.size() - kPoint.size(), ' ') + end;
  };
  std::string crlf;
  up_to(crlf, kSeam - 1, "\r\n");
  up_to(crlf, 2 * kSeam - 1, "\r\n");
  crlf += kPoint + "\r\n" + kPoint;
  std::string cr;
  up_to(cr, kSeam - 1, "\r");
  up_to(cr, 3 * kSeam, "\r");
  cr += kPoint;
  for (const std::string& text : {crlf, cr}) {
    testing::write_file("seams.txt", text);
    std::size_t points = 0;
    for (const char c : text) points += c == '\r' ? 1 : 0;
    ++points;  // the last, unended
    for (const std::string threads : {"1", "3"}) {
      const CliResult r =
          run_cli({"forward", "-z", "0405", "seams.txt"}, "", {{"KORVAN_THREADS", threads}});
      EXPECT_EQ(r.status, 0) << r.err;
      const std::vector<std::string> lines = testing::lines_of(r.out);
      EXPECT_EQ(lines.size(), points);
      EXPECT_EQ(std::count(lines.begin(), lines.end(), kGood), static_cast<long>(points));
    }
  }
}

}  // namespace
}  // namespace korvan
