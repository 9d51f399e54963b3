/*
 * Builds the validators a cache compares for a search answer and decides whether a request may be
 * answered 304. MakeValidators folds each file stamp, the query string and, when given, the day
 * into a 64-bit FNV-1a hash that becomes a weak entity tag, and keeps the newest modification time
 * for Last-Modified. NotModified compares If-None-Match against that tag, and only when that
 * header is empty compares If-Modified-Since against the time. HttpDate and ReadHttpDate write and
 * read one fixed-width date form and share the weekday and month tables.
 */
#include "site/conditional_answer.h"

#include <array>

#include "site/row_dates.h"

namespace areasearch::site {
namespace {

// Day 0 is a Thursday, so day mod 7 indexes this table: day 1 gives kWeekdays[1], Fri.
constexpr std::array<std::string_view, 7> kWeekdays = {"Thu", "Fri", "Sat", "Sun",
                                                       "Mon", "Tue", "Wed"};  // from 1970-01-01
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// FNV-1a, 64 bits: the tag only has to change when what it is made of changes.
class TagHash {
 public:
  void Add(std::string_view bytes) {
    for (const char c : bytes) {
      hash_ ^= static_cast<unsigned char>(c);
      hash_ *= 0x100000001b3ull;
    }
    hash_ ^= 0xFF;  // ends the part, so that parts cannot run into each other
    hash_ *= 0x100000001b3ull;
  }
  void Add(std::int64_t number) { Add(std::to_string(number)); }
  std::string Hex() const {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(16, '0');
    // Nibble i goes to position 15 - i, so the most significant digit comes first and the text is
    // always 16 digits.
    for (std::size_t i = 0; i < 16; ++i) out[15 - i] = kHex[(hash_ >> (4 * i)) & 15];
    return out;
  }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The opaque part of an entity tag: without W/ and the quotes' content as it is.
std::string_view Opaque(std::string_view tag) {
  // Only the weak prefix goes and the quotes stay, so "abc" and W/"abc" compare equal but a bare
  // abc does not.
  if (tag.starts_with("W/")) tag.remove_prefix(2);
  return tag;
}

}  // namespace

Validators MakeValidators(const std::vector<std::optional<Platform::FileStamp>>& stamps,
                          std::string_view query_string, std::int64_t day) {
  Validators validators;
  TagHash hash;
  for (const auto& stamp : stamps) {
    // A missing stamp still adds a part, so a file vanishing or appearing moves the tag. It leaves
    // the time alone, and with no stamp at all Last-Modified is the 1970-01-01 midnight of zero
    // seconds.
    if (!stamp) {
      hash.Add("none");
      continue;
    }
    if (stamp->modified_seconds > validators.modified_seconds) {
      validators.modified_seconds = stamp->modified_seconds;
    }
    hash.Add(stamp->modified_seconds);
    hash.Add(static_cast<std::int64_t>(stamp->modified_nanoseconds));
    hash.Add(std::to_string(stamp->size));
  }
  hash.Add(query_string);
  // The day is hashed only when it counts, so an answer that does not change with the day keeps
  // one tag across days.
  if (day >= 0) hash.Add(day);
  validators.etag = "W/\"" + hash.Hex() + "\"";
  validators.last_modified = HttpDate(validators.modified_seconds);
  return validators;
}

bool NotModified(const Validators& validators, std::string_view if_none_match,
                 std::string_view if_modified_since, bool by_time) {
  if (!Trim(if_none_match).empty()) {
    std::size_t start = 0;
    // The <= lets the part after a trailing comma be read. Like an empty part between commas, it
    // trims to empty and is skipped.
    while (start <= if_none_match.size()) {
      std::size_t comma = if_none_match.find(',', start);
      if (comma == std::string_view::npos) comma = if_none_match.size();
      const std::string_view tag = Trim(if_none_match.substr(start, comma - start));
      if (tag == "*" || (!tag.empty() && Opaque(tag) == Opaque(validators.etag))) return true;
      start = comma + 1;
    }
    return false;  // If-Modified-Since counts only without If-None-Match
  }
  if (!by_time) return false;
  const std::optional<std::int64_t> since = ReadHttpDate(Trim(if_modified_since));
  // Equal counts as not modified: with a newest stamp of 2000 seconds, an If-Modified-Since of
  // 2000 gives true and one of 1999 gives false.
  return since && validators.modified_seconds <= *since;
}

std::string HttpDate(std::int64_t seconds) {
  const Day day = DayOfUnixTime(seconds);
  // Example: 784111777 seconds is day 9075 and 31777 seconds into it, which is 08:49:37. Since
  // 9075 mod 7 is 3, the weekday is Sun.
  const std::int64_t in_day = seconds - static_cast<std::int64_t>(day) * 86400;
  const std::string ymd = DayText(day);
  // DayText gives YYYY-MM-DD, so the month is read from bytes 5 and 6, and the day of month is
  // copied from bytes 8 and 9.
  const int month = (ymd[5] - '0') * 10 + (ymd[6] - '0');
  const auto two = [](std::int64_t n) {
    return std::string{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
  };
  const std::size_t weekday = static_cast<std::size_t>(((day % 7) + 7) % 7);
  return std::string(kWeekdays[weekday]) + ", " + ymd.substr(8, 2) + " " +
         std::string(kMonths[static_cast<std::size_t>(month - 1)]) + " " + ymd.substr(0, 4) + " " +
         two(in_day / 3600) + ":" + two(in_day / 60 % 60) + ":" + two(in_day % 60) + " GMT";
}

std::optional<std::int64_t> ReadHttpDate(std::string_view text) {
  // "Sun, 06 Nov 1994 08:49:37 GMT"
  if (text.size() != 29 || text.substr(3, 2) != ", " || text.substr(25) != " GMT") {
    return std::nullopt;
  }
  const auto number = [&](std::size_t at, std::size_t n) -> int {
    int value = 0;
    for (std::size_t i = at; i < at + n; ++i) {
      if (text[i] < '0' || text[i] > '9') return -1;
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  int month = 0;
  for (std::size_t m = 0; m < kMonths.size(); ++m) {
    if (text.substr(8, 3) == kMonths[m]) month = static_cast<int>(m) + 1;
  }
  const int hour = number(17, 2), minute = number(20, 2), second = number(23, 2);
  if (text[7] != ' ' || text[11] != ' ' || text[16] != ' ' || text[19] != ':' || text[22] != ':' ||
      hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 60) {
    return std::nullopt;
  }
  const std::optional<Day> day = DayOf(number(12, 4), month, number(5, 2));
  if (!day) return std::nullopt;
  return static_cast<std::int64_t>(*day) * 86400 + hour * 3600 + minute * 60 + second;
}

}  // namespace areasearch::site
