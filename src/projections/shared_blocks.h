// The blocks that every thread shares: the constants of the ellipsoid, the
// zone table, and the state of the listing's pages. Each is set up by its
// own routine before any thread converts records, and only read while they
// do; a write from a thread that converts records stops the program.
#pragma once

namespace korvan {

// Whether the current thread converts the records of a batch run: true for
// as long as a Scope lives on it (the deferral of its effects holds one).
class ConversionThread {
 public:
  class Scope {
   public:
    Scope() : outer_(converting_) { converting_ = true; }
    ~Scope() { converting_ = outer_; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    bool outer_;
  };
  static bool here() { return converting_; }

 private:
  static inline thread_local bool converting_ = false;
};

// Stops the program: `operation` was asked for on a thread converting records
// for a batch run, where it cannot be deferred (a read, an open or a close, a
// write of a shared block). Reached only by a fault of the program itself, so
// it is not a user's message; it stops every build, not only a checked one.
[[noreturn]] void forbidden_on_conversion_thread(const char* operation);

// The guard of a write to a block that the threads converting records read.
inline void not_on_conversion_thread(const char* operation) {
  if (ConversionThread::here()) forbidden_on_conversion_thread(operation);
}

// A shared block: every routine reads it through the const reference that
// read() gives (declared beside it, under the block's own name), so that a
// write through that name does not compile. Its set-up routine, and a test
// that changes it, write it through to_write(), which first calls `Guard`
// with the operation's name: on a thread converting records the program stops.
template <class Block, void (*Guard)(const char*) = not_on_conversion_thread>
class SharedBlock {
 public:
  constexpr const Block& read() const { return block_; }
  Block& to_write(const char* operation) {
    Guard(operation);
    return block_;
  }

 private:
  Block block_{};
};

}  // namespace korvan
