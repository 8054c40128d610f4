#include "io/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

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

// A file in `folder` without a name, given one only when it takes its
// place, so that nothing is left behind if the program dies first; `mode`
// less the umask. The name is given through /proc, which must therefore be there.
int unnamed_file(const std::filesystem::path& folder, mode_t mode) {
#ifdef O_TMPFILE
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  if (::access(descriptor_path(fd).c_str(), F_OK) == 0) return fd;
  ::close(fd);
#else
  (void)folder;
  (void)mode;
#endif
  return -1;
}

// The folder a file of `target` stands in: "." for a name without one.
std::filesystem::path folder_of(const std::filesystem::path& target) {
  const std::filesystem::path folder = target.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

// The permission bits a file made now gets from kNewFileMode: less the umask,
// which can only be read by setting it.
mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return kNewFileMode & ~mask;
}

// A hidden name in the folder of `target`: a dot, the file's name, a suffix.
// Appended piece by piece: GCC 12 warns falsely (-Wrestrict, its bug 105329)
// on the operator+ of a literal and a temporary string.
std::filesystem::path hidden_pattern(const std::filesystem::path& target) {
  std::string name(".");
  name.append(target.filename().string()).append(".XXXXXX");
  return target.parent_path() / name;
}

// Every byte of `pieces` to `fd`, in their order, with as few calls as
// the system allows; errno's value of a failure, 0 if none.
int write_all(int fd, std::vector<iovec>& pieces) {
  std::size_t first = 0;
  while (first < pieces.size()) {
    const std::size_t count = std::min<std::size_t>(pieces.size() - first, IOV_MAX);
    ssize_t n = ::writev(fd, pieces.data() + first, static_cast<int>(count));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    // A short write: the pieces written whole are passed, the one written in part cut.
    while (first < pieces.size() && static_cast<std::size_t>(n) >= pieces[first].iov_len) {
      n -= static_cast<ssize_t>(pieces[first].iov_len);
      ++first;
    }
    if (n > 0) {
      pieces[first].iov_base = static_cast<char*>(pieces[first].iov_base) + n;
      pieces[first].iov_len -= static_cast<std::size_t>(n);
    }
  }
  return 0;
}

// A plain file's disk room is claimed ahead of its writes once it has
// passed kClaimFrom bytes, each claim as much as the file holds (at most
// kMostClaimed): the file system then gives it a few large extents instead
// of reserving room for each page of lines as it is written, which costs
// the writing thread a fifth of its time. A file system short of room is
// left to reserve as it writes, so that a nearly full disk takes the same
// files as without claims; one that cannot claim is not asked again.
constexpr std::uint64_t kClaimFrom = 1 << 20;
constexpr std::uint64_t kMostClaimed = 64 << 20;
constexpr std::uint64_t kFreeRoomPerClaim = 16;  // times the claim, free on the disk

void claim_ahead(int fd, OutputFile::Claim& claim, std::uint64_t size) {
  const std::uint64_t end = claim.written + size;
  if (!claim.on || end <= claim.claimed || claim.written < kClaimFrom) return;
  const std::uint64_t from = std::max(claim.claimed, claim.written);
  const std::uint64_t length = end - from + std::min(claim.written, kMostClaimed);
  struct statvfs disk {};
  if (::fstatvfs(fd, &disk) != 0 ||
      disk.f_bavail < kFreeRoomPerClaim * length / std::max<unsigned long>(disk.f_frsize, 1) ||
      ::fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(from), static_cast<off_t>(length)) !=
          0) {
    claim.on = false;
    return;
  }
  claim.claimed = from + length;
}

// A plain file's lines are sent on to the disk as they are written, each
// kSendStep bytes once written: the disk then writes them while the run
// goes on, and the sync that ends the file waits for its last lines alone
// instead of all of them. Sending starts the disk's writes and waits for
// none, so a slow disk slows the writes no more than it would at the sync.
constexpr std::uint64_t kSendStep = 8 << 20;

void send_to_disk(int fd, OutputFile::Claim& claim) {
  if (!claim.sends || claim.written - claim.sent < kSendStep) return;
  if (::sync_file_range(fd, static_cast<off_t>(claim.sent),
                        static_cast<off_t>(claim.written - claim.sent),
                        SYNC_FILE_RANGE_WRITE) != 0) {
    claim.sends = false;  // a file system that cannot is not asked again
    return;
  }
  claim.sent = claim.written;
}

// write_all, with the file's disk room claimed ahead; its lines sent on to
// the disk here where `send`, else by the caller.
int write_claimed(int fd, OutputFile::Claim& claim, std::vector<iovec>& pieces, bool send) {
  std::uint64_t size = 0;
  for (const iovec& piece : pieces) size += piece.iov_len;
  claim_ahead(fd, claim, size);
  const int error = write_all(fd, pieces);
  claim.written += size;
  if (error == 0 && send) send_to_disk(fd, claim);
  return error;
}

// The lines a write-behind has written, sent on to the disk by a thread of
// its own: sending a few megabytes makes the system start their writes to
// the disk there and then, a tenth of the time of the thread that writes
// the lines, which is the one thread of a batch run that does not share its
// work. Each step asked for wakes it once.
class DiskSender {
 public:
  DiskSender(int fd, const OutputFile::Claim& claim) : fd_(fd), on_(claim.sends) {
    if (on_) thread_ = std::thread([this] { run(); });
  }
  DiskSender(const DiskSender&) = delete;
  DiskSender& operator=(const DiskSender&) = delete;
  ~DiskSender() {
    if (!thread_.joinable()) return;
    {
      const std::lock_guard lock(mutex_);
      closing_ = true;
    }
    asked_for_.notify_one();
    thread_.join();
  }

  // The file holds `written` bytes: sent on once kSendStep more are.
  void written(std::uint64_t written) {
    {
      const std::lock_guard lock(mutex_);
      if (!on_ || written - asked_ < kSendStep) return;
      asked_ = written;
    }
    asked_for_.notify_one();
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    while (true) {
      asked_for_.wait(lock, [this] { return closing_ || asked_ > sent_; });
      if (asked_ <= sent_) return;  // closing, all sent
      OutputFile::Claim claim;
      claim.sends = true;
      claim.sent = sent_;
      claim.written = asked_;
      lock.unlock();
      send_to_disk(fd_, claim);
      lock.lock();
      sent_ = claim.written;
      if (!claim.sends) on_ = false;  // a file system that cannot is not asked again
    }
  }

  const int fd_;
  std::mutex mutex_;
  bool on_;  // a plain file, whose file system has not refused a send
  std::condition_variable asked_for_;
  std::uint64_t asked_ = 0;  // bytes from the start asked to be sent
  std::uint64_t sent_ = 0;   // bytes from the start sent
  bool closing_ = false;
  std::thread thread_;
};

}  // namespace

// The thread of a write-behind: the pieces handed over by start are written
// in their order, each numbered by its ticket, many at once; wait tells when
// a piece and those before it are written, and the first failure. After a
// failure nothing more is written, as of a stream that has failed.
// The system's copy of each write reads the pieces into the cache of this
// thread, and a thread that converts, making new lines in the same memory
// soon after, must first take each line from that cache: on 10,000,000
// stations to a file the conversions took 2.1 to 2.4 thread-seconds, 1.75
// with the listing to /dev/null, whose writes read nothing. Flushing the
// lines written from the caches (clflushopt) on a thread of its own took
// that back, and one zone forward took 0.45 s instead of 0.49 s, the
// inverse run 0.72 s instead of 0.78 s; but three zones, whose lines are
// four times their input, took 1.12 s instead of 1.05 s, so it is not done.
class OutputFile::Writer {
 public:
  // Bytes to write, which stay as they are until the piece's ticket is
  // waited for, or which their owner keeps until they are written.
  using Piece = OwnedBytes;

  Writer(int fd, Claim& claim)
      : fd_(fd), claim_(claim), sender_(fd, claim), thread_([this] { run(); }) {}
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  // The pieces handed over are written before the thread ends.
  ~Writer() {
    {
      const std::lock_guard lock(mutex_);
      closing_ = true;
    }
    handed_.notify_one();
    thread_.join();
  }

  // Queues `pieces`, taking their owners, and returns the ticket of the
  // last, all under one lock: the thread that makes a batch run's effects
  // hands over a run's pieces at once. The writer is woken once kWake bytes
  // wait, or a wait asks for them: a wake for each short piece would cost
  // more than its write. Once more than kMostWaiting bytes wait, the caller
  // waits until half of them are written, which bounds the memory the
  // pieces hold.
  std::uint64_t start(std::span<Piece> pieces) {
    std::unique_lock lock(mutex_);
    for (Piece& piece : pieces) {
      waiting_bytes_ += piece.bytes.size();
      queue_.push_back(std::move(piece));
    }
    handed_over_ += pieces.size();
    const std::uint64_t ticket = handed_over_;
    if (waiting_bytes_ > kMostWaiting) {
      handed_.notify_one();
      done_.wait(lock, [this] { return waiting_bytes_ <= kMostWaiting / 2; });
    } else if (idle_ && waiting_bytes_ >= kWake) {
      idle_ = false;  // one wake is enough
      handed_.notify_one();
    }
    return ticket;
  }

  // Once the piece of `ticket` and those before it are written: errno's
  // value of the first failed write, 0 if none.
  int wait(std::uint64_t ticket) {
    std::unique_lock lock(mutex_);
    ticket = std::min(ticket, handed_over_);  // none is waited for that was not handed over
    if (written_ < ticket) handed_.notify_one();
    done_.wait(lock, [this, ticket] { return written_ >= ticket; });
    return error_;
  }
  int wait_all() { return wait(std::numeric_limits<std::uint64_t>::max()); }

 private:
  void run() {
    std::vector<Piece> batch;
    std::vector<iovec> pieces;
    std::unique_lock lock(mutex_);
    while (true) {
      idle_ = true;
      handed_.wait(lock, [this] { return closing_ || !queue_.empty(); });
      idle_ = false;
      if (queue_.empty()) return;  // closing, nothing left
      // The two vectors change places, each keeping its room: no piece
      // handed over makes room anew once the run has gone on a while.
      batch.swap(queue_);
      const bool failed = error_ != 0;
      lock.unlock();
      pieces.clear();
      std::size_t bytes = 0;
      for (const Piece& piece : batch) {
        if (piece.bytes.empty()) continue;  // an owner alone
        pieces.push_back({const_cast<char*>(piece.bytes.data()), piece.bytes.size()});
        bytes += piece.bytes.size();
      }
      const int error = failed ? 0 : write_claimed(fd_, claim_, pieces, false);
      if (error == 0 && !failed) sender_.written(claim_.written);
      const std::size_t count = batch.size();
      batch.clear();  // the owners' bytes go here, not under the lock
      lock.lock();
      if (error_ == 0) error_ = error;
      written_ += count;
      waiting_bytes_ -= bytes;
      done_.notify_all();
    }
  }

  // Each wait for the writer, and each wake of it, costs the thread that
  // hands the pieces over (the one that makes a batch run's effects) as
  // much as making the effects of a run: the writes are made large, of
  // 256 to 512 KiB, so that there are few of either, within the memory a
  // run may hold (an inverse run writes two files so).
  static constexpr std::size_t kWake = 128 * 1024;
  static constexpr std::size_t kMostWaiting = 512 * 1024;

  const int fd_;
  Claim& claim_;  // the file's, used by this thread alone while it lives
  std::mutex mutex_;
  std::condition_variable handed_;  // for a piece, or the end
  std::condition_variable done_;    // for pieces to be written
  std::vector<Piece> queue_;        // handed over, not yet taken
  std::size_t waiting_bytes_ = 0;   // of the pieces handed over, not yet written
  std::uint64_t handed_over_ = 0;   // the ticket of the last piece handed over
  std::uint64_t written_ = 0;       // the ticket of the last piece written
  bool idle_ = false;               // the writer waits for pieces
  bool closing_ = false;
  int error_ = 0;
  DiskSender sender_;   // ends after this thread, which asks it to send
  std::thread thread_;  // last: started once the rest is there
};

OutputFile::OutputFile(int fd, bool plain) : fd_(fd), plain_(plain), buffer_(kBufferSize) {
  claim_.on = plain;
  claim_.sends = plain;
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

// The room claimed past the file's last byte, given back. A claim never
// changes the file's size, which so tells where its lines end; a failure
// to give it back costs the disk room, not a byte of the file.
void OutputFile::give_back_claim() {
  if (claim_.claimed == 0) return;
  claim_.claimed = 0;
  struct stat file {};
  if (::fstat(fd_, &file) != 0) return;
  [[maybe_unused]] const int cut = ::ftruncate(fd_, file.st_size);
}

OutputFile::~OutputFile() {
  if (fd_ < 0) return;
  if (target_.empty()) {
    drain_all();  // a file written in place keeps what was written
  } else {
    drop();
  }
  writer_.reset();  // its last write made before the file closes
  give_back_claim();
  wait_for_old_pages();
  ::close(fd_);
}

void OutputFile::write_behind() {
  if (writer_ || fd_ < 0) return;
  try {
    other_ = FileBuffer(kBufferSize);
    writer_ = std::make_unique<Writer>(fd_, claim_);
  } catch (const std::system_error&) {
  }
}

std::unique_ptr<OutputFile> OutputFile::temporary(const std::filesystem::path& target,
                                                  Placing placing, mode_t mode, int& error) {
  std::filesystem::path hidden;
  int fd = unnamed_file(folder_of(target), mode);
  if (fd < 0) {
    std::string pattern = hidden_pattern(target).string();
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
      error = errno;
      return nullptr;
    }
    hidden = pattern;
    ::fchmod(fd, mode);
  }
  auto file = std::unique_ptr<OutputFile>(new OutputFile(fd, true));
  file->target_ = target;
  file->hidden_ = hidden;
  file->unnamed_ = hidden.empty();
  file->placing_ = placing;
  return file;
}

// A new file is written to a temporary too, which takes the name only if
// no file has it then: a file made meanwhile by another program is never
// written over, and a run killed midway leaves no file under the name.
std::unique_ptr<OutputFile> OutputFile::create(const std::filesystem::path& path, int& error) {
  struct stat any {};
  if (::lstat(path.c_str(), &any) == 0) {
    error = EEXIST;
    return nullptr;
  }
  if (errno != ENOENT) {
    error = errno;
    return nullptr;
  }
  return temporary(path, Placing::beside, new_file_mode(), error);
}

std::unique_ptr<OutputFile> OutputFile::write_over(const std::filesystem::path& path, int& error) {
  struct stat old {};
  if (::stat(path.c_str(), &old) != 0) {
    if (errno != ENOENT) {
      error = errno;
      return nullptr;
    }
    // No file of that name: it is made as a temporary that takes the name at
    // the end, whatever has it then. A link to no file makes the file it
    // names, in place, as the link is to stay.
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0) {
      return temporary(path, Placing::over, new_file_mode(), error);
    }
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
  auto file = temporary(target, Placing::over, 0600, error);
  if (!file) return nullptr;
  file->let_go_of_old_pages(target);
  // The new file gets the old one's owner (where the system lets it) and
  // permission bits; the owner first, as a change of owner clears set-id bits.
  [[maybe_unused]] const int owned = ::fchown(file->fd_, old.st_uid, old.st_gid);
  ::fchmod(file->fd_, old.st_mode & kPermissionBits);
  return file;
}

// The file a replacement takes the place of leaves the system's cache of
// files when its last name goes, at the rename, which then waits while its
// pages are freed: a tenth of a second for a listing of a gigabyte. Its
// clean pages are let go of here instead, on a thread of their own while the
// new file is written; its content stays on the disk, whole, until the
// rename. A file whose pages are not yet on the disk keeps them.
void OutputFile::let_go_of_old_pages(const std::filesystem::path& old) {
  const int fd = ::open(old.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return;
  try {
    letting_go_ = std::thread([fd] {
      ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
      ::close(fd);
    });
  } catch (const std::system_error&) {
    ::close(fd);
  }
}

void OutputFile::wait_for_old_pages() {
  if (letting_go_.joinable()) letting_go_.join();
}

bool OutputFile::drain() {
  if (writer_) return hand_over();
  const auto size = static_cast<std::size_t>(pptr() - pbase());
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  if (error_ != 0) return false;
  std::vector<iovec> piece{{buffer_.data(), size}};
  error_ = write_claimed(fd_, claim_, piece, true);
  return error_ == 0;
}

// The bytes of the buffer not yet handed to the writer, handed over; the
// rest of the buffer fills after them.
void OutputFile::hand_over_filled() {
  if (pptr() == pbase()) return;
  OwnedBytes filled{{pbase(), static_cast<std::size_t>(pptr() - pbase())}, nullptr};
  filled_ticket_ = writer_->start(std::span(&filled, 1));
  setp(pptr(), epptr());
}

// Keeps the first failure the writer told.
bool OutputFile::note(int error) {
  if (error_ == 0) error_ = error;
  if (error_ == 0) return true;
  errno = error_;  // as a failed write made here would leave it
  return false;
}

// The buffer's bytes to the writer, and the other buffer to fill, once
// the writer has written what it held.
bool OutputFile::hand_over() {
  hand_over_filled();
  if (!note(writer_->wait(other_ticket_))) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return false;
  }
  std::swap(buffer_, other_);
  std::swap(filled_ticket_, other_ticket_);
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return true;
}

void OutputFile::put_owned(std::span<OwnedBytes> pieces) {
  hand_over_filled();
  if (error_ != 0 || pieces.empty()) return;
  writer_->start(pieces);
}

// Every byte written so far handed to the system, with a write-behind's
// pieces all written, and its buffer then filled from the start.
bool OutputFile::drain_all() {
  if (!writer_) return drain();
  hand_over_filled();
  const bool written = note(writer_->wait_all());
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return written;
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
  // A new file takes its name now, and is written in place from here on,
  // so that what was saved is there under its name whatever comes later.
  if (placing_ == Placing::beside && !target_.empty()) {
    if (const int error = put_in_place()) return error;
  }
  if (plain_ && ::fdatasync(fd_) != 0 && errno != EINVAL) return errno;
  return 0;
}

// The temporary, named `named`, given the name of `target_` without taking
// it from a file that has it: a rename that replaces nothing, or where the
// file system has none, a second link, the first then removed.
int OutputFile::put_beside(const std::filesystem::path& named) {
  if (::renameat2(AT_FDCWD, named.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) == 0) {
    return 0;
  }
  int error = errno;
  if (error == EINVAL || error == ENOSYS) {
    error = ::link(named.c_str(), target_.c_str()) == 0 ? 0 : errno;
  }
  ::unlink(named.c_str());
  return error;
}

int OutputFile::put_in_place() {
  if (::fsync(fd_) != 0) return errno;
  // A new file without a name is given its own at once: a link fails where
  // a file has the name.
  if (placing_ == Placing::beside && unnamed_) {
    if (::linkat(AT_FDCWD, descriptor_path(fd_).c_str(), AT_FDCWD, target_.c_str(),
                 AT_SYMLINK_FOLLOW) != 0) {
      return errno;
    }
    return placed();
  }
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
  if (placing_ == Placing::beside) {
    hidden_.clear();  // no longer there, whether it took the name or not
    if (const int error = put_beside(named)) return error;
    return placed();
  }
  if (::rename(named.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    ::unlink(named.c_str());
    return error;
  }
  return placed();
}

// The file has its name: written in place from now on.
int OutputFile::placed() {
  sync_folder(folder_of(target_));
  hidden_.clear();
  target_.clear();
  unnamed_ = false;
  return 0;
}

void OutputFile::drop() {
  if (!hidden_.empty()) ::unlink(hidden_.c_str());
  hidden_.clear();
  target_.clear();
}

int OutputFile::finish(bool whole, bool written) {
  drain_all();
  writer_.reset();
  give_back_claim();
  wait_for_old_pages();
  int error = error_;
  // A new file takes its name when whole, even without a line, as a file
  // made new is there empty; a replacement only with lines.
  const bool put = whole && (written || placing_ == Placing::beside);
  if (!target_.empty()) {
    if (put && error == 0) error = put_in_place();
    drop();  // whatever is left of a replacement that did not take the old file's place
  }
  if (::close(fd_) != 0 && error == 0 && errno != EINTR) error = errno;
  fd_ = -1;
  return error;
}

}  // namespace korvan
