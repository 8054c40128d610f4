// The lines of a file, read in pieces of whole lines: whatever the size of
// the blocks the file is read in, whether the pieces are cut by a LineCursor
// or the lines come one at a time from read_line, and whether the blocks are
// read one after another, each at its offset with the seams joined, or in
// runs of the lines that start in each, they are the file's lines by the
// plain rule. A line ends at LF, CR LF or a lone CR; a
// last line without its end is a line; a line longer than kKeptLine bytes is
// cut there, and whether the rest held more than blanks is told.
#include "io/channels.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/scratch.h"

namespace korvan {
namespace {

struct Line {
  std::string text;
  bool rest_blank = true;
  bool operator==(const Line&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Line& line) {
  return out << '"' << line.text << '"' << (line.rest_blank ? "" : " (cut, more than blanks)");
}

// The plain rule, written out on the whole text.
std::vector<Line> lines_of(const std::string& text) {
  std::vector<Line> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    const std::string whole = text.substr(start, end - start);
    const bool blank =
        whole.size() <= kKeptLine || whole.find_first_not_of(' ', kKeptLine) == std::string::npos;
    lines.push_back({whole.substr(0, kKeptLine), blank});
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

std::vector<Line> lines_by_pieces(const std::string& text, std::size_t block) {
  std::istringstream in(text);
  bind(kInput, &in, nullptr);
  std::vector<Line> lines;
  ByteRoom piece;
  while (read_lines(kInput, piece, block)) {
    EXPECT_LE(piece.size(), block + kKeptLine + 2) << "the memory held stays bounded";
    LineCursor cursor(piece);
    std::string_view line;
    while (cursor.next(line)) lines.push_back({std::string(line), cursor.rest_blank()});
  }
  bind(kInput, nullptr, nullptr);
  return lines;
}

std::vector<Line> lines_one_at_a_time(const std::string& text) {
  std::istringstream in(text);
  bind(kInput, &in, nullptr);
  std::vector<Line> lines;
  std::string_view line;
  while (read_line(kInput, line)) lines.push_back({std::string(line), rest_of_line_blank(kInput)});
  bind(kInput, nullptr, nullptr);
  return lines;
}

// The lines of the blocks of a file read at their offsets, as threads read
// them, each block's own lines after the seam that its head ends.
std::vector<Line> lines_by_blocks(const std::string& text, std::size_t block) {
  const testing::Scratch scratch;
  testing::write_file("IN.DAT", text);
  const int fd = ::open("IN.DAT", O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  std::vector<Line> lines;
  const auto take = [&lines](std::string_view piece) {
    LineCursor cursor(piece);
    std::string_view line;
    while (cursor.next(line)) lines.push_back({std::string(line), cursor.rest_blank()});
  };
  BlockSeams seams;
  FileBlock bytes;
  for (std::uint64_t offset = 0; !bytes.last; offset += block) {
    read_file_block(fd, offset, block, bytes);
    const std::string_view joined = seams.join(bytes);
    EXPECT_LE(joined.size(), block + kKeptLine + 2) << "the memory held stays bounded";
    take(joined);
    take(bytes.lines());
  }
  take(seams.end());
  ::close(fd);
  return lines;
}

// The lines of a file read in runs that meet end to end, each run at its
// own offset taking the lines that start in its bytes (read_lines_at), as
// the threads of a batch run read them: no joining, every line once.
std::vector<Line> lines_by_runs(const std::string& text, std::size_t block) {
  const testing::Scratch scratch;
  testing::write_file("IN.DAT", text);
  const int fd = ::open("IN.DAT", O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  std::vector<Line> lines;
  FileBlock run;
  for (std::uint64_t offset = 0; !run.last; offset += block) {
    read_lines_at(fd, offset, block, run);
    // The last line is read on in steps of 4 KiB, and cut once it is long.
    EXPECT_LE(run.lines().size(), block + 2 + kKeptLine + 2 + 4096)
        << "the memory held stays bounded";
    LineCursor cursor(run.lines());
    std::string_view line;
    while (cursor.next(line)) lines.push_back({std::string(line), cursor.rest_blank()});
  }
  ::close(fd);
  return lines;
}

// Lines of blanks, letters, CR and LF in every order, some far longer than
// kKeptLine, some long only by blanks.
std::string random_text(unsigned seed) {
  std::mt19937 random(seed);
  std::string text;
  for (int n = 0; n < 60; ++n) {
    const std::size_t length = random() % 4 == 0 ? kKeptLine - 2 + random() % 1500 : random() % 90;
    const char fill = random() % 3 == 0 ? ' ' : 'a';
    text += std::string(length, fill);
    if (random() % 4 == 0) text += 'z';
    static const char* const kEnds[]{"\n", "\r\n", "\r", "\r\r\n", "\n\n", ""};
    text += kEnds[random() % 6];
  }
  return text;
}

TEST(FileLines, PiecesOfEveryBlockSizeGiveTheLinesOfThePlainRule) {
  const std::string longer(kKeptLine + 40, 'L');
  std::vector<std::string> texts{
      "",
      "\n",
      "\r",
      "no line end",
      "a\r\nb\rc\n\r\n\rd",
      "ends in CR\r",
      "CR CR LF\r\r\nnext\n",
      longer + "\n" + longer + "\r\n" + longer + "\r" + longer,
      // cut where the rest is only blanks, and where one byte of it is not
      std::string(kKeptLine, 'b') + std::string(3000, ' ') + "\r\nnext\n",
      std::string(kKeptLine, 'b') + std::string(3000, ' ') + "x\r\nnext\n",
      // lines ended by LF alone, with no CR anywhere in the text, cut or not
      std::string(kKeptLine + 5, 'g') + "\n" + std::string(kKeptLine + 3, ' ') + "\n\nlast",
      // lines of 80 bytes, told by their LF after them: two short lines
      // whose second LF stands where an 80-byte line's would, and a last
      // 80-byte line without one
      std::string(80, 'r') + "\n" + std::string(80, 's') + "\n" + std::string(30, 't') + "\n" +
          std::string(49, 'u') + "\n" + std::string(81, 'v') + "\n" + std::string(80, 'w'),
      // exactly kKeptLine and one more, before CR LF
      std::string(kKeptLine, 'e') + "\r\n" + std::string(kKeptLine + 1, 'f') + "\r\n" +
          std::string(kKeptLine + 2, ' ') + "\r\n",
  };
  for (unsigned seed = 1; seed <= 6; ++seed) texts.push_back(random_text(seed));
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 40));
    const std::vector<Line> want = lines_of(text);
    EXPECT_EQ(lines_one_at_a_time(text), want);
    for (const std::size_t block :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, std::size_t{64},
          kKeptLine, kKeptLine + 1, std::size_t{1000}, kLinesBlock}) {
      EXPECT_EQ(lines_by_pieces(text, block), want) << "block of " << block << " bytes";
      EXPECT_EQ(lines_by_blocks(text, block), want) << "blocks of " << block << " bytes";
      EXPECT_EQ(lines_by_runs(text, block), want) << "runs of " << block << " bytes";
    }
  }
}

// Lines written to a file opened by name, where a prepared line is made in
// the file's own buffer: the file holds the bytes that render makes, also for
// a line with UTF-8 text (written by characters), for lines past the end of
// the buffer's room, and for lines and texts written as they stand in between.
TEST(FileWrites, FileHoldsTheLinesRenderMakes) {
  const testing::Scratch scratch;
  static const Layout kLine("(1X,A6,T10,I4.2,1X,F9.3,T26,A3)");
  ASSERT_TRUE(open(kListing, "OUT.LIS", OpenStatus::new_));
  std::string want;
  for (int i = 0; i < 12000; ++i) {
    const std::string_view name = i % 5 == 2 ? "\u00c9T\u00c9" : "NAME";
    const std::initializer_list<Value> values{name, i % 1000 - 40, i * -0.0625, "XY"};
    write(kListing, kLine, values);
    render(kLine, values, want);
    if (i % 3000 == 7) {
      write_lines(kListing, "AS IT STANDS\n");
      want += "AS IT STANDS\n";
    }
    if (i % 2000 == 11) {
      write_text_line(kListing, std::string(80, 'R'));
      want += std::string(80, 'R') + '\n';
    }
  }
  ASSERT_TRUE(close(kListing));
  const std::string got = testing::read_file("OUT.LIS");
  ASSERT_GT(got.size(), std::size_t{256 * 1024});  // past the room of one buffer
  EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace korvan
