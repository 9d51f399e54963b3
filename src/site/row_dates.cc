/*
 * Reads the date and size cells of a listing's rows and converts between calendar dates and day
 * counts from 1970-01-01. ReadDay tries the numeric three-run form when the cell starts with a
 * digit and falls back to the named-month form. Both forms hand a year, month and day to DayOf,
 * which rejects dates that do not exist and counts days with a March-based civil calendar. DayText
 * inverts that count, and DayOfUnixTime floors seconds to whole days. ReadByteSize reads a decimal
 * count, an optional fraction and a 1,024-based unit, holding overflow at the largest uint64.
 */
#include "site/row_dates.h"

#include <array>
#include <limits>

#include "webtext/ascii.h"

namespace areasearch {
namespace {

// Callers pass only runs of ASCII digits. The digits are read most significant first, and an empty
// run gives 0.
int NumberOf(std::string_view digits) {
  int n = 0;
  for (char c : digits) n = n * 10 + (c - '0');
  return n;
}

// A year of 2 or 4 digits; 0 for any other run.
int YearOf(std::string_view digits) {
  if (digits.size() == 4) return NumberOf(digits);
  // A run of 1, 3 or more digits gives 0, which DayOf rejects as a year below 1. So "997-03-14"
  // names no day.
  if (digits.size() != 2) return 0;
  const int yy = NumberOf(digits);
  // Two-digit years pivot at 80: "79" gives 2079 and "80" gives 1980.
  return yy >= 80 ? 1900 + yy : 2000 + yy;
}

// A day or a month of 1 or 2 digits; 0 for any other run.
int SmallNumberOf(std::string_view digits) {
  // The 0 for a run of 3 or more digits makes DayOf reject it, since day and month must be at
  // least 1.
  return digits.size() == 1 || digits.size() == 2 ? NumberOf(digits) : 0;
}

// Lower case, because each word's letters are lowered before they are compared; the index plus 1
// is the month number.
constexpr std::array<std::string_view, 12> kMonths = {
    "january", "february", "march",     "april",   "may",      "june",
    "july",    "august",   "september", "october", "november", "december"};

// 1 to 12 for an English month name or its first three letters, any letter case; else 0.
int MonthNamed(std::string_view word) {
  if (word.size() < 3) return 0;
  for (std::size_t m = 0; m < kMonths.size(); ++m) {
    const std::string_view name = kMonths[m];
    // A three-letter word is compared as a prefix of every name; any other length must equal a
    // full name. So "Marc" matches nothing.
    if (word.size() != 3 && word.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < word.size() && same; ++i)
      same = webtext::LowerAscii(word[i]) == name[i];
    if (same) return static_cast<int>(m) + 1;
  }
  return 0;
}

// The cell must be exactly three non-empty digit runs joined by one repeated separator. For
// example, mdy "03-14-97" gives the runs "03", "14", "97" and DayOf(1997, 3, 14).
std::optional<Day> NumericDay(std::string_view cell, DateOrder order) {
  std::array<std::string_view, 3> runs;
  std::size_t at = 0;
  char separator = 0;
  for (std::size_t r = 0; r < 3; ++r) {
    const std::size_t begin = at;
    while (at < cell.size() && webtext::IsAsciiDigit(cell[at])) ++at;
    // An empty run fails, as in "1997-03-" or "1997--14".
    if (at == begin) return std::nullopt;
    runs[r] = cell.substr(begin, at - begin);
    if (r == 2) break;
    if (at == cell.size()) return std::nullopt;
    const char c = cell[at];
    if (c != '-' && c != '/' && c != '.') return std::nullopt;
    // Every separator must equal the first, so "1997-03/14" fails.
    if (separator != 0 && c != separator) return std::nullopt;
    separator = c;
    ++at;
  }
  // Anything after the third run fails, such as " 12:00".
  if (at != cell.size()) return std::nullopt;
  switch (order) {
    case DateOrder::kYmd:
      return DayOf(YearOf(runs[0]), SmallNumberOf(runs[1]), SmallNumberOf(runs[2]));
    case DateOrder::kMdy:
      return DayOf(YearOf(runs[2]), SmallNumberOf(runs[0]), SmallNumberOf(runs[1]));
    case DateOrder::kDmy:
      // Day-month-year is taken by the return below the switch: day first, year last.
      break;
  }
  return DayOf(YearOf(runs[2]), SmallNumberOf(runs[1]), SmallNumberOf(runs[0]));
}

bool AllDigits(std::string_view word) {
  for (char c : word) {
    if (!webtext::IsAsciiDigit(c)) return false;
  }
  // An empty word is not all digits.
  return !word.empty();
}

std::optional<Day> NamedMonthDay(std::string_view cell) {
  // Three words separated by runs of blanks; a "," may end the second.
  std::array<std::string_view, 3> words;
  std::size_t count = 0;
  std::size_t at = 0;
  while (at < cell.size()) {
    if (cell[at] == ' ') {
      ++at;
      continue;
    }
    const std::size_t begin = at;
    while (at < cell.size() && cell[at] != ' ') ++at;
    // A fourth word fails at once, so "Mar 14 1997 x" names no day.
    if (count == words.size()) return std::nullopt;
    words[count++] = cell.substr(begin, at - begin);
  }
  if (count != 3) return std::nullopt;
  // Only the second word may shed a comma. In "14, Mar 1997" the comma stays on "14," and the
  // first word fails as a day.
  if (words[1].ends_with(',')) words[1].remove_suffix(1);
  if (!AllDigits(words[2])) return std::nullopt;
  int month = MonthNamed(words[0]);
  std::string_view day = words[1];
  // With no month name first ("14 Mar 1997"), the day must come first and the month second.
  if (month == 0) {
    month = MonthNamed(words[1]);
    day = words[0];
  }
  // "1997 Mar 14" passes the year check but takes "1997" as the day. SmallNumberOf gives 0 for it,
  // so DayOf rejects it.
  if (month == 0 || !AllDigits(day)) return std::nullopt;
  return DayOf(YearOf(words[2]), month, SmallNumberOf(day));
}

}  // namespace

std::optional<DateOrder> DateOrderNamed(std::string_view name) {
  // Names are matched exactly and in lower case; "DMY" and "" give nothing.
  if (name == "ymd") return DateOrder::kYmd;
  if (name == "mdy") return DateOrder::kMdy;
  if (name == "dmy") return DateOrder::kDmy;
  return std::nullopt;
}

std::string_view DateOrderName(DateOrder order) {
  switch (order) {
    case DateOrder::kMdy:
      return "mdy";
    case DateOrder::kDmy:
      return "dmy";
    case DateOrder::kYmd:
      break;
  }
  return "ymd";
}

std::optional<Day> DayOf(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return std::nullopt;
  static constexpr int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Gregorian rule: 1900 is not a leap year, 2000 is.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int length = month == 2 && leap ? 29 : kLengths[month - 1];
  if (day > length) return std::nullopt;
  // Days from civil (the proleptic Gregorian calendar), with March as the first month.
  const int y = month <= 2 ? year - 1 : year;
  // y is at least 0 here because year is at least 1, so this division floors. Each era is 400
  // years.
  const int era = y / 400;
  const int year_of_era = y - era * 400;
  // Days since March 1 of the shifted year. (153 * n + 2) / 5 sums the month lengths from March:
  // March gives 0, April gives 31.
  const int day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // An era holds 146097 days. For 1970-01-01 the sum before the subtraction is exactly 719468, so
  // that day is 0.
  return era * 146097 + day_of_era - 719468;
}

Day DayOfUnixTime(std::int64_t seconds) {
  std::int64_t days = seconds / 86400;
  // Division truncates toward zero. For -1 second, days is 0 and the remainder is -1, so it steps
  // down to -1.
  if (seconds % 86400 < 0) --days;
  return static_cast<Day>(days);
}

std::string DayText(Day day) {
  // Civil from days.
  const std::int64_t z = static_cast<std::int64_t>(day) + 719468;
  // The shift by 146096 makes the division floor for days before the era at 0000-03-01.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t day_of_era = z - era * 146097;
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t mp = (5 * day_of_year + 2) / 153;
  const std::int64_t d = day_of_year - (153 * mp + 2) / 5 + 1;
  // mp counts months from March; 10 and 11 become January and February.
  const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the year after their shifted year.
  const std::int64_t y = year_of_era + era * 400 + (m <= 2 ? 1 : 0);
  std::string out(10, '0');
  // Writes the low `width` digits of value, right-aligned, ending before `end`. Year 1 becomes
  // "0001".
  const auto put = [&](std::size_t end, std::int64_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) {
      out[end - 1 - i] = static_cast<char>('0' + value % 10);
      value /= 10;
    }
  };
  put(4, y, 4);
  out[4] = '-';
  put(7, m, 2);
  out[7] = '-';
  put(10, d, 2);
  return out;
}

std::optional<Day> ReadDay(std::string_view cell, DateOrder order) {
  if (cell.empty()) return std::nullopt;
  // "14 Mar 1997" starts with a digit but fails as numeric at the blank. It then falls through to
  // the named form.
  if (webtext::IsAsciiDigit(cell[0])) {
    if (std::optional<Day> day = NumericDay(cell, order)) return day;
  }
  return NamedMonthDay(cell);
}

std::optional<std::uint64_t> ReadByteSize(std::string_view cell) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::size_t at = 0;
  // The whole part and the fraction, held as whole * 10^fraction_digits + fraction.
  std::uint64_t whole = 0;
  bool saturated = false;
  while (at < cell.size() && webtext::IsAsciiDigit(cell[at])) {
    const auto digit = static_cast<std::uint64_t>(cell[at] - '0');
    // Checked before multiplying so `whole` never wraps. Later digits are still consumed, so the
    // suffix is parsed and the result is held at kMax.
    if (whole > (kMax - digit) / 10) {
      saturated = true;
    } else {
      whole = whole * 10 + digit;
    }
    ++at;
  }
  // No leading digit, as in ".5K" or "big", names no size.
  if (at == 0) return std::nullopt;
  std::uint64_t fraction = 0;
  std::uint64_t scale = 1;
  if (at < cell.size() && cell[at] == '.') {
    const std::size_t begin = ++at;
    while (at < cell.size() && webtext::IsAsciiDigit(cell[at])) {
      // Digits past the 9th change the count by less than a byte.
      if (scale < 1000000000ull) {
        fraction = fraction * 10 + static_cast<std::uint64_t>(cell[at] - '0');
        scale *= 10;
      }
      ++at;
    }
    // A "." with no digits after it, as in "1.", fails.
    if (at == begin) return std::nullopt;
  }
  std::uint64_t unit = 1;
  if (at < cell.size()) {
    // Only one blank is skipped. In "1  K" the suffix starts with a blank and is rejected.
    if (cell[at] == ' ') ++at;
    std::string_view suffix = cell.substr(at);
    if (suffix.empty()) return std::nullopt;
    const char letter = webtext::LowerAscii(suffix[0]);
    // The second letter must be "b"; a longer suffix such as "KiB" fails below.
    if (suffix.size() == 2 && webtext::LowerAscii(suffix[1]) != 'b') return std::nullopt;
    if (suffix.size() > 2) return std::nullopt;
    if (letter == 'k') {
      unit = 1ull << 10;
    } else if (letter == 'm') {
      unit = 1ull << 20;
    } else if (letter == 'g') {
      unit = 1ull << 30;
    } else {
      return std::nullopt;
    }
  }
  if (saturated || whole > kMax / unit) return kMax;
  // The fraction's part of the unit, rounded down; fraction * unit stays below 2^60.
  const std::uint64_t part = fraction * unit / scale;
  const std::uint64_t count = whole * unit;
  return count > kMax - part ? kMax : count + part;
}

}  // namespace areasearch
