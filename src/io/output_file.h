// An output file opened by name. A new file, and a file written over, is
// written to a temporary in the same folder, which takes the name in one
// atomic step when the file is closed: until then a file written over is
// there unchanged, and no half-written file ever carries the user's name. A
// new file takes the name only if no file has it by then, and takes it at
// once when saved, to be written in place from then on.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <span>
#include <streambuf>
#include <string>
#include <string_view>
#include <thread>

#include "io/owned_bytes.h"

namespace korvan {

// The bytes of a file's buffer, left as the allocator gives them: the stream
// writes each byte before any is read, and a buffer of 256 KiB cleared first
// would cost more than the lines of a short run.
class FileBuffer {
 public:
  FileBuffer() = default;
  explicit FileBuffer(std::size_t size) : bytes_(new char[size]), size_(size) {}
  char* data() const { return bytes_.get(); }
  std::size_t size() const { return size_; }

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
};

class OutputFile : public std::streambuf {
 public:
  // A new file, made only if no file has the name (NEW), now and when it
  // takes the name. Null on failure, with errno's value in `error`.
  static std::unique_ptr<OutputFile> create(const std::filesystem::path& path, int& error);

  // Writes over `path` (UNKNOWN). A plain file that exists is replaced at
  // close, and so is whatever has the name then if none had it; a device or
  // a named pipe (/dev/null) is written in place, as it has no content to
  // replace, and so is the file a link to none names.
  static std::unique_ptr<OutputFile> write_over(const std::filesystem::path& path, int& error);

  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // A file not finished is dropped: a replacement never takes the old
  // file's place, and its hidden name, if it has one, is removed.
  ~OutputFile() override;

  // The lines written so far, handed to the system and, for a plain file,
  // to the disk; a new file takes its name. Returns errno's value of a
  // failure, 0 if none.
  int save();

  // Ends the file: flushed, and the temporary put in place if `whole` (no
  // write failed), a replacement only when `written` (it has lines), else
  // dropped. Returns errno's value of a failure, 0 if none (EEXIST for a
  // new file whose name a file took meanwhile).
  int finish(bool whole, bool written);

  // From now until the file is finished, a full buffer is written on a
  // thread of its own while the next one fills, so that the system's copy of
  // the bytes costs the thread that makes them nothing. A failed write is
  // told by the next one or by the finish. Left as it was when no thread can
  // start.
  void write_behind();
  bool writes_behind() const { return writer_ != nullptr; }

  // With a write-behind: `pieces`, written in their order after every byte
  // written before, where they lie, handed to the writer at once; the owner
  // of each, which holds its bytes, is kept until they are written. A
  // failure is kept as a write's is.
  void put_owned(std::span<OwnedBytes> pieces);

  // The buffer's room for `size` more bytes, for a text made in place and
  // kept by commit; null when the buffer holds less room, and the text then
  // goes by sputn, which drains the buffer as it fills.
  char* room(std::size_t size) {
    return static_cast<std::size_t>(epptr() - pptr()) >= size ? pptr() : nullptr;
  }
  // Keeps the `size` bytes made at room(size).
  void commit(std::size_t size) { pbump(static_cast<int>(size)); }

  // The disk room claimed ahead of a plain file's writes, and the lines
  // sent on to the disk, by the thread that writes them.
  struct Claim {
    bool on = false;            // a plain file, whose file system has not refused a claim
    std::uint64_t written = 0;  // bytes written
    std::uint64_t claimed = 0;  // bytes from the start with disk room claimed
    bool sends = false;         // a plain file, whose lines are sent on to the disk
    std::uint64_t sent = 0;     // bytes from the start sent on to the disk
  };

 protected:
  int_type overflow(int_type ch) override;
  int sync() override;
  std::streamsize xsputn(const char* data, std::streamsize size) override;

 private:
  class Writer;

  // How a temporary takes its name: over whatever has it (a file written
  // over), or beside, only where nothing has it (a new file).
  enum class Placing { over, beside };

  // A temporary in the folder of `target`, with permission bits `mode`.
  static std::unique_ptr<OutputFile> temporary(const std::filesystem::path& target, Placing placing,
                                               mode_t mode, int& error);

  OutputFile(int fd, bool plain);
  bool drain();
  void hand_over_filled();
  bool note(int error);
  bool hand_over();
  bool drain_all();
  int put_in_place();
  int put_beside(const std::filesystem::path& named);
  int placed();
  void drop();
  void give_back_claim();
  void let_go_of_old_pages(const std::filesystem::path& old);
  void wait_for_old_pages();

  static constexpr std::size_t kBufferSize = 256 * 1024;

  int fd_;
  bool plain_;                    // a plain file: it can be synced to the disk
  int error_ = 0;                 // errno of the first failed write
  std::filesystem::path target_;  // a replacement: the file it replaces
  std::filesystem::path hidden_;  // a replacement with a name: its hidden name
  bool unnamed_ = false;          // a replacement without a name (O_TMPFILE)
  Placing placing_ = Placing::over;
  FileBuffer buffer_;
  // A write-behind fills one buffer while the writer writes the other.
  FileBuffer other_;
  std::uint64_t filled_ticket_ = 0;  // the last piece of buffer_ handed to the writer
  std::uint64_t other_ticket_ = 0;   // the last piece of other_ handed to the writer
  Claim claim_;
  std::unique_ptr<Writer> writer_;  // write-behind: the thread that writes
  std::thread letting_go_;          // a replacement: lets go of the old file's pages
};

// An output stream over an OutputFile it owns.
class OutputStream : public std::iostream {
 public:
  explicit OutputStream(std::unique_ptr<OutputFile> file)
      : std::iostream(file.get()), file_(std::move(file)) {}
  OutputFile& file() { return *file_; }

 private:
  std::unique_ptr<OutputFile> file_;
};

}  // namespace korvan
