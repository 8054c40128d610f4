/*
 * Splits what a descriptor gives into lines, one for each call of next. fill loads the buffer,
 * next looks for a line end between begin_ and end_, and take copies the bytes before it as far as
 * the limit allows. A line may span several buffers, so its state is kept while the buffer is
 * refilled.
 */
#include "cli/line_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace korvan::cli {

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

}  // namespace

LineReader::LineReader(int fd) : fd_(fd), buffer_(kBufferSize) {}

// Refills the buffer; false at the end of the file or on a failed read.
bool LineReader::fill() {
  for (;;) {
    const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
    if (got > 0) {
      begin_ = 0;
      end_ = static_cast<std::size_t>(got);
      return true;
    }
    if (got == 0) {
      at_end_ = true;
      return false;
    }
    if (errno != EINTR) {
      error_ = errno;
      return false;
    }
  }
}

// With 65,530 bytes in `line` and 10 more to come, room is 6: six are copied and too_long is set.
// The inner min keeps the unsigned subtraction from wrapping.
void LineReader::take(std::string& line, std::size_t from, std::size_t to, bool& too_long) const {
  const std::size_t room = kLongestLine - std::min(line.size(), kLongestLine);
  if (to - from > room) too_long = true;
  line.append(buffer_.data() + from, std::min(to - from, room));
}

LineRead LineReader::next(std::string& line) {
  line.clear();
  bool too_long = false;
  bool started = false;  // some byte of this line was read
  for (;;) {
    // An error or end once met is kept, so later calls do not read again. A failed read wins over
    // a line already begun.
    if (begin_ == end_ && (error_ != 0 || at_end_ || !fill())) {
      if (error_ != 0) return LineRead::failed;
      if (!started) return LineRead::end;
      return too_long ? LineRead::too_long : LineRead::line;
    }
    // The LF is looked for only once a byte is there, so a CR LF parted by two buffers still ends
    // one line.
    if (after_cr_) {
      after_cr_ = false;
      if (buffer_[begin_] == '\n') ++begin_;
      continue;
    }
    const char* first = buffer_.data() + begin_;
    const char* last = buffer_.data() + end_;
    const char* stop = std::find_if(first, last, [](char c) { return c == '\n' || c == '\r'; });
    const auto at = static_cast<std::size_t>(stop - buffer_.data());
    take(line, begin_, at, too_long);
    started = true;
    if (stop == last) {
      begin_ = end_;
      continue;
    }
    after_cr_ = *stop == '\r';
    begin_ = at + 1;
    return too_long ? LineRead::too_long : LineRead::line;
  }
}

}  // namespace korvan::cli
