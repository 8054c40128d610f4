#include "io/channels.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "io/deferred.h"
#include "io/interruptions.h"
#include "io/output_file.h"

namespace korvan {

namespace {

// Apart, so that the look-up every read and write makes is a test and an index.
[[noreturn, gnu::noinline]] void no_channel(int unit) {
  throw std::out_of_range("no channel " + std::to_string(unit));
}

std::size_t unit_index(int unit) {
  if (unit < 0 || unit >= static_cast<int>(channels.unit.size())) no_channel(unit);
  return static_cast<std::size_t>(unit);
}

Channel& channel(int unit) {
  return channels.unit[unit_index(unit)];
}

static_assert(std::tuple_size_v<decltype(ChannelTable::unit)> == DeferredEffects::kUnits,
              "deferred writes keep a text for every channel");

// The keyboard and the screen fall back to standard input and output.
std::istream* input_of(int unit) {
  Channel& c = channel(unit);
  if (!c.in && unit == kKeyboard) return &std::cin;
  return c.in;
}

std::ostream* output_of(const Channel& c, int unit) {
  if (!c.out && unit == kScreen) return &std::cout;
  return c.out;
}

std::ostream* output_of(int unit) {
  return output_of(channel(unit), unit);
}

bool fail(std::string reason, int error = 0) {
  not_while_keeping_effects("setting a channel's error");
  channels.last_error = std::move(reason);
  channels.last_errno = error;
  return false;
}

bool fail_errno(int error = errno) {
  return fail(std::strerror(error), error);
}

// Keeps the reason of the first write to a file that failed: a stream that
// has failed once writes nothing more, so later errno values tell nothing.
void note_write(Channel& c, const std::ostream& out) {
  not_while_keeping_effects("setting a channel's error");
  if (c.error == 0 && !out) c.error = errno != 0 ? errno : EIO;
}

// An output file: NEW is made only if no file has the name; UNKNOWN writes
// over a file, which keeps its old content until the new one takes its place.
bool open_output_file(Channel& c, const std::filesystem::path& path, OpenStatus status) {
  int error = 0;
  auto file = status == OpenStatus::new_ ? OutputFile::create(path, error)
                                         : OutputFile::write_over(path, error);
  if (!file) return fail_errno(error);
  auto stream = std::make_unique<OutputStream>(std::move(file));
  c.file = &stream->file();
  c.out = stream.get();
  c.owned = std::move(stream);
  return true;
}

bool open_file(Channel& c, const std::filesystem::path& path, OpenStatus status) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return fail("IT IS A DIRECTORY", EISDIR);
  // A file read is read to its end, and a batch input twice: a pipe or a
  // device (/dev/zero, one endless line) would wait or read for ever.
  if (status == OpenStatus::old && std::filesystem::exists(path, error) &&
      !std::filesystem::is_regular_file(path, error)) {
    return fail("IT IS NOT A PLAIN FILE");
  }
  if (status == OpenStatus::old) {
    if (::access(path.c_str(), R_OK) != 0) return fail_errno();
    // Its own small buffer is passed by: the lines are read in blocks larger
    // than it (next_file_line), which the stream reads straight into place.
    auto stream = std::make_unique<std::fstream>(path, std::ios::in | std::ios::binary);
    if (!stream->is_open()) return fail_errno();
    c.in = stream.get();
    c.owned = std::move(stream);
  } else if (!open_output_file(c, path, status)) {
    return false;
  }
  c.path = path;
  c.written = false;
  return true;
}

}  // namespace

std::string file_name(std::string_view field) {
  const std::size_t end = field.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view{} : field.substr(0, end + 1));
}

void bind(int unit, std::istream* in, std::ostream* out) {
  not_while_keeping_effects("binding a channel");
  Channel& c = channel(unit);
  c.in = in;
  c.out = out;
  c.reading = FileLines{};  // a stream bound anew is read from its start
  c.cr_ended = false;
}

bool open(int unit, std::string_view name, OpenStatus status) {
  not_while_keeping_effects("opening a file");
  const std::string trimmed = file_name(name);
  if (trimmed.empty()) return fail("NO FILE NAME GIVEN");
  Channel& c = channel(unit);
  close(unit);
  return open_file(c, trimmed, status);
}

void open_stream(int unit, std::unique_ptr<std::iostream> stream, std::function<bool()> on_close) {
  not_while_keeping_effects("opening a stream");
  Channel& c = channel(unit);
  close(unit);
  c.out = stream.get();
  c.in = nullptr;
  c.owned = std::move(stream);
  c.on_close = std::move(on_close);
}

bool is_open(int unit) {
  const Channel& c = channel(unit);
  return c.in != nullptr || c.out != nullptr;
}

void rewind(int unit) {
  not_while_keeping_effects("rewinding a channel");
  std::istream* in = input_of(unit);
  if (!in) return;
  in->clear();
  in->seekg(0);
  channel(unit).reading = FileLines{};
}

bool close(int unit) {
  not_while_keeping_effects("closing a channel");
  Channel& c = channel(unit);
  if (!c.owned) {  // a bound stream stays with its owner
    if (c.out) c.out->flush();
    return true;
  }
  if (c.out) {
    c.out->flush();
    note_write(c, *c.out);
  }
  // A file written over takes the old one's place only if it holds lines and
  // all of them were written; else the old file stays as it was.
  if (c.file) {
    const int error = c.file->finish(c.error == 0, c.written);
    if (c.error == 0) c.error = error;
  }
  c.owned.reset();
  bool ok = c.error == 0;
  if (!ok) {
    channels.last_error = std::strerror(c.error);
    channels.last_errno = c.error;
  }
  if (c.on_close) ok = c.on_close() && ok;
  c = Channel{};
  return ok;
}

void save(int unit) {
  not_while_keeping_effects("saving a channel");
  Channel& c = channel(unit);
  if (!c.out) return;
  c.out->flush();
  note_write(c, *c.out);
  if (c.file && c.error == 0) c.error = c.file->save();
}

void close_all() {
  not_while_keeping_effects("closing the channels");
  for (int unit = 0; unit < static_cast<int>(channels.unit.size()); ++unit) {
    if (channel(unit).owned) close(unit);
  }
  if (std::ostream* screen = output_of(kScreen)) screen->flush();
}

void write_behind(int unit) {
  not_while_keeping_effects("changing how a file is written");
  if (OutputFile* file = channel(unit).file) file->write_behind();
}

namespace {

// The path a name leads to, whether or not a file is there yet: a link to
// no file yet followed to the name it holds, then "." and ".." and the links
// of the folders resolved as far as they exist.
std::filesystem::path resolved_path(std::filesystem::path path, std::error_code& failed) {
  constexpr int kMostLinks = 40;  // as the system follows them
  for (int link = 0; link < kMostLinks && std::filesystem::is_symlink(path, failed); ++link) {
    const std::filesystem::path target = std::filesystem::read_symlink(path, failed);
    if (failed) return {};
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  failed.clear();
  const std::filesystem::path absolute = std::filesystem::absolute(path, failed);
  if (failed) return {};
  return std::filesystem::weakly_canonical(absolute, failed);
}

}  // namespace

bool names_open_file(std::string_view name, int unit) {
  const Channel& c = channel(unit);
  if (c.path.empty()) return false;
  std::error_code error;
  const std::filesystem::path path = file_name(name);
  if (path.empty()) return false;
  if (std::filesystem::equivalent(path, c.path, error) && !error) return true;
  // A new file has no name until it is closed: the two paths are compared,
  // their links, "." and ".." resolved as far as the folders exist.
  std::error_code error_a;
  std::error_code error_b;
  const auto a = resolved_path(path, error_a);
  const auto b = resolved_path(c.path, error_b);
  return !error_a && !error_b && a == b;
}

namespace {

[[noreturn, gnu::noinline]] void not_open_for_writing(int unit) {
  throw std::logic_error("channel " + std::to_string(unit) + " is not open for writing");
}

// The stream of a channel open for writing; inline, as every write asks for
// it, with the message of a channel that is not open apart.
std::ostream& output_stream(Channel& c, int unit) {
  std::ostream* out = output_of(c, unit);
  if (!out) not_open_for_writing(unit);
  return *out;
}

using channels_detail::keep_in_file;
using channels_detail::room_in_file;
using channels_detail::writes_file;

// Lines to the stream's buffer in one piece; a stream that takes fewer
// characters than it is given has failed, as ostream::write would report.
void put_lines(Channel& c, std::ostream& out, std::string_view lines) {
  if (char* at = room_in_file(c, out, lines.size())) {
    std::copy(lines.begin(), lines.end(), at);
    return keep_in_file(c, lines.size());
  }
  const auto size = static_cast<std::streamsize>(lines.size());
  if (!out || out.rdbuf()->sputn(lines.data(), size) != size) out.setstate(std::ios::badbit);
  note_write(c, out);
  c.written = true;
}

// A formatted write on a converting thread: made apart, then kept as lines
// made, as such writes are few (a record's messages, not its lines).
void keep_write(int unit, const Layout& layout, std::span<const Value> values) {
  thread_local std::string lines;
  lines.clear();
  render(layout, values, lines);
  write_lines(unit, lines);
}

}  // namespace

void write(int unit, const Layout& layout, std::initializer_list<Value> values) {
  const std::span<const Value> list(values.begin(), values.size());
  if (deferred()) return keep_write(unit, layout, list);
  Channel& c = channel(unit);
  std::ostream& out = output_stream(c, unit);
  // A prepared line into a file is made in the file's buffer, where it stays.
  if (const FixedLine* fixed = layout.fixed_line()) {
    char* at = room_in_file(c, out, fixed->line.size());
    if (at && render_fixed_line(layout, list, at)) return keep_in_file(c, fixed->line.size());
  }
  c.buffer.clear();
  render(layout, list, c.buffer);
  put_lines(c, out, c.buffer);
}

void write_lines(int unit, std::string_view lines) {
  if (DeferredEffects* later = deferred()) {
    later->text[unit_index(unit)].append(lines);
    return later->add_write(unit);
  }
  Channel& c = channel(unit);
  put_lines(c, output_stream(c, unit), lines);
}

namespace {

// write_text_line through the stream, apart from the line made in place,
// which then keeps few registers to save.
[[gnu::noinline]] void put_text_line(Channel& c, std::ostream& out, std::string_view text) {
  c.buffer.assign(text);
  c.buffer += '\n';
  put_lines(c, out, c.buffer);
}

}  // namespace

bool writes_behind(int unit) {
  const OutputFile* file = channel(unit).file;
  return file && file->writes_behind();
}

void write_owned_pieces(int unit, std::span<OwnedBytes> pieces) {
  not_while_keeping_effects("writing lines kept apart");
  Channel& c = channel(unit);
  std::ostream& out = output_stream(c, unit);
  if (writes_file(c, out) && c.file->writes_behind()) {
    c.file->put_owned(pieces);
    c.written = true;
    return;
  }
  for (const OwnedBytes& piece : pieces) {
    if (!piece.bytes.empty()) put_lines(c, out, piece.bytes);
  }
}

void write_text_line(int unit, std::string_view text) {
  if (char* at = line_room(unit, text.size() + 1)) {
    *std::copy(text.begin(), text.end(), at) = '\n';
    return keep_line(unit, text.size() + 1);
  }
  Channel& c = channel(unit);
  put_text_line(c, output_stream(c, unit), text);
}

void write_line(int unit, std::string_view text) {
  if (char* at = line_room(unit, text.size() + 2)) {
    *at = ' ';
    *std::copy(text.begin(), text.end(), at + 1) = '\n';
    return keep_line(unit, text.size() + 2);
  }
  Channel& c = channel(unit);
  std::ostream& out = output_stream(c, unit);
  c.buffer.assign(1, ' ');
  c.buffer += text;
  c.buffer += '\n';
  put_lines(c, out, c.buffer);
}

namespace {

// The last `c` before `end` in `text` at or after `from`, or npos.
std::size_t find_last_byte(std::string_view text, char c, std::size_t from, std::size_t end) {
  if (from >= end) return std::string_view::npos;
  const void* at = ::memrchr(text.data() + from, c, end - from);
  return at ? static_cast<std::size_t>(static_cast<const char*>(at) - text.data())
            : std::string_view::npos;
}

}  // namespace

namespace {

// The bytes at the start of `text` that are whole lines: up to its last line
// end, or all of it at the end of the file. A CR that ends the text read may
// be the first half of a CR LF, so it ends no line until the next byte is read.
std::size_t whole_lines(std::string_view text, bool ended) {
  if (ended) return text.size();
  const std::size_t end = text.size() - (!text.empty() && text.back() == '\r' ? 1 : 0);
  const std::size_t lf = find_last_byte(text, '\n', 0, end);
  const std::size_t cr = find_last_byte(text, '\r', lf == std::string_view::npos ? 0 : lf + 1, end);
  const std::size_t last = cr != std::string_view::npos ? cr : lf;
  return last == std::string_view::npos ? 0 : last + 1;
}

// The most a cut line keeps: kKeptLine bytes, the byte for its rest and an open CR.
constexpr std::size_t kCutLine = kKeptLine + 2;

// A line without an end yet, longer than kKeptLine bytes, keeps its first
// kKeptLine and one byte that tells what the rest holds: a blank when only
// blanks. Cutting it again, as more of it is read, keeps what it tells. A CR
// that ends it may be the first half of a CR LF, and stays after the cut.
void cut_part_line(ByteRoom& part) {
  const bool open_cr = part[part.size() - 1] == '\r';
  const std::string_view rest =
      std::string_view(part).substr(kKeptLine, part.size() - kKeptLine - (open_cr ? 1 : 0));
  const bool blank = rest.find_first_not_of(' ') == std::string_view::npos;
  part.resize(kKeptLine + (open_cr ? 2 : 1));
  part.data()[kKeptLine] = blank ? ' ' : 'x';
  if (open_cr) part.data()[kKeptLine + 1] = '\r';
}

// The end of the first line end of `bytes` that is settled: a LF, a CR LF,
// or a CR with a byte after it; npos without one.
std::size_t first_line_end(std::string_view bytes) {
  const std::size_t at = channels_detail::find_line_end(bytes, 0);
  if (at == bytes.size()) return std::string_view::npos;
  if (bytes[at] == '\n') return at + 1;
  if (at + 1 == bytes.size()) return std::string_view::npos;  // perhaps half a CR LF
  return at + (bytes[at + 1] == '\n' ? 2 : 1);
}

// The next `block` bytes of the file after `text`; `ended` at the end of the file.
void read_block(ByteRoom& text, std::istream& in, std::size_t block, bool& ended) {
  const std::size_t kept = text.size();
  text.resize(kept + block);
  std::streamsize got = 0;
  errno = 0;
  // The file stream tells a failed read by an exception of its own, whose
  // text names a library routine: the cause is taken from errno instead.
  try {
    got = in.rdbuf()->sgetn(text.data() + kept, static_cast<std::streamsize>(block));
  } catch (const std::ios_base::failure&) {
    throw ReadFailure(errno != 0 ? errno : EIO);
  }
  if (got < 0) throw ReadFailure(errno != 0 ? errno : EIO);
  text.resize(kept + static_cast<std::size_t>(std::max<std::streamsize>(got, 0)));
  ended = got <= 0;
}

}  // namespace

// The file is read in blocks straight into the piece: a batch run reads
// millions of lines, and a line at a time through the stream costs several
// times as much. The memory held is the piece and the part of one line,
// however long the file's lines are.
bool read_lines(int unit, ByteRoom& piece, std::size_t block) {
  not_while_keeping_effects("reading a line");
  std::istream* in = input_of(unit);
  if (!in) return false;
  FileLines& f = channel(unit).reading;
  // A block and the part of a line kept before it, the most a piece of
  // short lines holds: the room is made once, not doubled as the kept part
  // comes and goes.
  piece.reserve(block + kCutLine);
  piece.assign(f.part);
  while (true) {
    const std::size_t whole = whole_lines(piece, f.ended);
    if (whole > 0) {
      f.part.assign(std::string_view(piece).substr(whole));
      piece.resize(whole);
      return true;
    }
    if (f.ended) return false;
    if (piece.size() > kCutLine) cut_part_line(piece);
    read_block(piece, *in, block, f.ended);
  }
}

namespace {

// Up to `size` bytes of the file open as `fd` at `offset`, appended to
// `bytes`; fewer only at the end of the file. Returns how many.
std::size_t read_at(int fd, std::uint64_t offset, std::size_t size, ByteRoom& bytes) {
  const std::size_t kept = bytes.size();
  bytes.resize(kept + size);
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n =
        ::pread(fd, bytes.data() + kept + got, size - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw ReadFailure(errno);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(kept + got);
  return got;
}

// The end of the line that holds byte `at` of `bytes`, read `ended` to the
// end of the file: past its LF, its CR LF or its lone CR; npos where the
// bytes do not settle it (no line end yet, or a CR last).
std::size_t end_of_line_at(std::string_view bytes, std::size_t at, bool ended) {
  const std::size_t end = channels_detail::find_line_end(bytes, at);
  if (end == bytes.size()) return ended ? end : std::string_view::npos;
  if (bytes[end] == '\n') return end + 1;
  if (end + 1 == bytes.size()) return ended ? end + 1 : std::string_view::npos;
  return end + (bytes[end + 1] == '\n' ? 2 : 1);
}

// The start of the line that holds byte `at` of `bytes`, at or after `from`,
// a line start: after the last line end before it that is no CR of a CR LF
// whose LF is byte `at`.
std::size_t start_of_line_at(std::string_view bytes, std::size_t from, std::size_t at) {
  for (std::size_t i = at; i > from; --i) {
    const char c = bytes[i - 1];
    if (c == '\n' || (c == '\r' && !(i == at && bytes[at] == '\n'))) return i;
  }
  return from;
}

// The rest of the line that starts `bytes`, read from `offset` on: appended
// up to its end, or to the end of the file, cut as read_lines cuts a line
// when it grows long, so that a line without an end takes little memory.
void read_rest_of_line(int fd, std::uint64_t offset, ByteRoom& bytes) {
  constexpr std::size_t kStep = 4 * 1024;
  while (true) {
    const std::size_t got = read_at(fd, offset, kStep, bytes);
    offset += got;
    const std::size_t end = end_of_line_at(bytes, 0, got == 0);
    if (end != std::string_view::npos) return bytes.resize(end);
    if (bytes.size() > kCutLine) cut_part_line(bytes);
  }
}

}  // namespace

void read_lines_at(int fd, std::uint64_t offset, std::size_t size, FileBlock& block) {
  // The byte before `offset` tells whether a line starts there, and the
  // one after the `size` bytes whether a CR last among them ends a line.
  const std::size_t before = offset == 0 ? 0 : 1;
  const std::size_t wanted = before + size + 1;
  ByteRoom& bytes = block.bytes;
  bytes.clear();
  const std::size_t got = read_at(fd, offset - before, wanted, bytes);
  const bool ended = got < wanted;
  const std::size_t range_end = before + size;  // the index of offset + size
  std::size_t start = 0;
  if (before != 0) start = end_of_line_at(bytes, 0, ended);
  if (start == std::string_view::npos || start >= std::min(range_end, got)) {
    bytes.clear();
  } else {
    // The last line starting among the `size` bytes ends past them.
    const std::size_t end = end_of_line_at(bytes, range_end - 1, ended);
    if (end != std::string_view::npos) {
      bytes.resize(end);
    } else {
      // Its end lies further on: read on, that line alone kept apart.
      const std::size_t line = start_of_line_at(bytes, start, range_end - 1);
      ByteRoom rest;
      rest.assign(std::string_view(bytes).substr(line));
      if (rest.size() > kCutLine) cut_part_line(rest);
      read_rest_of_line(fd, offset - before + got, rest);
      bytes.resize(line);
      bytes.append(rest);
    }
    if (start != 0) bytes.assign(std::string_view(bytes).substr(start));
  }
  block.all_lines();
  block.last = ended;
}

void read_file_block(int fd, std::uint64_t offset, std::size_t size, FileBlock& block) {
  block.bytes.clear();
  const std::size_t got = read_at(fd, offset, size, block.bytes);
  block.last = got < size;
  const std::size_t first = first_line_end(block.bytes);
  block.ends = first != std::string_view::npos;
  block.head = block.ends ? first : got;
  block.tail = block.ends ? whole_lines(block.bytes, false) : got;
}

void BlockSeams::carry(std::string_view bytes) {
  carry_.append(bytes);
  if (carry_.size() > kCutLine) cut_part_line(carry_);
}

std::string_view BlockSeams::join(const FileBlock& block) {
  text_.clear();
  const std::string_view head = block.head_bytes();
  if (block.ends) {
    text_.assign(carry_);
    text_.append(head);
    carry_.clear();
    carry(block.tail_bytes());
    return text_;
  }
  // A block without a line end continues the line kept, unless that ended
  // in a CR, which a byte other than LF now settles as its end.
  if (!head.empty() && !carry_.empty() && carry_[carry_.size() - 1] == '\r') {
    text_.assign(carry_);
    carry_.clear();
  }
  carry(head);
  return text_;
}

int open_for_blocks(int unit) {
  const Channel& c = channel(unit);
  if (c.path.empty() || !c.in || c.in->tellg() != 0) return -1;
  return ::open(c.path.c_str(), O_RDONLY | O_CLOEXEC);
}

namespace {

// The next line of a file, from the pieces read_lines reads.
bool next_file_line(int unit, FileLines& f, std::string_view& line) {
  while (!f.lines.next(line)) {
    if (!read_lines(unit, f.piece, kLinesBlock)) return false;
    f.lines = LineCursor(f.piece);
  }
  return true;
}

}  // namespace

namespace {

// The longest keyboard line taken as typed: far more than any answer reaches
// or any person types, yet a bound, so that an endless line (/dev/zero as the
// keyboard) neither fills the memory nor keeps the program reading for ever.
constexpr std::size_t kLongestKeyboardLine = std::size_t{1} << 24;

enum class LineRead { line, end, too_long };

// std::getline with a bound on the length, and with LF, CR LF and a lone CR
// each ending a line. A CR ends its line at once: the LF that may follow it
// is looked for only when the next line is read (`cr_ended`), so that a
// keyboard that sends a lone CR and waits for the next question is never
// kept waiting for a byte that does not come.
LineRead bounded_line(std::istream& in, std::string& line, std::size_t longest, bool& cr_ended) {
  line.clear();
  std::streambuf& buffer = *in.rdbuf();
  if (std::exchange(cr_ended, false) && buffer.sgetc() == '\n') buffer.sbumpc();
  for (int c = buffer.sbumpc(); c != std::char_traits<char>::eof(); c = buffer.sbumpc()) {
    if (c == '\n') return LineRead::line;
    if (c == '\r') {
      cr_ended = true;
      return LineRead::line;
    }
    if (line.size() == longest) return LineRead::too_long;
    line += static_cast<char>(c);
  }
  in.setstate(line.empty() ? std::ios::eofbit | std::ios::failbit : std::ios::eofbit);
  return line.empty() ? LineRead::end : LineRead::line;  // a last line without its end counts
}

}  // namespace

bool read_line(int unit, std::string_view& line) {
  not_while_keeping_effects("reading a line");
  static const Layout kTooLong(
      "('0 KEYBOARD LINE LONGER THAN ',I8,' CHARACTERS, TAKEN AS THE END OF THE INPUT')");
  Channel& c = channel(unit);
  std::istream* in = input_of(unit);
  if (unit == kKeyboard) {
    end_if_interrupted_at_keyboard();
    if (std::ostream* screen = output_of(kScreen)) screen->flush();
  } else if (in) {
    return next_file_line(unit, c.reading, line);
  }
  const LineRead read =
      in && *in ? bounded_line(*in, c.line, kLongestKeyboardLine, c.cr_ended) : LineRead::end;
  if (read == LineRead::too_long && unit == kKeyboard) {
    write(kScreen, kTooLong, {static_cast<int>(kLongestKeyboardLine)});
  }
  if (read != LineRead::line) {
    if (unit == kKeyboard) throw EndOfInput{};
    return false;
  }
  line = c.line;
  return true;
}

bool rest_of_line_blank(int unit) {
  return channel(unit).reading.lines.rest_blank();
}

namespace {

class ChannelLines : public LineSource {
 public:
  explicit ChannelLines(int unit) : unit_(unit) {}
  bool next(std::string_view& line) override { return read_line(unit_, line); }

 private:
  int unit_;
};

}  // namespace

ReadStatus read(int unit, const Layout& layout, std::initializer_list<Target> targets) {
  not_while_keeping_effects("a formatted read");
  ChannelLines lines(unit);
  return parse(layout, lines, std::span<const Target>(targets.begin(), targets.size()));
}

}  // namespace korvan
