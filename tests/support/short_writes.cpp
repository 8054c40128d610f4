// A fault-injecting writev, preloaded into the program (LD_PRELOAD) by the
// tests of short and interrupted writes. On regular files only (never the
// screen or a pipe), as $KORVAN_SHORT_WRITES asks:
//   short  every call writes only part of what it is given: 1 to 4093 bytes,
//          often cutting a piece in the middle;
//   eintr  every other call fails with EINTR before writing anything.
// The number of faults made is written at exit to the file that
// $KORVAN_SHORT_WRITES_LOG names, so that a test knows the shim was at work.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using Writev = ssize_t (*)(int, const iovec*, int);

std::atomic<long> faults{0};
std::atomic<unsigned> calls{0};

Writev real_writev() {
  static const Writev real = reinterpret_cast<Writev>(::dlsym(RTLD_NEXT, "writev"));
  return real;
}

bool regular_file(int fd) {
  struct stat status {};
  return fd > STDERR_FILENO && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

const char* mode() {
  static const char* const m = std::getenv("KORVAN_SHORT_WRITES");
  return m ? m : "";
}

// The pieces of `iov` cut to their first `most` bytes, in `cut`; the count.
int first_bytes(const iovec* iov, int count, std::size_t most, iovec* cut) {
  int n = 0;
  for (; n < count && most > 0; ++n) {
    cut[n] = iov[n];
    if (cut[n].iov_len > most) cut[n].iov_len = most;
    most -= cut[n].iov_len;
  }
  return n;
}

struct Report {
  ~Report() {
    const char* log = std::getenv("KORVAN_SHORT_WRITES_LOG");
    if (!log) return;
    if (std::FILE* out = std::fopen(log, "w")) {
      std::fprintf(out, "%ld\n", faults.load());
      std::fclose(out);
    }
  }
} report;

}  // namespace

extern "C" ssize_t writev(int fd, const iovec* iov, int count) {
  const Writev real = real_writev();
  if (!real) {
    errno = ENOSYS;
    return -1;
  }
  if (!regular_file(fd)) return real(fd, iov, count);
  const unsigned call = calls.fetch_add(1);
  if (std::strcmp(mode(), "eintr") == 0 && call % 2 == 0) {
    ++faults;
    errno = EINTR;
    return -1;
  }
  if (std::strcmp(mode(), "short") == 0 && count > 0) {
    constexpr int kMostPieces = 64;
    iovec cut[kMostPieces];
    const std::size_t most = 1 + (call * 2654435761u) % 4093;  // a spread of sizes
    std::size_t total = 0;
    for (int i = 0; i < count; ++i) total += iov[i].iov_len;
    const int n = first_bytes(iov, count < kMostPieces ? count : kMostPieces, most, cut);
    if (most < total) ++faults;
    return real(fd, cut, n);
  }
  return real(fd, iov, count);
}
