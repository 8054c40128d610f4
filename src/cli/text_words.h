// Eight bytes of a text read as one word, the first byte lowest, to test or
// read them at once (SWAR: SIMD within a register). Each rule is exact for
// every byte up to the first it stops at: a carry or a borrow runs only from
// a byte to the bytes after it.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace korvan::cli {

inline constexpr unsigned kWordBytes = 8;

// Whether the text from `at`, of which eight bytes are there to read, can
// be read as words: on a machine whose words hold the first byte lowest.
inline constexpr bool kWordsRead = std::endian::native == std::endian::little;

// The eight bytes from `at` as one word.
[[gnu::always_inline]] inline std::uint64_t load_word(const char* at) {
  std::uint64_t w = 0;
  std::memcpy(&w, at, sizeof w);
  return w;
}

// The byte a mark stands at, each byte marked by its high bit (the first,
// where there are several).
[[gnu::always_inline]] inline unsigned first_marked(std::uint64_t marks) {
  return static_cast<unsigned>(std::countr_zero(marks)) / kWordBytes;
}

// How many digits lead the eight bytes of w (0 to 8). '0' to '9' are 0x30 to
// 0x39, the bytes whose high half is 3 and stays 3 with 6 added; only a byte
// that is no digit carries out of its 6, so the first one is found exactly.
[[gnu::always_inline]] inline unsigned leading_digits(std::uint64_t w) {
  constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0;
  constexpr std::uint64_t kSix = 0x0606060606060606;
  constexpr std::uint64_t kThrees = 0x3333333333333333;
  const std::uint64_t not_digits = ((w & kHigh) | (((w + kSix) & kHigh) >> 4)) ^ kThrees;
  return not_digits == 0 ? kWordBytes : first_marked(not_digits);
}

// 10^n for the n digits one word holds.
inline constexpr std::array<std::uint64_t, kWordBytes + 1> kWordPowers{
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// The value of the first `count` bytes of w (1 to 8), all digits: shifted to
// the top of the word, with zeros before them, then summed in pairs, fours
// and eights. Taking '0' off each byte borrows only past the digits.
[[gnu::always_inline]] inline std::uint64_t digits_value(std::uint64_t w, unsigned count) {
  constexpr std::uint64_t kZeros = 0x3030303030303030;
  constexpr std::uint64_t kPairs = 0x000000FF000000FF;
  constexpr std::uint64_t kScaleOfEven = 100 + (1000000ULL << 32);
  constexpr std::uint64_t kScaleOfOdd = 1 + (10000ULL << 32);
  w -= kZeros;
  if (count < kWordBytes) w <<= kWordBytes * (kWordBytes - count);
  w = w * 10 + (w >> 8);  // pairs of digits, in every other byte
  return ((w & kPairs) * kScaleOfEven + ((w >> 16) & kPairs) * kScaleOfOdd) >> 32;
}

// The bytes of w that are `c`, each marked by its high bit: a byte x of
// w ^ c is zero where neither x nor its low seven bits plus 0x7F have the
// high bit, and that sum never carries out of its byte.
[[gnu::always_inline]] inline std::uint64_t bytes_equal(std::uint64_t w, char c) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kLowSeven = 0x7F7F7F7F7F7F7F7F;
  const std::uint64_t x = w ^ (kOnes * static_cast<unsigned char>(c));
  return ~(((x & kLowSeven) + kLowSeven) | x) & ~kLowSeven;
}

// Whether a byte of w is below `c` (at most 0x80): nonzero where one is.
// The first such byte is marked exactly, as no byte before it borrows; the
// marks after it may be borrows.
[[gnu::always_inline]] inline std::uint64_t bytes_below(std::uint64_t w, unsigned char c) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  return (w - kOnes * c) & ~w & kHighBits;
}

}  // namespace korvan::cli
