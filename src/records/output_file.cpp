#include "records/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

namespace korvan {

namespace {

constexpr mode_t kNewFileMode = 0666;  // less the user's umask
constexpr mode_t kPermissionBits = 07777;
constexpr int kMostNameTries = 100;

std::string descriptor_path(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

// The rename into place is on the disk only once the folder is.
void sync_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// A file in `folder` without a name, given one only when it takes the old
// file's place, so that nothing is left behind if the program dies first.
// The name is given through /proc, which must therefore be there.
int unnamed_file(const std::filesystem::path& folder) {
#ifdef O_TMPFILE
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  if (::access(descriptor_path(fd).c_str(), F_OK) == 0) return fd;
  ::close(fd);
#else
  (void)folder;
#endif
  return -1;
}

// A hidden name in the folder of `target`: a dot, the file's name, a suffix.
// Appended piece by piece: GCC 12 warns falsely (-Wrestrict, its bug 105329)
// on the operator+ of a literal and a temporary string.
std::filesystem::path hidden_pattern(const std::filesystem::path& target) {
  std::string name(".");
  name.append(target.filename().string()).append(".XXXXXX");
  return target.parent_path() / name;
}

// All `size` bytes at `data` to `fd`; errno's value of a failure, 0 if none.
int write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

// The thread of a write-behind: one write at a time, handed over by start
// and waited for by wait, which also tells its failure.
class OutputFile::Writer {
 public:
  explicit Writer(int fd) : fd_(fd), thread_([this] { run(); }) {}
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  // The write handed over is made before the thread ends.
  ~Writer() {
    {
      const std::lock_guard lock(mutex_);
      closing_ = true;
    }
    handed_.notify_one();
    thread_.join();
  }

  // Once the write handed over is done: errno's value of the first failed write, 0 if none.
  int wait() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return size_ == 0; });
    return error_;
  }

  // Writes `size` bytes at `data`, which stay until wait returns; after a wait.
  void start(const char* data, std::size_t size) {
    {
      const std::lock_guard lock(mutex_);
      data_ = data;
      size_ = size;
    }
    handed_.notify_one();
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    while (true) {
      handed_.wait(lock, [this] { return closing_ || size_ != 0; });
      if (size_ == 0) return;  // closing, nothing left
      const char* data = data_;
      const std::size_t size = size_;
      lock.unlock();
      const int error = write_all(fd_, data, size);
      lock.lock();
      if (error_ == 0) error_ = error;
      size_ = 0;
      done_.notify_one();
    }
  }

  const int fd_;
  std::mutex mutex_;
  std::condition_variable handed_;  // for a write, or the end
  std::condition_variable done_;    // for the write to be done
  const char* data_ = nullptr;
  std::size_t size_ = 0;  // of the write handed over, 0 once done
  bool closing_ = false;
  int error_ = 0;
  std::thread thread_;  // last: started once the rest is there
};

OutputFile::OutputFile(int fd, bool plain) : fd_(fd), plain_(plain), buffer_(kBufferSize) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

OutputFile::~OutputFile() {
  if (fd_ < 0) return;
  if (target_.empty()) {
    drain_all();  // a file written in place keeps what was written
  } else {
    drop();
  }
  writer_.reset();  // its last write made before the file closes
  ::close(fd_);
}

void OutputFile::write_behind() {
  if (writer_ || fd_ < 0) return;
  try {
    written_.resize(kBufferSize);
    writer_ = std::make_unique<Writer>(fd_);
  } catch (const std::system_error&) {
  }
}

std::unique_ptr<OutputFile> OutputFile::create(const std::filesystem::path& path, int& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  return std::unique_ptr<OutputFile>(new OutputFile(fd, true));
}

std::unique_ptr<OutputFile> OutputFile::write_over(const std::filesystem::path& path, int& error) {
  struct stat old {};
  if (::stat(path.c_str(), &old) != 0) {
    if (errno != ENOENT) {
      error = errno;
      return nullptr;
    }
    // No file of that name (or a link to none): it is made, in place.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, kNewFileMode);
    if (fd < 0) error = errno;
    return fd < 0 ? nullptr : std::unique_ptr<OutputFile>(new OutputFile(fd, true));
  }
  if (S_ISDIR(old.st_mode)) {
    error = EISDIR;
    return nullptr;
  }
  if (!S_ISREG(old.st_mode)) {
    // A device or a named pipe. The open does not wait: a pipe that nobody
    // reads is refused (ENXIO) instead of blocking for ever; the writes then
    // wait for the reader as usual.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
      error = errno;
      return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return std::unique_ptr<OutputFile>(new OutputFile(fd, false));
  }
  // A file the user may not write is not written over, though its folder
  // would let it be replaced.
  if (::access(path.c_str(), W_OK) != 0) {
    error = errno;
    return nullptr;
  }
  // Through a symbolic link, the file it names is replaced and the link kept.
  std::error_code resolve;
  const std::filesystem::path target = std::filesystem::canonical(path, resolve);
  if (resolve) {
    error = resolve.value();
    return nullptr;
  }
  std::filesystem::path hidden;
  int fd = unnamed_file(target.parent_path());
  if (fd < 0) {
    std::string pattern = hidden_pattern(target).string();
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
      error = errno;
      return nullptr;
    }
    hidden = pattern;
  }
  // The new file gets the old one's owner (where the system lets it) and
  // permission bits; the owner first, as a change of owner clears set-id bits.
  [[maybe_unused]] const int owned = ::fchown(fd, old.st_uid, old.st_gid);
  ::fchmod(fd, old.st_mode & kPermissionBits);
  auto file = std::unique_ptr<OutputFile>(new OutputFile(fd, true));
  file->target_ = target;
  file->hidden_ = hidden;
  file->unnamed_ = hidden.empty();
  return file;
}

bool OutputFile::drain() {
  const auto size = static_cast<std::size_t>(pptr() - pbase());
  if (writer_) return hand_over(size);
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  if (error_ != 0) return false;
  error_ = write_all(fd_, buffer_.data(), size);
  return error_ == 0;
}

// The buffer's `size` bytes to the writer, once its write before is done,
// and the other buffer to fill. A failure leaves errno as the failed write
// set it, as a write made here would.
bool OutputFile::hand_over(std::size_t size) {
  const int error = writer_->wait();
  if (error_ == 0) error_ = error;
  if (error_ != 0) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    errno = error_;
    return false;
  }
  if (size == 0) return true;
  buffer_.swap(written_);
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  writer_->start(written_.data(), size);
  return true;
}

// Every byte written so far handed to the system, with a write-behind's
// last write done.
bool OutputFile::drain_all() {
  if (!drain()) return false;
  if (!writer_) return true;
  const int error = writer_->wait();
  if (error_ == 0) error_ = error;
  if (error_ == 0) return true;
  errno = error_;
  return false;
}

OutputFile::int_type OutputFile::overflow(int_type ch) {
  if (!drain()) return traits_type::eof();
  if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
  *pptr() = traits_type::to_char_type(ch);
  pbump(1);
  return ch;
}

int OutputFile::sync() {
  return drain_all() ? 0 : -1;
}

std::streamsize OutputFile::xsputn(const char* data, std::streamsize size) {
  std::streamsize done = 0;
  while (done < size) {
    if (pptr() == epptr() && !drain()) return done;
    const auto part = std::min<std::streamsize>(epptr() - pptr(), size - done);
    std::memcpy(pptr(), data + done, static_cast<std::size_t>(part));
    pbump(static_cast<int>(part));
    done += part;
  }
  return done;
}

int OutputFile::save() {
  if (!drain_all()) return error_;
  if (plain_ && ::fdatasync(fd_) != 0 && errno != EINVAL) return errno;
  return 0;
}

int OutputFile::put_in_place() {
  if (::fsync(fd_) != 0) return errno;
  std::filesystem::path named = hidden_;
  for (int attempt = 0; unnamed_ && named.empty() && attempt < kMostNameTries; ++attempt) {
    std::string name = hidden_pattern(target_).string();
    name.replace(name.size() - 6, 6, std::to_string(::getpid() % 100000) + std::to_string(attempt));
    if (::linkat(AT_FDCWD, descriptor_path(fd_).c_str(), AT_FDCWD, name.c_str(),
                 AT_SYMLINK_FOLLOW) == 0) {
      named = name;
    } else if (errno != EEXIST) {
      return errno;
    }
  }
  if (named.empty()) return EEXIST;
  if (::rename(named.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    ::unlink(named.c_str());
    return error;
  }
  hidden_.clear();
  target_.clear();
  sync_folder(std::filesystem::path(named).parent_path());
  return 0;
}

void OutputFile::drop() {
  if (!hidden_.empty()) ::unlink(hidden_.c_str());
  hidden_.clear();
  target_.clear();
}

int OutputFile::finish(bool replace) {
  drain_all();
  writer_.reset();
  int error = error_;
  if (!target_.empty()) {
    if (replace && error == 0) error = put_in_place();
    drop();  // whatever is left of a replacement that did not take the old file's place
  }
  if (::close(fd_) != 0 && error == 0 && errno != EINTR) error = errno;
  fd_ = -1;
  return error;
}

}  // namespace korvan
