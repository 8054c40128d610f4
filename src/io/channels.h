// The channel table: numbered sources and destinations of lines.
//
//   2  batch input file (OLD) / the printer in the listing printer
//   3  listing file (NEW or UNKNOWN; OLD when printed)
//   4  field-record output file (NEW or UNKNOWN)
//   5  keyboard, 6  screen: standard input and output unless a test binds them
//
// Every channel can be bound to a stream, so a test runs the whole program on a
// scripted keyboard and reads the screen from a string.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "io/byte_room.h"
#include "io/deferred.h"
#include "io/output_file.h"
#include "io/owned_bytes.h"
#include "layout/layout.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvan {

inline constexpr int kPrinter = 2;
inline constexpr int kInput = 2;
inline constexpr int kListing = 3;
inline constexpr int kRecords = 4;
inline constexpr int kKeyboard = 5;
inline constexpr int kScreen = 6;

enum class OpenStatus {
  new_,     // NEW: fails if the file exists or cannot be created
  unknown,  // UNKNOWN: writes over an existing file, which is replaced whole at close
  old,      // OLD: the file must exist; opened for reading
};

// Thrown by a keyboard read when the keyboard input has ended; the main
// program catches it and ends in an orderly way.
struct EndOfInput {};

// Thrown by a read of a file that the system fails (an input/output error,
// say), with errno's value as its code; the run that reads the file names it.
class ReadFailure : public std::system_error {
 public:
  explicit ReadFailure(int error)
      : std::system_error(error, std::generic_category(), "reading a file") {}
};

class OutputFile;

// The lines of a piece of a file that ends at a line end or at the end of
// the file (read_lines makes such pieces), cut at LF, CR LF or a lone CR.
// The lines are handed out as views into the piece. Of a line longer than
// kKeptLine bytes only its first kKeptLine bytes are handed out.
class LineCursor {
 public:
  LineCursor() = default;
  // A piece without a CR, the usual one, has its lines ended by LF alone,
  // which is looked for by itself.
  explicit LineCursor(std::string_view piece)
      : piece_(piece), has_cr_(piece.find('\r') != std::string_view::npos) {}
  // The next line; false after the last.
  bool next(std::string_view& line);
  // False when the last line handed out was cut and what was cut held more
  // than blanks.
  bool rest_blank() const { return rest_blank_; }

 private:
  std::string_view piece_;
  std::size_t at_ = 0;  // where the next line begins
  bool rest_blank_ = true;
  bool has_cr_ = false;
};

// A file read in pieces of whole lines.
struct FileLines {
  ByteRoom part;       // the text read after the last whole line: the start of a line
  bool ended = false;  // the file has no more text
  ByteRoom piece;      // the piece whose lines read_line hands out
  LineCursor lines;
};

struct Channel {
  std::istream* in = nullptr;
  std::ostream* out = nullptr;
  std::unique_ptr<std::iostream> owned;  // the file stream when opened by name
  std::function<bool()> on_close;        // extra work at close (a print job's end)
  std::filesystem::path path;            // the file's name, empty for a bound stream
  OutputFile* file = nullptr;            // an output file opened by name, in `owned`
  bool written = false;
  int error = 0;          // errno of the first write that failed (a full disk, say)
  std::string buffer;     // the lines of the write in progress
  std::string line;       // the last line read
  bool cr_ended = false;  // that line (from a stream) ended at a CR, maybe half a CR LF
  FileLines reading;      // a file read in blocks
};

struct ChannelTable {
  std::array<Channel, 7> unit;
  std::string last_error;  // why the last open failed, for the user's message
  int last_errno = 0;      // its errno value, 0 for a reason that has none
};

// Opened and closed by the dialogues and batch runs; read and written by every
// routine that reads or writes a line.
inline ChannelTable channels;

namespace channels_detail {

// Whether `out` writes the file opened by name on `c` and has not failed.
inline bool writes_file(const Channel& c, const std::ostream& out) {
  return c.file && out.rdbuf() == c.file && out;
}

// The room for `size` bytes in the buffer of the file that `out` writes,
// for lines made in place; null for a stream that is no file opened by name,
// a stream that has failed, or a buffer without the room.
inline char* room_in_file(const Channel& c, const std::ostream& out, std::size_t size) {
  return writes_file(c, out) ? c.file->room(size) : nullptr;
}

// The end of a write of `size` bytes made at room_in_file. That found the
// stream good, and bytes made in its buffer leave its state as it was: there
// is no failure to note.
inline void keep_in_file(Channel& c, std::size_t size) {
  c.file->commit(size);
  c.written = true;
}

}  // namespace channels_detail

// The room for a line of `size` bytes in the buffer of the file open on
// `unit`, or among the writes a converting thread keeps, for a line made
// there in place and then kept by keep_line or given back by drop_line; null
// where write() must make it: on a channel that is not open or no file opened
// by name, a stream that has failed, a buffer without the room. Inline, as
// every compiled line asks for it.
inline char* line_room(int unit, std::size_t size) {
  if (unit < 0 || unit >= static_cast<int>(channels.unit.size())) return nullptr;
  if (DeferredEffects* later = deferred()) return later->line_room(unit, size);
  const Channel& c = channels.unit[static_cast<std::size_t>(unit)];
  return c.out ? channels_detail::room_in_file(c, *c.out, size) : nullptr;
}

// The end of a line of `size` bytes made at line_room(unit, size).
inline void keep_line(int unit, std::size_t size) {
  if (DeferredEffects* later = deferred()) return later->add_write(unit);
  channels_detail::keep_in_file(channels.unit[static_cast<std::size_t>(unit)], size);
}

// A line made at line_room(unit, size) that write() is to make instead: a
// file's buffer keeps no byte not committed; the kept writes give them back.
inline void drop_line(int unit, std::size_t size) {
  if (DeferredEffects* later = deferred()) later->drop_line(unit, size);
}

// Binds channel `unit` to streams owned by the caller (keyboard, screen, tests).
void bind(int unit, std::istream* in, std::ostream* out);

// Opens `name` (trailing blanks removed, leading blanks kept) on `unit`.
// A line of `count` blanks, as the screen's padded lines are.
inline std::string blanks(std::size_t count) {
  return std::string(count, ' ');
}

// A system's reason for a failure, in the capitals of the screen messages.
inline std::string in_capitals(std::string_view text) {
  std::string capitals(text);
  for (char& c : capitals) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return capitals;
}

// Returns false on failure, with the reason in channels.last_error.
bool open(int unit, std::string_view name, OpenStatus status);

// Opens `unit` for writing on a stream the channel owns; `on_close` runs when
// the channel is closed and returns false if the stream's job failed.
void open_stream(int unit, std::unique_ptr<std::iostream> stream, std::function<bool()> on_close);

bool is_open(int unit);
void rewind(int unit);
// Closes a channel and keeps its file; a channel that is not open is left alone.
// Returns false if any of the writing failed (a full disk, say), with the
// reason in channels.last_error and last_errno: EEXIST for a new file whose
// name another file took while it was written, which is then not kept.
bool close(int unit);
void close_all();

// Hands the lines written on `unit` so far to the system and, for a file, to
// the disk, so that a program killed later keeps them. A failure is kept and
// told when the channel is closed.
void save(int unit);

// The file opened by name on `unit`, if any, writes its lines on a thread of
// its own from now until it is closed (OutputFile::write_behind): for a
// batch run on several threads, whose writes are made in runs of many lines.
void write_behind(int unit);

// Whether `unit` writes behind: a file opened by name, after write_behind.
bool writes_behind(int unit);

// Writes the bytes of `pieces`, lines each ended by '\n', in their order, as
// write_lines does; a file that writes behind takes them all at once and
// writes them where they lie, keeping their owners until it has. For the
// effects of a batch run, made where they are not kept.
void write_owned_pieces(int unit, std::span<OwnedBytes> pieces);

// True when `name` names the file open on `unit`, also through another path or a link.
bool names_open_file(std::string_view name, int unit);

// On a thread that converts records for a batch run, the writes below are
// kept as deferred effects; every other operation here stops the program.

// Formatted write of a layout with values; the lines go out as one piece.
void write(int unit, const Layout& layout, std::initializer_list<Value> values = {});

// Writes lines already made, each ended by '\n', as they stand.
void write_lines(int unit, std::string_view lines);

// The text as it stands and the end of its line.
void write_text_line(int unit, std::string_view text);

// Text-line write: one blank, the whole text, and the end of the line.
void write_line(int unit, std::string_view text);

// Formatted read of one line (and one more at each '/'). Reading the keyboard
// shows the screen first and throws EndOfInput when the input has ended.
ReadStatus read(int unit, const Layout& layout, std::initializer_list<Target> targets);

// Reads the next line as it stands; false at the end of the file. A line ends
// at LF, CR LF or a lone CR. Of a file line longer than kKeptLine bytes only
// its first kKeptLine bytes are kept, so that a line without an end takes no
// more memory than a short one.
bool read_line(int unit, std::string_view& line);

// The bytes kept of a long file line: the 133 columns of a printed line, at
// the four bytes a UTF-8 character may take.
inline constexpr std::size_t kKeptLine = 133 * 4;

namespace channels_detail {

// The first LF or CR at or after `from` in `text`, or the text's size. Both
// are looked for in one pass, sixteen bytes compared with each at a time:
// every line of a piece with a CR is searched so, a short line in a few steps.
inline std::size_t find_line_end(std::string_view text, std::size_t from) {
  const char* p = text.data();
  const std::size_t size = text.size();
  std::size_t i = from;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  for (; i + 16 <= size; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const int ends =
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr)));
    if (ends != 0)
      return i + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(ends)));
  }
#endif
  for (; i < size; ++i) {
    if (p[i] == '\n' || p[i] == '\r') return i;
  }
  return size;
}

// The bytes of the usual line of a batch file: the 80 columns of a field record.
inline constexpr std::size_t kUsualLine = 80;

// The first LF at or after `from` in `text`, or the text's size. A line of
// kUsualLine bytes is told at once, by its LF after them and none among them
// (tested as five blocks of sixteen together); any other is looked for.
inline std::size_t find_lf(std::string_view text, std::size_t from) {
#if defined(__SSE2__)
  static_assert(kUsualLine % 16 == 0);
  if (from + kUsualLine < text.size() && text[from + kUsualLine] == '\n') {
    const char* p = text.data() + from;
    const __m128i lf = _mm_set1_epi8('\n');
    __m128i any = _mm_setzero_si128();
    for (std::size_t i = 0; i < kUsualLine; i += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      any = _mm_or_si128(any, _mm_cmpeq_epi8(bytes, lf));
    }
    if (_mm_movemask_epi8(any) == 0) return from + kUsualLine;
  }
#endif
  return std::min(text.find('\n', from), text.size());
}

}  // namespace channels_detail

// Inline, as every line of a batch file is handed out so, in each of its passes.
inline bool LineCursor::next(std::string_view& line) {
  const std::size_t size = piece_.size();
  if (at_ >= size) return false;
  // A lone CR ends a line as a LF does; the end of the piece ends its last line.
  const std::size_t end =
      has_cr_ ? channels_detail::find_line_end(piece_, at_) : channels_detail::find_lf(piece_, at_);
  const std::size_t length = end - at_;
  // A line longer than kKeptLine bytes keeps its first kKeptLine; of the rest
  // only whether it held more than blanks is noted.
  rest_blank_ = length <= kKeptLine ||
                piece_.substr(at_ + kKeptLine, length - kKeptLine).find_first_not_of(' ') ==
                    std::string_view::npos;
  line = std::string_view(piece_.data() + at_, std::min(length, kKeptLine));
  const bool crlf = end + 1 < size && piece_[end] == '\r' && piece_[end + 1] == '\n';
  at_ = std::min(size, end + (crlf ? 2 : 1));
  return true;
}

// The bytes read from a file at once by read_line.
inline constexpr std::size_t kLinesBlock = 64 * 1024;

// Reads the next whole lines of file `unit` into `piece`, about `block` bytes
// of the file (at least one line, however long): the piece ends at a line end
// or at the end of the file, so that a LineCursor on it hands out the lines
// read_line would, one after another. A line longer than kKeptLine bytes
// stands in it as its first kKeptLine bytes and one byte for the rest, a
// blank when the rest was all blanks, so that the memory held stays bounded
// and the cursor tells the same of the rest. False at the end of the file.
// Lines are handed out either in pieces or by read_line, not both.
bool read_lines(int unit, ByteRoom& piece, std::size_t block);

// A file's lines read in blocks by several threads at once. Each thread
// reads a block at its offset (read_file_block) and takes the whole lines
// between its first and its last line end (lines()); the bytes before and
// after them, which a line across the seam of two blocks shares, are joined
// in file order by BlockSeams. Together they give the lines that read_lines
// gives, one after another.
struct FileBlock {
  ByteRoom bytes;
  bool ends = false;     // a line end is settled in it (a CR last may be half a CR LF)
  std::size_t head = 0;  // the bytes up to its first line end, or all without one
  std::size_t tail = 0;  // where the bytes after its last line end start
  bool last = false;     // the file ended in it

  std::string_view head_bytes() const { return std::string_view(bytes).substr(0, head); }
  std::string_view lines() const { return std::string_view(bytes).substr(head, tail - head); }
  std::string_view tail_bytes() const { return std::string_view(bytes).substr(tail); }
  // All of `bytes` as whole lines, as read_lines reads them.
  void all_lines() {
    last = false;
    ends = true;
    head = 0;
    tail = bytes.size();
  }
};

// The `size` bytes of the file open as `fd` at `offset` into `block`, fewer
// at the end of the file, with its line ends found. A failed read throws
// ReadFailure.
void read_file_block(int fd, std::uint64_t offset, std::size_t size, FileBlock& block);

// The lines of the file open as `fd` that start in the `size` bytes at
// `offset`, into `block` as whole lines (lines()): the first from the first
// line start at or after `offset`, the last read on past the `size` bytes to
// its end, a long one cut as read_lines cuts it. A line starts at the start
// of the file and after each line end, so that pieces read so, one at each
// offset of a row of pieces that meet end to end, hold every line once, in
// file order, and need no joining: each thread reads its own at once.
// `block.last` when the file ends before offset + size. A failed read
// throws ReadFailure.
void read_lines_at(int fd, std::uint64_t offset, std::size_t size, FileBlock& block);

// The lines across the seams of a file's blocks, joined in file order.
class BlockSeams {
 public:
  // The whole lines that the head of the next block ends, after the bytes
  // kept from the blocks before, for a LineCursor; empty when it ends none.
  // It holds until the next call.
  std::string_view join(const FileBlock& block);
  // At the end of the file: the lines of what is kept.
  std::string_view end() const { return carry_; }

 private:
  void carry(std::string_view bytes);

  ByteRoom carry_;  // the start of a line, a long one cut as read_lines cuts it
  ByteRoom text_;   // the lines joined last
};

// A descriptor of its own for the file open by name on `unit` and not read
// yet, to read it in blocks; -1 where there is none. The caller closes it.
int open_for_blocks(int unit);

// False when the last line read from `unit` was longer than the part handed
// out and the rest held more than blanks.
bool rest_of_line_blank(int unit);

// The file name a fixed-width answer field holds: trailing blanks removed.
std::string file_name(std::string_view field);

}  // namespace korvan
