// Bytes with room to grow, left as the allocator gives them until written:
// a file's lines read ahead, a converting thread's kept lines. Unlike the
// resize of a std::string, growing never writes the bytes it makes room for,
// which their reader or maker writes at once; the room grows only as the
// text kept needs, and is kept when the text is cleared.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

namespace korvan {

class ByteRoom {
 public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  char* data() { return data_.get(); }
  const char* data() const { return data_.get(); }
  char operator[](std::size_t i) const { return data_[i]; }
  operator std::string_view() const { return {data_.get(), size_}; }

  // The text's first `size` bytes are kept; bytes beyond the old size are
  // not set until written.
  [[gnu::always_inline]] void resize(std::size_t size) {
    if (size > room_) [[unlikely]] {
      reserve(std::max(size, 2 * room_));
    }
    size_ = size;
  }
  void clear() { size_ = 0; }
  // `size` more bytes at the end, not set: the caller writes them.
  [[gnu::always_inline]] char* grow(std::size_t size) {
    const std::size_t at = size_;
    resize(at + size);
    return data_.get() + at;
  }
  void append(std::string_view text) {
    if (!text.empty()) std::memcpy(grow(text.size()), text.data(), text.size());
  }
  [[gnu::always_inline]] ByteRoom& operator+=(char c) {
    *grow(1) = c;
    return *this;
  }
  ByteRoom& operator+=(std::string_view text) {
    append(text);
    return *this;
  }
  void assign(std::string_view text) {
    resize(text.size());
    if (!text.empty()) std::memmove(data_.get(), text.data(), text.size());
  }
  // The `count` bytes from `from` taken out, those after them moved up.
  void erase(std::size_t from, std::size_t count) {
    std::memmove(data_.get() + from, data_.get() + from + count, size_ - from - count);
    size_ -= count;
  }
  void swap(ByteRoom& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(room_, other.room_);
  }
  // Room for `room` bytes, whatever the size, so that growing to it later
  // moves nothing.
  [[gnu::noinline]] void reserve(std::size_t room) {
    if (room <= room_) return;
    auto data = std::make_unique_for_overwrite<char[]>(room);
    if (size_ != 0) std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    room_ = room;
  }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t room_ = 0;
};

}  // namespace korvan
