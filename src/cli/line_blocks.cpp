#include "cli/line_blocks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace korvan::cli {

namespace {

// The bytes read at once: a block holds some thousand point lines.
constexpr std::size_t kReadSize = 64 * 1024;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Opens a file to read, or gives -1 with errno set. A folder opens on Linux,
// and its first read fails: it is told as what it is, a folder.
int open_file(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat status {};
  if (fd >= 0 && ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return -1;
  }
  return fd;
}

// Reads up to kReadSize bytes of fd onto the end of `bytes`: the count, 0 at
// the end of the file, -1 with errno set for a read that failed.
ssize_t read_onto(int fd, ByteRoom& bytes) {
  const std::size_t before = bytes.size();
  bytes.resize(before + kReadSize);
  ssize_t got = 0;
  do {
    got = ::read(fd, bytes.data() + before, kReadSize);
  } while (got < 0 && errno == EINTR);
  bytes.resize(before + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
  return got;
}

// Where the whole lines of `bytes` end: after its last LF, else after its
// last CR but one that is its last byte, which may be the first half of a
// CR LF; 0 for none.
std::size_t whole_lines_end(std::string_view bytes) {
  const std::size_t lf = bytes.rfind('\n');
  if (lf != std::string_view::npos) return lf + 1;
  if (bytes.size() < 2) return 0;
  const std::size_t cr = bytes.rfind('\r', bytes.size() - 2);
  return cr == std::string_view::npos ? 0 : cr + 1;
}

std::string cause(int error) {
  return std::strerror(error);
}

}  // namespace

BlockReader::BlockReader(std::vector<std::string> names) : names_(std::move(names)) {}

BlockReader::~BlockReader() {
  close_file();
}

std::string_view BlockReader::name(std::size_t file) const {
  const std::string& name = names_[file];
  return name == "-" ? std::string_view() : std::string_view(name);
}

void BlockReader::close_file() {
  if (fd_ > STDIN_FILENO) ::close(fd_);
  fd_ = -1;
  pending_.clear();
  passing_over_ = false;
  after_cr_ = false;
}

// Opens the next file of the list; false after the last, or with a notice
// in `block` for a file that cannot be opened.
bool BlockReader::open_next(LineBlock& block) {
  if (next_file_ == names_.size()) return false;
  file_ = next_file_++;
  block.file = file_;
  const std::string& name = names_[file_];
  fd_ = name == "-" ? STDIN_FILENO : open_file(name);
  at_file_start_ = true;
  if (fd_ >= 0) return true;
  block.notice = "cannot open " + name + ": " + cause(errno);
  return false;
}

// Gives the whole lines at the start of `bytes`, leaving the rest in
// pending_, or the start of a line too long to hold, cut; false where
// `bytes` holds neither yet.
bool BlockReader::take_lines(ByteRoom& bytes) {
  const std::size_t end = whole_lines_end(bytes);
  if (end == 0 && bytes.size() <= kLongestLine) return false;
  if (end > 0) {
    pending_.assign(std::string_view(bytes).substr(end));
    bytes.resize(end);
    return true;
  }
  pending_.assign(std::string_view(bytes).substr(kLongestLine + 1));
  bytes.resize(kLongestLine + 1);
  passing_over_ = true;
  pass_over_long_line(pending_, 0);
  return true;
}

// Passes over the bytes of `bytes` from `from` on up to the end of the long
// line being passed over, that end included.
void BlockReader::pass_over_long_line(ByteRoom& bytes, std::size_t from) {
  if (after_cr_ && from < bytes.size()) {
    after_cr_ = false;
    if (bytes[from] == '\n') bytes.erase(from, 1);
  }
  if (!passing_over_) return;
  const std::size_t end = std::string_view(bytes).find_first_of("\r\n", from);
  if (end == std::string_view::npos) return bytes.resize(from);
  passing_over_ = false;
  after_cr_ = bytes[end] == '\r';
  bytes.erase(from, end + 1 - from);
  if (after_cr_ && from < bytes.size()) pass_over_long_line(bytes, from);
}

// Whether a file's first bytes could still be the start of a byte-order
// mark; else the mark, where they are one, is taken off.
bool BlockReader::byte_order_mark_pending(ByteRoom& bytes, bool ended) {
  if (!at_file_start_) return false;
  if (!ended && bytes.size() < kByteOrderMark.size() && kByteOrderMark.starts_with(bytes)) {
    return true;
  }
  at_file_start_ = false;
  if (std::string_view(bytes).starts_with(kByteOrderMark)) bytes.erase(0, kByteOrderMark.size());
  return false;
}

bool BlockReader::next(LineBlock& block) {
  block.notice.clear();
  ByteRoom& bytes = block.bytes;
  bytes.swap(pending_);
  pending_.clear();
  block.file = file_;
  for (;;) {
    if (!at_file_start_ && take_lines(bytes)) return true;
    if (fd_ < 0) {
      if (!open_next(block)) return !block.notice.empty();
      continue;
    }
    const std::size_t before = bytes.size();
    const ssize_t got = read_onto(fd_, bytes);
    if (got < 0) {
      const int error = errno;
      const std::string name = names_[file_] == "-" ? "standard input" : names_[file_];
      block.notice = name + ": cannot be read: " + cause(error);
      bytes.clear();
      close_file();
      return true;
    }
    pass_over_long_line(bytes, before);
    if (byte_order_mark_pending(bytes, got == 0)) continue;
    if (got == 0) {
      close_file();
      if (!bytes.empty()) return true;  // the last line, with no line end
    }
  }
}

}  // namespace korvan::cli
