// Blocks of input worked on by several threads at once and finished one at
// a time in input order, so that a filter's output, and its messages, are
// those of one thread. Each thread reads the next block itself (one thread
// at a time), works on it, and finishes it when it is the next due, with
// every later block already done; so the block's bytes stay in the caches
// of the processor that reads and converts them, and no thread waits on
// another but to read or to finish.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace korvan::cli {

// Read: the next block into its argument, false at the end (one thread at a
// time, in input order). Work: converts a block (several at once). Finish:
// takes a block done (one at a time, in input order); false stops the run.
template <class Block, class Read, class Work, class Finish>
class BlocksInOrder {
 public:
  BlocksInOrder(std::size_t in_flight, Read& read, Work& work, Finish& finish)
      : read_(read), work_(work), finish_(finish), slots_(in_flight) {
    for (std::size_t i = 0; i < in_flight; ++i) free_.push_back(std::make_unique<Numbered>());
  }

  // One thread's part, until the input has ended and every block read is
  // finished, or the run has stopped.
  void work() {
    try {
      while (std::unique_ptr<Numbered> block = next_block()) {
        work_(block->block);
        done(std::move(block));
      }
    } catch (...) {
      stop(std::current_exception());
    }
  }

  // After every thread's part: the failure that stopped the run, thrown.
  void rethrow() const {
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  struct Numbered {
    Block block;
    std::size_t number = 0;
  };

  void stop(std::exception_ptr failure) {
    const std::lock_guard lock(order_);
    if (!failure_) failure_ = failure;
    stopped_ = true;
    freed_.notify_all();
  }

  // A free block with the next input, numbered; null at the end or once stopped.
  std::unique_ptr<Numbered> next_block() {
    std::unique_ptr<Numbered> block;
    {
      std::unique_lock lock(order_);
      freed_.wait(lock, [this] { return stopped_ || !free_.empty(); });
      if (stopped_) return nullptr;
      block = std::move(free_.back());
      free_.pop_back();
    }
    bool got = false;
    {
      const std::lock_guard lock(input_);
      got = !input_ended_ && read_(block->block);
      input_ended_ = !got;
      block->number = read_count_;
      if (got) ++read_count_;
    }
    if (got) return block;
    const std::lock_guard lock(order_);
    free_.push_back(std::move(block));
    freed_.notify_all();
    return nullptr;
  }

  // Finishes the block at once when it is the next due and no other thread
  // is finishing, with every later block done already; else leaves it for
  // the thread that finishes the one before it.
  void done(std::unique_ptr<Numbered> block) {
    std::unique_lock lock(order_);
    const std::size_t number = block->number;
    slots_[number % slots_.size()] = std::move(block);
    if (finishing_ || number != finished_) return;
    finishing_ = true;
    while (!stopped_) {
      std::unique_ptr<Numbered>& slot = slots_[finished_ % slots_.size()];
      if (!slot || slot->number != finished_) break;
      std::unique_ptr<Numbered> next = std::move(slot);
      lock.unlock();
      bool go_on = false;
      std::exception_ptr failure;
      try {
        go_on = finish_(next->block);
      } catch (...) {
        failure = std::current_exception();
      }
      lock.lock();
      if (failure && !failure_) failure_ = failure;
      if (!go_on) stopped_ = true;
      free_.push_back(std::move(next));
      ++finished_;
      freed_.notify_all();
    }
    finishing_ = false;
  }

  Read& read_;
  Work& work_;
  Finish& finish_;

  std::mutex input_;  // the input and the numbering of the blocks read from it
  bool input_ended_ = false;
  std::size_t read_count_ = 0;

  std::mutex order_;  // the rest
  std::condition_variable freed_;
  std::vector<std::unique_ptr<Numbered>> free_;
  // The blocks done and not finished, each at its number modulo their
  // count: at most so many are read and not finished.
  std::vector<std::unique_ptr<Numbered>> slots_;
  std::size_t finished_ = 0;
  bool finishing_ = false;
  bool stopped_ = false;
  std::exception_ptr failure_;
};

// Blocks read by `read`, worked on by `work` and taken by `finish` in input
// order, on `threads` threads, this one among them, with at most
// `in_flight` blocks read and not finished; the first failure of any step
// is thrown here once every thread has stopped. One thread, or none other
// that can start, works on one block after another.
template <class Block, class Read, class Work, class Finish>
void in_blocks_in_order(int threads, std::size_t in_flight, Read read, Work work, Finish finish) {
  if (threads > 1) {
    BlocksInOrder<Block, Read, Work, Finish> blocks(in_flight, read, work, finish);
    std::vector<std::thread> others;
    try {
      for (int i = 1; i < threads; ++i) others.emplace_back([&blocks] { blocks.work(); });
    } catch (const std::system_error&) {  // a limit on processes may let fewer start
    }
    if (!others.empty()) {
      blocks.work();
      for (std::thread& t : others) t.join();
      return blocks.rethrow();
    }
  }
  Block block;
  while (read(block)) {
    work(block);
    if (!finish(block)) return;
  }
}

}  // namespace korvan::cli
