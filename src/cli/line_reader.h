// The lines of a file, read in bounded memory: LF, CR LF and a lone CR each
// end a line, a line longer than kLongestLine is told apart and passed over,
// and a failed read is told with its errno instead of looking like the end.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace korvan::cli {

// No point, grid or record line comes near this; a longer one is a file that
// is not a list of points, and holding it whole could exhaust memory.
inline constexpr std::size_t kLongestLine = 64 * 1024;

enum class LineRead { line, too_long, end, failed };

class LineReader {
 public:
  // Reads `fd`, which stays the caller's to close.
  explicit LineReader(int fd);

  // The next line without its line end; for too_long, the line's first
  // kLongestLine bytes. A last line without a line end is a line.
  LineRead next(std::string& line);

  // The errno of the read that failed.
  int error() const { return error_; }

 private:
  bool fill();
  // Appends [from, to) of the buffer to `line` while it stays within the limit.
  void take(std::string& line, std::size_t from, std::size_t to, bool& too_long) const;

  int fd_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool after_cr_ = false;  // the last line ended in CR: an LF next is part of its end
  bool at_end_ = false;
  int error_ = 0;
};

}  // namespace korvan::cli
