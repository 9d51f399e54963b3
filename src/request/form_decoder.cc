/*
 * Splits a URL-encoded form line into five values by position. A cursor walks the line left to
 * right, skipping each name up to its "=" and taking each value up to the next "&". The fifth
 * value has no closing "&", so it takes everything that remains, later fields included. Only the
 * two path values go through DecodeEscapes; the others keep their escapes as sent.
 */
#include "request/form_decoder.h"

#include <algorithm>

namespace areasearch {
namespace {

// The rest of the line, consumed from the left as the fields are taken.
class FieldCursor {
 public:
  explicit FieldCursor(std::string_view rest) : rest_(rest) {}

  // Skips everything up to and including the next `delimiter`.
  bool SkipPast(char delimiter) {
    std::size_t at = rest_.find(delimiter);
    if (at == std::string_view::npos) return false;
    rest_.remove_prefix(at + 1);
    return true;
  }
  // Takes everything before the next `delimiter`, and the delimiter.
  bool TakeUntil(char delimiter, std::string& value) {
    std::size_t at = rest_.find(delimiter);
    if (at == std::string_view::npos) return false;
    // The name is never checked. In "t=a&b&a=Games", the next SkipPast skips "b&a=", so the stray
    // "b" is lost.
    value.assign(rest_.substr(0, at));
    rest_.remove_prefix(at + 1);
    return true;
  }
  std::string_view rest() const { return rest_; }

 private:
  std::string_view rest_;
};

}  // namespace

bool DecodeForm(std::string line, FormValues& values) {
  // Applied to the copy taken by value, so the caller's line keeps its "+" characters.
  std::replace(line.begin(), line.end(), '+', ' ');
  FieldCursor cursor(line);
  if (!cursor.SkipPast('=') || !cursor.TakeUntil('&', values.SearchTarget)) return false;
  if (!cursor.SkipPast('=') || !cursor.TakeUntil('&', values.AreaTitle)) return false;
  if (!cursor.SkipPast('=') || !cursor.TakeUntil('&', values.ListingPath)) return false;
  if (!cursor.SkipPast('=') || !cursor.TakeUntil('&', values.BaseHref)) return false;
  values.BaseHref = DecodeEscapes(values.BaseHref, '/');
  if (!cursor.SkipPast('=')) return false;
  values.RootDir = DecodeEscapes(cursor.rest(), '\\');
  // Done only after the whole line has decoded. A failing line leaves "<" in the target.
  std::replace(values.SearchTarget.begin(), values.SearchTarget.end(), '<', ' ');
  return true;
}

std::string_view FieldAfterFifth(std::string_view directory) {
  for (std::size_t at = directory.find('&'); at != std::string_view::npos;
       at = directory.find('&', at + 1)) {
    std::string_view field = directory.substr(at + 1);
    field = field.substr(0, field.find('&'));
    const std::size_t equals = field.find('=');
    // equals > 0 rejects a field with no name. For "a&b&go=Search", "b" has no "=", so the loop
    // moves on and returns "go=Search".
    if (equals != std::string_view::npos && equals > 0) return field;
  }
  return std::string_view();
}

std::string DecodeEscapes(std::string_view source, char slash) {
  std::string result;
  result.reserve(source.size());
  std::size_t n = 0;
  while (n < source.size()) {
    char c = source[n];
    if (c == '%') {
      std::string_view escape = source.substr(n, 3);
      if (escape == "%3A") {
        result += ':';
      } else if (escape == "%2F") {
        result += slash;
      }
      // Any other "%" drops itself and up to two bytes after it. min stops at the end, so "a%2"
      // gives "a".
      n = std::min(n + 3, source.size());
    } else {
      result += c;
      ++n;
    }
  }
  return result;
}

}  // namespace areasearch
