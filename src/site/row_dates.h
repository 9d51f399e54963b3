#ifndef AREASEARCH_SITE_ROW_DATES_H_
#define AREASEARCH_SITE_ROW_DATES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace areasearch {

// The order in which an area's listing writes the day, the month and the year.
enum class DateOrder { kYmd, kMdy, kDmy };  // "ymd" (the default), "mdy", "dmy"

// A day as the number of days since 1970-01-01 (negative before it).
using Day = std::int32_t;

std::optional<DateOrder> DateOrderNamed(std::string_view name);
std::string_view DateOrderName(DateOrder order);

// The day of a calendar date; nothing when it does not exist (February 30, month 13) or
// the year is outside 1 to 9999.
std::optional<Day> DayOf(int year, int month, int day);

// The day `seconds` after 1970-01-01T00:00:00Z falls on.
Day DayOfUnixTime(std::int64_t seconds);

// The day as "YYYY-MM-DD".
std::string DayText(Day day);

// The day a date cell (as shown and trimmed) names; nothing where it names none. Two forms:
// - three runs of digits separated by the same one of "-", "/" or "." in `order`
//   ("1997-03-14"; mdy "03-14-97", "3/14/1997"; dmy "14.03.1997");
// - a day, an English month name or its first three letters (any letter case), and a year,
//   the day before or after the month and the year last, separated by blanks, with an
//   optional "," after the second part ("14 Mar 1997", "March 14, 1997").
// A day or month has 1 or 2 digits, a year 2 or 4; a two-digit year is 19YY from 80 up,
// else 20YY.
std::optional<Day> ReadDay(std::string_view cell, DateOrder order);

// A size cell (as shown and trimmed) read as a count of bytes: digits, optionally "." and
// more digits, then optionally one blank and K, KB, M, MB, G or GB (1,024-based, any
// letter case); nothing for any other cell. Counts beyond 2^64 - 1 are held at it.
std::optional<std::uint64_t> ReadByteSize(std::string_view cell);

}  // namespace areasearch

#endif  // AREASEARCH_SITE_ROW_DATES_H_
