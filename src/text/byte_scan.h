#ifndef AREASEARCH_TEXT_BYTE_SCAN_H_
#define AREASEARCH_TEXT_BYTE_SCAN_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "text/vector_level.h"
#include "text/vector_portable.h"
#include "text/vector_sse2.h"

namespace areasearch {

// Looks for bytes in a range [from, to) of a buffer, sixteen bytes at a
// time. These may read up to kScanOverrun bytes past `to` (never before
// `from`), so the buffer must have that many readable bytes past every range
// it is scanned in; what lies there never changes a result.
inline constexpr std::size_t kScanOverrun = 32;

// The bytes that cleaning a description leaves out: "<", ">" and 127 to 255.
inline bool IsMarkupByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte == '<' || byte == '>' || byte >= 127;
}

// Whether the text holds a markup byte, for text with no readable bytes
// past it. Most texts hold none: one pass without an early exit, which the
// compiler can vectorise. HoldsMarkupIn is the same for a range of a buffer
// scanned in vectors.
inline bool HoldsMarkupBytes(std::string_view text) {
  unsigned char any = 0;
  for (char c : text) any = static_cast<unsigned char>(any | IsMarkupByte(c));
  return any != 0;
}

namespace scan {

// Sixteen bytes: SSE2 on x86-64, the portable vector elsewhere.
#ifdef AREASEARCH_X86_64
using Vector = sse2::Vector;
#else
using Vector = portable::Vector;
#endif
inline constexpr std::size_t kWidth = Vector::kWidth;

inline Vector Load(const char* at) { return Vector::Load(at); }
// Bit i set when byte i of v has its top bit set.
inline std::uint32_t TopBits(Vector v) { return v.TopBits(); }

inline std::uint32_t EqualBits(Vector v, char c) { return (v == Vector::Splat(c)).TopBits(); }
inline std::uint32_t MarkupBits(Vector v) {
  // 128 to 255 are the bytes whose top bit is set.
  const Vector is = (v == Vector::Splat('<')) | (v == Vector::Splat('>')) |
                    (v == Vector::Splat(static_cast<char>(127))) | v;
  return is.TopBits();
}

// The bits of the `count` low bytes, count < 32.
inline std::uint32_t LowBits(std::size_t count) { return (std::uint32_t{1} << count) - 1; }

}  // namespace scan

// The first position of `byte` in [from, to), or `to`. The first 32 bytes
// are looked at here, which is where most lines end; a longer range goes on
// in memchr, the C library's widest code.
inline std::size_t FindByteIn(const char* data, std::size_t from, std::size_t to, char byte) {
  using namespace scan;
  if (from >= to) return to;
  const std::uint32_t near =
      EqualBits(Load(data + from), byte) | EqualBits(Load(data + from + kWidth), byte) << kWidth;
  if (near != 0) {
    const std::size_t at = from + static_cast<std::size_t>(__builtin_ctz(near));
    return at < to ? at : to;
  }
  if (to - from <= 2 * kWidth) return to;
  const void* found = std::memchr(data + from + 2 * kWidth, byte, to - from - 2 * kWidth);
  return found == nullptr ? to : static_cast<std::size_t>(static_cast<const char*>(found) - data);
}

// The last position of `byte` in [from, to), or `to` when there is none.
// Reads nothing outside the range.
inline std::size_t FindLastByteIn(const char* data, std::size_t from, std::size_t to, char byte) {
  using namespace scan;
  std::size_t end = to;
  while (end - from >= kWidth) {
    const std::uint32_t bits = EqualBits(Load(data + end - kWidth), byte);
    if (bits != 0) return end - kWidth + 31 - static_cast<std::size_t>(__builtin_clz(bits));
    end -= kWidth;
  }
  while (end > from) {
    if (data[--end] == byte) return end;
  }
  return to;
}

// Whether [begin, end) holds a markup byte (IsMarkupByte).
inline bool HoldsMarkupIn(const char* data, std::size_t begin, std::size_t end) {
  using namespace scan;
  for (std::size_t at = begin; at < end; at += kWidth) {
    std::uint32_t bits = MarkupBits(Load(data + at));
    if (end - at < kWidth) bits &= LowBits(end - at);
    if (bits != 0) return true;
  }
  return false;
}

// Copies [begin, end) without its markup bytes to `to`, which has room for
// them all and kScanOverrun bytes more; gives the end of the copy. The runs
// between markup bytes go in whole vectors, which may write past them.
inline char* CopyWithoutMarkupIn(const char* data, std::size_t begin, std::size_t end, char* to) {
  using namespace scan;
  for (std::size_t at = begin; at < end; at += kWidth) {
    const std::size_t count = end - at < kWidth ? end - at : kWidth;
    std::uint32_t markup = MarkupBits(Load(data + at));
    if (count < kWidth) markup &= LowBits(count);
    std::size_t kept_from = 0;
    for (; markup != 0; markup &= markup - 1) {
      const auto markup_at = static_cast<std::size_t>(__builtin_ctz(markup));
      std::memcpy(to, data + at + kept_from, kWidth);
      to += markup_at - kept_from;
      kept_from = markup_at + 1;
    }
    std::memcpy(to, data + at + kept_from, kWidth);
    to += count - kept_from;
  }
  return to;
}

}  // namespace areasearch

#endif  // AREASEARCH_TEXT_BYTE_SCAN_H_
