#include "records/channels.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "records/deferred.h"

namespace korvan {

namespace {

Channel& channel(int unit) {
  if (unit < 0 || unit >= static_cast<int>(channels.unit.size())) {
    throw std::out_of_range("no channel " + std::to_string(unit));
  }
  return channels.unit[static_cast<std::size_t>(unit)];
}

// The keyboard and the screen fall back to standard input and output.
std::istream* input_of(int unit) {
  Channel& c = channel(unit);
  if (!c.in && unit == kKeyboard) return &std::cin;
  return c.in;
}

std::ostream* output_of(int unit) {
  Channel& c = channel(unit);
  if (!c.out && unit == kScreen) return &std::cout;
  return c.out;
}

bool fail(std::string reason) {
  only_on_program_thread("setting a channel's error");
  channels.last_error = std::move(reason);
  return false;
}

bool fail_errno() {
  return fail(std::strerror(errno));
}

// Keeps the reason of the first write to a file that failed: a stream that
// has failed once writes nothing more, so later errno values tell nothing.
void note_write(Channel& c, const std::ostream& out) {
  only_on_program_thread("setting a channel's error");
  if (c.error == 0 && !out) c.error = errno != 0 ? errno : EIO;
}

// Creates the file only if it does not exist yet (NEW) or in any case (UNKNOWN),
// leaving an existing file's content alone. The probe does not wait: a named
// pipe that nobody reads is refused (ENXIO) instead of blocking for ever.
bool create(const std::filesystem::path& path, bool exclusive) {
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | (exclusive ? O_EXCL : 0);
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return fail_errno();
  ::close(fd);
  return true;
}

// A file stream with a large buffer of its own: a batch run moves many
// megabytes, and the default few kilobytes would cost a system call each.
class FileStream : public std::fstream {
 public:
  FileStream(const std::filesystem::path& path, std::ios::openmode mode) : buffer_(kBufferSize) {
    rdbuf()->pubsetbuf(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    open(path, mode);
  }
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;
  // The file is closed, and the buffer flushed, while the buffer still exists.
  ~FileStream() override { close(); }

 private:
  static constexpr std::size_t kBufferSize = 256 * 1024;
  std::vector<char> buffer_;
};

bool open_file(Channel& c, const std::filesystem::path& path, OpenStatus status) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return fail("IT IS A DIRECTORY");
  // A file read is read to its end, and a batch input twice: a pipe or a
  // device (/dev/zero, one endless line) would wait or read for ever.
  if (status == OpenStatus::old && std::filesystem::exists(path, error) &&
      !std::filesystem::is_regular_file(path, error)) {
    return fail("IT IS NOT A PLAIN FILE");
  }
  if (status != OpenStatus::old && !create(path, status == OpenStatus::new_)) return false;
  if (status == OpenStatus::old && ::access(path.c_str(), R_OK) != 0) return fail_errno();
  const auto mode = status == OpenStatus::old ? std::ios::in | std::ios::binary
                                              : std::ios::in | std::ios::out | std::ios::binary;
  auto stream = std::make_unique<FileStream>(path, mode);
  if (!stream->is_open()) return fail_errno();
  c.in = stream.get();
  c.out = status == OpenStatus::old ? nullptr : stream.get();
  c.owned = std::move(stream);
  c.path = path;
  c.truncate_at_close = status == OpenStatus::unknown;
  c.written = false;
  return true;
}

}  // namespace

std::string file_name(std::string_view field) {
  const std::size_t end = field.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view{} : field.substr(0, end + 1));
}

void bind(int unit, std::istream* in, std::ostream* out) {
  only_on_program_thread("binding a channel");
  Channel& c = channel(unit);
  c.in = in;
  c.out = out;
}

bool open(int unit, std::string_view name, OpenStatus status) {
  only_on_program_thread("opening a file");
  const std::string trimmed = file_name(name);
  if (trimmed.empty()) return fail("NO FILE NAME GIVEN");
  Channel& c = channel(unit);
  close(unit);
  return open_file(c, trimmed, status);
}

void open_stream(int unit, std::unique_ptr<std::iostream> stream, std::function<bool()> on_close) {
  only_on_program_thread("opening a stream");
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
  only_on_program_thread("rewinding a channel");
  std::istream* in = input_of(unit);
  if (!in) return;
  in->clear();
  in->seekg(0);
  Channel& c = channel(unit);
  c.ahead.clear();
  c.ahead_at = 0;
}

bool close(int unit) {
  only_on_program_thread("closing a channel");
  Channel& c = channel(unit);
  if (!c.owned) {  // a bound stream stays with its owner
    if (c.out) c.out->flush();
    return true;
  }
  if (c.out) {
    c.out->flush();
    note_write(c, *c.out);
  }
  const std::streamoff end = c.out && c.written ? static_cast<std::streamoff>(c.out->tellp()) : 0;
  c.owned.reset();
  // A file written over ends after its last line; one never written keeps its
  // old content. A device written over (/dev/null) has no end to cut.
  std::error_code error;
  if (c.truncate_at_close && c.written && end >= 0 &&
      std::filesystem::is_regular_file(c.path, error)) {
    std::filesystem::resize_file(c.path, static_cast<std::uintmax_t>(end), error);
    if (error && c.error == 0) c.error = error.value();
  }
  bool ok = c.error == 0;
  if (!ok) channels.last_error = std::strerror(c.error);
  if (c.on_close) ok = c.on_close() && ok;
  c = Channel{};
  return ok;
}

void close_all() {
  only_on_program_thread("closing the channels");
  for (int unit = 0; unit < static_cast<int>(channels.unit.size()); ++unit) {
    if (channel(unit).owned) close(unit);
  }
  if (std::ostream* screen = output_of(kScreen)) screen->flush();
}

bool names_open_file(std::string_view name, int unit) {
  const Channel& c = channel(unit);
  if (c.path.empty()) return false;
  std::error_code error;
  return std::filesystem::equivalent(file_name(name), c.path, error) && !error;
}

namespace {

std::ostream& output_stream(int unit) {
  std::ostream* out = output_of(unit);
  if (!out) throw std::logic_error("channel " + std::to_string(unit) + " is not open for writing");
  return *out;
}

// Lines to the stream's buffer in one piece; a stream that takes fewer
// characters than it is given has failed, as ostream::write would report.
void put_lines(Channel& c, std::ostream& out, std::string_view lines) {
  const auto size = static_cast<std::streamsize>(lines.size());
  if (!out || out.rdbuf()->sputn(lines.data(), size) != size) out.setstate(std::ios::badbit);
  note_write(c, out);
  c.written = true;
}

}  // namespace

void write(int unit, const Layout& layout, std::initializer_list<Value> values) {
  const std::span<const Value> list(values.begin(), values.size());
  if (DeferredEffects* later = deferred) {
    const std::size_t begin = later->text.size();
    render(layout, list, later->text);
    return later->add_write(unit, begin);
  }
  Channel& c = channel(unit);
  std::ostream& out = output_stream(unit);
  c.buffer.clear();
  render(layout, list, c.buffer);
  put_lines(c, out, c.buffer);
}

void write_lines(int unit, std::string_view lines) {
  if (DeferredEffects* later = deferred) {
    const std::size_t begin = later->text.size();
    later->text.append(lines);
    return later->add_write(unit, begin);
  }
  Channel& c = channel(unit);
  put_lines(c, output_stream(unit), lines);
}

void write_line(int unit, std::string_view text) {
  if (DeferredEffects* later = deferred) {
    const std::size_t begin = later->text.size();
    later->text.append(1, ' ').append(text).append(1, '\n');
    return later->add_write(unit, begin);
  }
  Channel& c = channel(unit);
  std::ostream& out = output_stream(unit);
  c.buffer.assign(1, ' ');
  c.buffer += text;
  c.buffer += '\n';
  put_lines(c, out, c.buffer);
}

namespace {

void drop_carriage_return(std::string_view& line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
}

// The next line of a file opened by name, cut from blocks read at once: a
// batch run reads millions of lines, and a line at a time through the stream
// costs several times as much. A last line without its line end is a line.
bool next_file_line(Channel& c, std::istream& in, std::string_view& line) {
  constexpr std::size_t kBlock = 64 * 1024;
  // Each block is searched once: text already searched holds no line end, so
  // a line of many blocks costs time in proportion to its length.
  std::size_t from = c.ahead_at;
  while (true) {
    const std::size_t end = c.ahead.find('\n', from);
    if (end != std::string::npos) {
      line = std::string_view(c.ahead).substr(c.ahead_at, end - c.ahead_at);
      c.ahead_at = end + 1;
      drop_carriage_return(line);
      return true;
    }
    c.ahead.erase(0, c.ahead_at);
    c.ahead_at = 0;
    const std::size_t kept = c.ahead.size();
    from = kept;
    c.ahead.resize(kept + kBlock);
    const std::streamsize got =
        in.rdbuf()->sgetn(c.ahead.data() + kept, static_cast<std::streamsize>(kBlock));
    c.ahead.resize(kept + static_cast<std::size_t>(std::max<std::streamsize>(got, 0)));
    if (got > 0) continue;
    if (c.ahead.empty()) return false;
    c.line.swap(c.ahead);
    c.ahead.clear();
    line = c.line;
    drop_carriage_return(line);
    return true;
  }
}

}  // namespace

namespace {

// The longest keyboard line taken as typed: far more than any answer reaches
// or any person types, yet a bound, so that an endless line (/dev/zero as the
// keyboard) neither fills the memory nor keeps the program reading for ever.
constexpr std::size_t kLongestKeyboardLine = std::size_t{1} << 24;

enum class LineRead { line, end, too_long };

// std::getline with a bound on the length.
LineRead bounded_line(std::istream& in, std::string& line, std::size_t longest) {
  line.clear();
  std::streambuf& buffer = *in.rdbuf();
  for (int c = buffer.sbumpc(); c != std::char_traits<char>::eof(); c = buffer.sbumpc()) {
    if (c == '\n') return LineRead::line;
    if (line.size() == longest) return LineRead::too_long;
    line += static_cast<char>(c);
  }
  in.setstate(line.empty() ? std::ios::eofbit | std::ios::failbit : std::ios::eofbit);
  return line.empty() ? LineRead::end : LineRead::line;  // a last line without its end counts
}

}  // namespace

bool read_line(int unit, std::string_view& line) {
  only_on_program_thread("reading a line");
  static const Layout kTooLong(
      "('0 KEYBOARD LINE LONGER THAN ',I8,' CHARACTERS, TAKEN AS THE END OF THE INPUT')");
  Channel& c = channel(unit);
  std::istream* in = input_of(unit);
  if (unit == kKeyboard) {
    if (std::ostream* screen = output_of(kScreen)) screen->flush();
  } else if (c.owned && in) {
    return next_file_line(c, *in, line);
  }
  const LineRead read = in && *in ? bounded_line(*in, c.line, kLongestKeyboardLine) : LineRead::end;
  if (read == LineRead::too_long && unit == kKeyboard) {
    write(kScreen, kTooLong, {static_cast<int>(kLongestKeyboardLine)});
  }
  if (read != LineRead::line) {
    if (unit == kKeyboard) throw EndOfInput{};
    return false;
  }
  if (!c.line.empty() && c.line.back() == '\r') c.line.pop_back();
  line = c.line;
  return true;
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
  only_on_program_thread("a formatted read");
  ChannelLines lines(unit);
  return parse(layout, lines, std::span<const Target>(targets.begin(), targets.size()));
}

}  // namespace korvan
