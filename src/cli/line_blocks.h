// The input files of a filter read in blocks of whole lines, so that each
// block can be converted apart, on any thread, and its lines read where
// they lie. LF, CR LF and a lone CR each end a line; a block never parts a
// CR from the LF after it. A line longer than kLongestLine is given cut to
// kLongestLine + 1 bytes, the rest passed over, so that memory stays
// bounded; a failed read or open is told in its block instead of looking
// like the end.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "io/byte_room.h"

namespace korvan::cli {

// No point, grid or record line comes near this; a longer one is a file that
// is not a list of points, and holding it whole could exhaust memory.
inline constexpr std::size_t kLongestLine = 64 * 1024;

// Some lines of one file, with their line ends (a file's last line may have
// none), or a notice that ends the file: a file that cannot be opened or read.
struct LineBlock {
  ByteRoom bytes;
  std::size_t file = 0;  // its place in the list of files
  std::string notice;    // for standard error, without "korvan: "; empty for lines
};

class BlockReader {
 public:
  // The files in the order given, "-" for standard input.
  explicit BlockReader(std::vector<std::string> names);
  BlockReader(const BlockReader&) = delete;
  BlockReader& operator=(const BlockReader&) = delete;
  ~BlockReader();

  // The next block of the files; false after the last.
  bool next(LineBlock& block);

  // A file's name for messages, empty for standard input.
  std::string_view name(std::size_t file) const;

 private:
  bool open_next(LineBlock& block);
  void close_file();
  bool take_lines(ByteRoom& bytes);
  void pass_over_long_line(ByteRoom& bytes, std::size_t from);
  bool byte_order_mark_pending(ByteRoom& bytes, bool ended);

  std::vector<std::string> names_;
  std::size_t next_file_ = 0;
  std::size_t file_ = 0;
  int fd_ = -1;
  ByteRoom pending_;           // what the last block left: lines to come, or a line's start
  bool passing_over_ = false;  // in a line past the longest, whose end is still to come
  bool after_cr_ = false;      // the line passed over ended at a CR: an LF next is its end too
  bool at_file_start_ =
      false;  // no byte of the file given yet: it may start with a byte-order mark
};

// The next line of `rest` without its line end, taken off `rest`; false
// when `rest` is empty.
inline bool next_line(std::string_view& rest, std::string_view& line) {
  if (rest.empty()) return false;
  const char* const data = rest.data();
  const auto* lf = static_cast<const char*>(std::memchr(data, '\n', rest.size()));
  std::size_t end = lf ? static_cast<std::size_t>(lf - data) : rest.size();
  if (const auto* cr = static_cast<const char*>(std::memchr(data, '\r', end))) {
    end = static_cast<std::size_t>(cr - data);
  }
  line = rest.substr(0, end);
  std::size_t after = end < rest.size() ? 1 : 0;
  if (after == 1 && data[end] == '\r' && end + 1 < rest.size() && data[end + 1] == '\n') after = 2;
  rest.remove_prefix(end + after);
  return true;
}

// next_line for a text that holds no CR, where LF alone ends a line.
inline bool next_lf_line(std::string_view& rest, std::string_view& line) {
  if (rest.empty()) return false;
  const auto* lf = static_cast<const char*>(std::memchr(rest.data(), '\n', rest.size()));
  const std::size_t end = lf ? static_cast<std::size_t>(lf - rest.data()) : rest.size();
  line = rest.substr(0, end);
  rest.remove_prefix(std::min(end + 1, rest.size()));
  return true;
}

}  // namespace korvan::cli
