#ifndef AREASEARCH_TEXT_TEXT_H_
#define AREASEARCH_TEXT_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Operations on texts: byte strings of any length and any byte values, with
// 1-based positions and no character set. None of them fails.
namespace areasearch {

// The 1-based position of the leftmost occurrence of `pattern` in `text`;
// 0 when the pattern is empty, longer than the text, or absent.
std::size_t TextFind(std::string_view pattern, std::string_view text);

// Up to `count` bytes from 1-based `start`; a start below 1 counts as 1.
std::string TextSlice(std::string_view text, std::ptrdiff_t start, std::ptrdiff_t count);

// Removes up to `count` bytes from 1-based `start`, in place. Unlike
// TextSlice, a start below 1 leaves the text unchanged.
void TextCut(std::string& text, std::ptrdiff_t start, std::ptrdiff_t count);

// A to Z become a to z; every other byte, 128 to 255 included, stays.
std::string TextLower(std::string_view text);
inline char LowerByte(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Without the leading and trailing bytes 0 to 32.
std::string_view TextTrim(std::string_view text);

std::string IntText(std::int32_t n);
// IntText without the heap: the digits are written into `room`.
std::string_view IntText(std::int32_t n, char (&room)[11]);

// For use inside an HTML page: & < > and the double quote become entities.
std::string MarkupText(std::string_view text);

}  // namespace areasearch

#endif  // AREASEARCH_TEXT_TEXT_H_
