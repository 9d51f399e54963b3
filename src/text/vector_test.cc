#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "text/vector_avx2.h"
#include "text/vector_level.h"
#include "text/vector_portable.h"
#include "text/vector_sse2.h"

namespace areasearch {
namespace {

// The edges the vector code relies on, at each width: bit i of TopBits is
// byte i (the first byte in memory is bit 0), and, at AVX2, the halves of a
// byte taken apart without the 16-bit shift carrying bits across bytes, and a
// lookup index with its top bit set giving 0.

// Thirty-two bytes, each with its top bit set only where `bits` has bit i.
std::string TopBitBytes(std::uint32_t bits) {
  std::string bytes(32, '\x7f');
  for (std::size_t i = 0; i < 32; ++i) {
    if ((bits >> i & 1) != 0) bytes[i] = '\x80';
  }
  return bytes;
}

constexpr std::uint32_t kPatterns[] = {1u,          2u,          0x8000u,    0x10000u,
                                       0x80000000u, 0x12345678u, 0xffffffffu};

template <typename V>
void ExpectTopBitsInMemoryOrder() {
  for (const std::uint32_t bits : kPatterns) {
    const std::string bytes = TopBitBytes(bits);
    EXPECT_EQ(V::Load(bytes.data()).TopBits(), bits & 0xffffu) << bits;
    const V ones = V::Load(bytes.data()) == V::Splat('\x80');
    EXPECT_EQ(ones.TopBits(), bits & 0xffffu) << bits;
  }
}

TEST(Vector, PortableTopBitsAreInMemoryOrder) { ExpectTopBitsInMemoryOrder<portable::Vector>(); }

#ifdef AREASEARCH_X86_64
TEST(Vector, Sse2TopBitsAreInMemoryOrder) { ExpectTopBitsInMemoryOrder<sse2::Vector>(); }

AREASEARCH_AVX2 std::uint32_t Avx2TopBits(const char* bytes) {
  return avx2::Vector::Load(bytes).TopBits();
}

// The byte of `table` each byte of `bytes` selects by its low (or high) half.
AREASEARCH_AVX2 void Avx2LookUpHalves(const char* bytes, const std::uint8_t (&table)[16], bool high,
                                      std::uint8_t* out) {
  using V = avx2::Vector;
  const V v = V::Load(bytes);
  const V found = (high ? v.HighHalves() : v.LowHalves()).Lookup16(V::Repeat16(table));
  std::memcpy(out, &found.raw, V::kWidth);
}

AREASEARCH_AVX2 void Avx2LookUp(const char* indexes, const std::uint8_t (&table)[16],
                                std::uint8_t* out) {
  using V = avx2::Vector;
  const V found = V::Load(indexes).Lookup16(V::Repeat16(table));
  std::memcpy(out, &found.raw, V::kWidth);
}

TEST(Vector, Avx2TopBitsAreInMemoryOrder) {
  if (!VectorLevelAvailable(VectorLevel::kAvx2)) GTEST_SKIP() << "no AVX2 here";
  for (const std::uint32_t bits : kPatterns) {
    EXPECT_EQ(Avx2TopBits(TopBitBytes(bits).data()), bits) << bits;
  }
}

TEST(Vector, Avx2HalvesLookUpEachByteOnItsOwn) {
  if (!VectorLevelAvailable(VectorLevel::kAvx2)) GTEST_SKIP() << "no AVX2 here";
  std::uint8_t table[16];
  for (std::size_t i = 0; i < 16; ++i) table[i] = static_cast<std::uint8_t>(100 + i);
  // Bytes whose neighbours' bits would cross into them in a 16-bit shift,
  // and both halves of the table's lanes.
  std::string bytes(32, '\0');
  for (std::size_t i = 0; i < 32; ++i)
    bytes[i] = static_cast<char>(i % 2 == 0 ? 0xf0 - i : 0x0f + 16 * i);
  std::uint8_t low[32];
  std::uint8_t high[32];
  Avx2LookUpHalves(bytes.data(), table, false, low);
  Avx2LookUpHalves(bytes.data(), table, true, high);
  for (std::size_t i = 0; i < 32; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    EXPECT_EQ(low[i], table[byte & 15]) << i;
    EXPECT_EQ(high[i], table[byte >> 4]) << i;
  }
}

TEST(Vector, Avx2LookupOfAnIndexWithItsTopBitSetIsZero) {
  if (!VectorLevelAvailable(VectorLevel::kAvx2)) GTEST_SKIP() << "no AVX2 here";
  std::uint8_t table[16];
  for (std::size_t i = 0; i < 16; ++i) table[i] = static_cast<std::uint8_t>(200 + i);
  std::string indexes(32, '\0');
  for (std::size_t i = 0; i < 32; ++i) indexes[i] = static_cast<char>(i % 3 == 0 ? 0x80 | i : i);
  std::uint8_t found[32];
  Avx2LookUp(indexes.data(), table, found);
  for (std::size_t i = 0; i < 32; ++i) {
    EXPECT_EQ(found[i], i % 3 == 0 ? 0 : table[i % 16]) << i;
  }
}
#endif  // AREASEARCH_X86_64

}  // namespace
}  // namespace areasearch
