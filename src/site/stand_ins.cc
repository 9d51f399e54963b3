/*
 * Text handling behind a site search. ParseSiteFile reads a settings file, a site section and then
 * [area ...] sections, into Site, and DecodeQuery turns a form query string into SiteQuery with
 * its folded terms. Fold lower-cases, strips accents and squashes blanks, recording for each
 * output byte the input byte range it came from. The row functions turn raw listing lines, UTF-8
 * or windows-1252 with tags and references, into plain names, cells and description lines. Matches
 * and MayMatchRaw test terms against rows, MarkRanges maps matches back to source bytes through
 * Fold's ranges, and ResolveLink joins links to a base.
 */
#include "site/stand_ins.h"

#include <algorithm>
#include <array>

namespace areasearch::site {
namespace {

// ---- UTF-8 ----

// The code point at `at`, and how many bytes it takes; 0 bytes when the
// bytes there are not valid UTF-8.
std::pair<char32_t, std::size_t> DecodeAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char b0 = byte(at);
  // The caller must give at < text.size(): the lead byte is read without a check.
  if (b0 < 0x80) return {b0, 1};
  std::size_t length = 0;
  char32_t c = 0;
  char32_t least = 0;
  // 0xC0 and 0xC1 are left out because they could only start a two-byte form of a code point below
  // 0x80, and leads above 0xF4 would pass U+10FFFF.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, c = b0 & 0x1F, least = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, c = b0 & 0x0F, least = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, c = b0 & 0x07, least = 0x10000;
  } else {
    return {0, 0};
  }
  // A sequence cut short by the end of the text is invalid, so nothing is read past the end.
  if (at + length > text.size()) return {0, 0};
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return {0, 0};
    c = (c << 6) | (byte(at + i) & 0x3F);
  }
  // least rejects forms longer than needed: E0 80 80 builds 0, below 0x800, so it is invalid.
  // UTF-16 surrogates are refused as well.
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {0, 0};
  return {c, length};
}

// An empty text counts as UTF-8; one bad sequence anywhere makes the whole text fail.
bool IsUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = DecodeAt(text, at).second;
    if (length == 0) return false;
    at += length;
  }
  return true;
}

// c must be at most U+10FFFF; callers pass decoded code points or table values. Example: 0x800
// needs three bytes, E0 A0 80.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// windows-1252's bytes 128 to 159; the five it leaves undefined stand for
// themselves, as browsers read them.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Bytes outside 0x80–0x9F keep their value as the code point, as in Latin-1; those inside are
// looked up at b - 0x80.
char32_t Windows1252(unsigned char b) {
  if (b >= 0x80 && b < 0xA0) return kWindows1252High[b - 0x80];
  return b;
}

std::string Windows1252ToUtf8(std::string_view bytes) {
  std::string out;
  // A first guess at room: a byte of 0x80–0x9F may take three bytes, any other high byte two.
  out.reserve(bytes.size() * 2);
  for (char c : bytes) AppendUtf8(out, Windows1252(static_cast<unsigned char>(c)));
  return out;
}

bool IsAsciiBlank(char c) { return c == ' ' || c == '\t'; }

// Only spaces and tabs are trimmed; other control bytes stay.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsAsciiBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsAsciiBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsWhiteSpace(char32_t c) {
  return (c >= 9 && c <= 13) || c == ' ' || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// ---- the site file ----

bool IsIdByte(char c) {
  // Only lower-case ASCII letters, digits, '_' and '-' are allowed, so an area ID such as "Games"
  // is refused.
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

bool ValidAddress(std::string_view value) {
  std::string_view rest;
  if (value.starts_with("http://")) {
    rest = value.substr(7);
  } else if (value.starts_with("https://")) {
    rest = value.substr(8);
  } else {
    return false;
  }
  const std::size_t colon = rest.find(':');
  std::string_view host = rest.substr(0, colon);
  if (host.empty()) return false;
  for (char c : host) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '-';
    if (!ok) return false;
  }
  if (colon != std::string_view::npos) {
    std::string_view port = rest.substr(colon + 1);
    if (port.empty() || port.size() > 5) return false;
    for (char c : port) {
      if (c < '0' || c > '9') return false;
    }
  }
  return true;
}

// Every byte must be printable ASCII other than space. A rooted path of two bytes or more such as
// "/files" passes but "//h" does not; otherwise the value must be an http or https URL with at
// least one byte after the scheme.
bool ValidUrl(std::string_view value) {
  for (char c : value) {
    if (static_cast<unsigned char>(c) <= 32 || static_cast<unsigned char>(c) >= 127) return false;
  }
  if (value.size() >= 2 && value[0] == '/' && value[1] != '/') return true;
  return (value.starts_with("http://") && value.size() > 7) ||
         (value.starts_with("https://") && value.size() > 8);
}

// A byte count with an optional K, M or G suffix in powers of 1024: "2M" gives 2 × 2^20 = 2097152.
// It allows up to 12 digits with no sign or blank, and zero is refused. A lower-case suffix is
// read as a digit and fails.
std::optional<std::uint64_t> ParseBytes(std::string_view value) {
  std::uint64_t scale = 1;
  if (!value.empty()) {
    switch (value.back()) {
      case 'K':
        scale = std::uint64_t{1} << 10;
        break;
      case 'M':
        scale = std::uint64_t{1} << 20;
        break;
      case 'G':
        scale = std::uint64_t{1} << 30;
        break;
      default:
        break;
    }
    if (scale != 1) value.remove_suffix(1);
  }
  if (value.empty() || value.size() > 12) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (n == 0) return std::nullopt;
  return n * scale;
}

// Names compare without ASCII case, and "ISO-8859-1" is taken as windows-1252 as well.
std::optional<Charset> ParseCharset(std::string_view value) {
  std::string lower;
  for (char c : value) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  if (lower == "windows-1252" || lower == "iso-8859-1") return Charset::kWindows1252;
  if (lower == "cp437") return Charset::kCp437;
  if (lower == "cp850") return Charset::kCp850;
  if (lower == "cp866") return Charset::kCp866;
  return std::nullopt;
}

// Counts bytes that are not UTF-8 continuation bytes (10xxxxxx), which for valid UTF-8 is the
// number of characters.
std::size_t CharacterCount(std::string_view utf8) {
  std::size_t count = 0;
  for (char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

// One section's settings as read so far.
struct Section {
  bool site = true;
  std::size_t line = 0;
  std::vector<std::string> given;
  bool Has(std::string_view name) const {
    return std::find(given.begin(), given.end(), name) != given.end();
  }
};

std::optional<SiteFileError> EndSection(const Section& section) {
  const std::vector<std::string_view> required =
      section.site ? std::vector<std::string_view>{"title"}
                   : std::vector<std::string_view>{"title", "listing", "url"};
  for (std::string_view name : required) {
    if (!section.Has(name)) {
      return SiteFileError{section.line, "missing setting " + std::string(name)};
    }
  }
  return std::nullopt;
}

}  // namespace

// Reads the file line by line and stops at the first error, returned with its line number. site is
// reset first, so on error it holds what was read before the failing line.
std::optional<SiteFileError> ParseSiteFile(std::string_view bytes, Site& site) {
  site = Site();
  // A leading UTF-8 byte order mark is skipped so it does not join the first line.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  Section section;
  section.line = 1;
  std::size_t number = 0;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(at, end - at);
    at = end;
    // CR, LF and CR LF each end one line: for "a\r\nb" the line is "a", and at moves from 1 past
    // both bytes to 3.
    if (at < bytes.size() && bytes[at] == '\r') ++at;
    if (end < bytes.size() && bytes[end] == '\r' && at < bytes.size() && bytes[at] == '\n') ++at;
    if (end < bytes.size() && bytes[end] == '\n') ++at;
    ++number;
    // The raw line is checked before trimming, so a bad byte in a comment line fails too.
    if (!IsUtf8(line)) return SiteFileError{number, "line is not UTF-8"};
    line = Trim(line);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      if (!line.starts_with("[area ") || line.back() != ']') {
        return SiteFileError{number, "unknown section " + std::string(line)};
      }
      // Strips "[area " (6 bytes) and "]": "[area x]" of 8 bytes gives substr(6, 1) = "x", then
      // the blanks around the ID go.
      const std::string_view id = Trim(line.substr(6, line.size() - 7));
      if (id.empty() || id.size() > 32 || !std::all_of(id.begin(), id.end(), IsIdByte)) {
        return SiteFileError{number, "bad area ID \"" + std::string(id) + "\""};
      }
      if (id == "all") return SiteFileError{number, "area ID \"all\" is reserved"};
      for (const Area& area : site.areas) {
        if (area.id == id) return SiteFileError{number, "area " + std::string(id) + " given twice"};
      }
      // The section before this header is checked for required settings only once the new header
      // is itself valid, so ID errors are reported first.
      if (auto error = EndSection(section)) return error;
      if (site.areas.size() == 1000) return SiteFileError{number, "more than 1000 areas"};
      // A new section starts with no settings given, at the header's line.
      section = Section{false, number, {}};
      Area area;
      area.id.assign(id);
      area.line = number;
      site.areas.push_back(std::move(area));
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      return SiteFileError{number, "not a setting: " + std::string(line)};
    }
    // A setting is name = value with blanks trimmed on both sides; the value may be empty and may
    // hold further '=' bytes.
    const std::string name(Trim(line.substr(0, equals)));
    const std::string_view value = Trim(line.substr(equals + 1));
    static const std::vector<std::string_view> kSiteNames = {"title", "short_title", "address",
                                                             "max_bytes"};
    static const std::vector<std::string_view> kAreaNames = {"title", "listing", "url", "charset"};
    const auto& names = section.site ? kSiteNames : kAreaNames;
    if (std::find(names.begin(), names.end(), name) == names.end()) {
      return SiteFileError{number, "unknown setting " + name};
    }
    // Checked after the name is known, so a repeated unknown name reports an unknown setting.
    if (section.Has(name)) return SiteFileError{number, "setting " + name + " given twice"};
    section.given.push_back(name);
    auto bad = [&] { return SiteFileError{number, "bad value of " + name}; };
    if (section.site) {
      if (name == "title") {
        if (value.empty()) return bad();
        site.title.assign(value);
      } else if (name == "short_title") {
        const std::size_t count = CharacterCount(value);
        // short_title is counted in characters, not bytes: 1 to 16.
        if (count < 1 || count > 16) return bad();
        site.short_title.assign(value);
      } else if (name == "address") {
        std::string_view address = value;
        if (address.ends_with('/')) address.remove_suffix(1);
        if (!ValidAddress(address)) return bad();
        site.address.assign(address);
      } else {
        const auto max_bytes = ParseBytes(value);
        if (!max_bytes) return bad();
        site.max_bytes = *max_bytes;
      }
    } else {
      // The setting belongs to the area whose header opened this section, the last one pushed.
      Area& area = site.areas.back();
      if (name == "title") {
        if (value.empty()) return bad();
        area.title.assign(value);
      } else if (name == "listing") {
        if (value.empty()) return bad();
        area.listing.assign(value);
      } else if (name == "url") {
        if (!ValidUrl(value)) return bad();
        area.url.assign(value);
      } else {
        const auto charset = ParseCharset(value);
        if (!charset) return bad();
        area.charset = *charset;
      }
    }
  }
  // The last section is checked at the end of input, as each later header checks the one before
  // it.
  if (auto error = EndSection(section)) return error;
  // number is the count of lines read, so this error points at the last line.
  if (site.areas.empty()) return SiteFileError{number, "no area"};
  return std::nullopt;
}

// short_title wins when set, and a title of at most 16 characters is used whole. A longer one is
// cut to 16 characters and then back to its last space. Example: "Old Software Archive" gives "Old
// Software Arc"; the next character 'h' is not a space, so it becomes "Old Software".
std::string ShortName(const Site& site) {
  if (!site.short_title.empty()) return site.short_title;
  if (CharacterCount(site.title) <= 16) return site.title;
  // The first 16 characters, cut at the last blank among them.
  std::size_t at = 0;
  // Each step passes one lead byte and its continuation bytes, so at ends on a character boundary.
  for (std::size_t count = 0; at < site.title.size() && count < 16; ++count) {
    ++at;
    while (at < site.title.size() && (static_cast<unsigned char>(site.title[at]) & 0xC0) == 0x80)
      ++at;
  }
  std::string_view head = std::string_view(site.title).substr(0, at);
  // When the 17th character is a space, the first 16 end a word and are kept whole.
  if (at < site.title.size() && site.title[at] != ' ') {
    const std::size_t blank = head.rfind(' ');
    // A space at index 0 is not used as a cut, since it would leave nothing.
    if (blank != std::string_view::npos && blank > 0) head = head.substr(0, blank);
  }
  return std::string(Trim(head));
}

// ---- the query ----

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// '+' becomes a space and %XX its byte; a '%' without two hex digits after it stays as it is. The
// result need not be UTF-8.
std::string DecodeFormPart(std::string_view part) {
  std::string out;
  out.reserve(part.size());
  for (std::size_t i = 0; i < part.size(); ++i) {
    const char c = part[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < part.size() && HexValue(part[i + 1]) >= 0 &&
               HexValue(part[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(part[i + 1]) * 16 + HexValue(part[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// The query split into terms after folding: words at blanks, a '"' at the
// start of a word opening a phrase up to the next '"'.
std::vector<Term> SplitTerms(std::string_view q) {
  // Folding first makes each run of blanks one ' ' and turns the quote characters FoldedLetter
  // maps into a plain '"', so they open phrases too.
  const Folded folded = Fold(q);
  const std::string& text = folded.text;
  std::vector<Term> terms;
  auto add = [&](std::size_t begin, std::size_t end) {
    if (begin >= end) return;
    Term term;
    term.folded = std::string(Trim(text.substr(begin, end - begin)));
    if (term.folded.empty()) return;
    // The first and last non-blank folded bytes are mapped back through Fold's ranges, so typed
    // holds the query's own bytes with their case and accents.
    const std::size_t first = begin + (text.substr(begin, end - begin).find_first_not_of(' '));
    const std::size_t last = begin + text.substr(begin, end - begin).find_last_not_of(' ');
    term.typed.assign(q.substr(folded.begin[first], folded.end[last] - folded.begin[first]));
    terms.push_back(std::move(term));
  };
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    if (text[at] == '"') {
      const std::size_t close = text.find('"', at + 1);
      // A phrase with no closing '"' runs to the end of the query; an empty one such as "" adds
      // nothing.
      const std::size_t end = close == std::string::npos ? text.size() : close;
      add(at + 1, end);
      at = end == text.size() ? end : end + 1;
      continue;
    }
    // A '"' inside a word does not open a phrase; it stays part of the word.
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    add(at, end);
    at = end;
  }
  return terms;
}

}  // namespace

// Reads '&'-separated name=value parts, with names and values form-decoded. A problem is recorded
// but reading goes on, so a format given after a bad part is still taken. The first problem
// recorded is returned once all parts are read.
QueryProblem DecodeQuery(std::string_view query_string, SiteQuery& query) {
  query = SiteQuery();
  // The format first, so that every other problem is answered in it.
  QueryProblem problem = QueryProblem::kNone;
  auto fail = [&](QueryProblem p) {
    if (problem == QueryProblem::kNone) problem = p;
  };
  // The whole string's length is checked before any part is read.
  if (query_string.size() > kMaxQueryString) return QueryProblem::kTooLong;
  bool seen_q = false, seen_in = false, seen_page = false, seen_format = false;
  std::string raw_q;
  // After a trailing '&', at reaches the size; the empty part there is skipped and the loop ends.
  // An empty string ends the same way.
  for (std::size_t at = 0; at <= query_string.size();) {
    std::size_t end = query_string.find('&', at);
    if (end == std::string_view::npos) end = query_string.size();
    const std::string_view part = query_string.substr(at, end - at);
    at = end + 1;
    // Empty parts, as in "a=1&&b=2", are skipped.
    if (part.empty()) continue;
    const std::size_t equals = part.find('=');
    const std::string name = DecodeFormPart(part.substr(0, equals));
    // A part without '=' has an empty value.
    const std::string_view raw_value =
        equals == std::string_view::npos ? std::string_view() : part.substr(equals + 1);
    auto once = [&](bool& seen) {
      if (seen) fail(QueryProblem::kRepeated);
      seen = true;
    };
    // Names other than q, area, in, page and format are ignored.
    if (name == "q") {
      once(seen_q);
      raw_q = DecodeFormPart(raw_value);
    } else if (name == "area") {
      query.areas.push_back(DecodeFormPart(raw_value));
    } else if (name == "in") {
      once(seen_in);
      const std::string value = DecodeFormPart(raw_value);
      if (value == "all") {
        query.in = Field::kAll;
      } else if (value == "desc") {
        query.in = Field::kDesc;
      } else if (value == "name") {
        query.in = Field::kName;
      } else {
        fail(QueryProblem::kBadValue);
      }
    } else if (name == "page") {
      once(seen_page);
      const std::string value = DecodeFormPart(raw_value);
      // The value must be 1 to 9 digits with no leading zero, so 0 and "01" are refused, and the
      // largest value, 999999999, fits std::uint32_t.
      const bool digits =
          !value.empty() && value.size() <= 9 && value[0] != '0' &&
          std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
      if (digits) {
        query.page = static_cast<std::uint32_t>(std::stoul(value));
      } else {
        fail(QueryProblem::kBadValue);
      }
    } else if (name == "format") {
      // A repeated format records kRepeated but keeps the first value, so the problem is still
      // answered in the first format.
      const bool again = seen_format;
      once(seen_format);
      const std::string value = DecodeFormPart(raw_value);
      if (again) continue;
      if (value == "html") {
        query.format = Format::kHtml;
      } else if (value == "json") {
        query.format = Format::kJson;
      } else if (value == "opensearch") {
        query.format = Format::kOpenSearch;
      } else {
        fail(QueryProblem::kBadValue);
      }
    }
    if (end == query_string.size()) break;
  }
  if (problem != QueryProblem::kNone) return problem;
  // The limit is on q's decoded bytes, before windows-1252 conversion can grow them.
  if (raw_q.size() > kMaxQ) return QueryProblem::kQTooLong;
  // A q that is not valid UTF-8 is read as windows-1252 bytes.
  query.q = IsUtf8(raw_q) ? std::move(raw_q) : Windows1252ToUtf8(raw_q);
  query.terms = SplitTerms(query.q);
  // Terms are counted after splitting, so a quoted phrase counts as one.
  if (query.terms.size() > kMaxTerms) return QueryProblem::kTooManyTerms;
  return QueryProblem::kNone;
}

// ---- folding ----

namespace {

// Latin-1's letters U+00C0 to U+00FF, folded and without their accents.
constexpr std::array<const char*, 64> kLatin1Folded = {
    "a",        "a", "a", "a", "a", "a", "ae", "c",        "e", "e", "e", "e", "i", "i", "i",  "i",
    "\xC3\xB0", "n", "o", "o", "o", "o", "o",  "\xC3\x97", "o", "u", "u", "u", "u", "y", "th", "ss",
    "a",        "a", "a", "a", "a", "a", "ae", "c",        "e", "e", "e", "e", "i", "i", "i",  "i",
    "\xC3\xB0", "n", "o", "o", "o", "o", "o",  "\xC3\xB7", "o", "u", "u", "u", "u", "y", "th", "y"};

// The folded form of one code point, or nullptr when it stays as it is.
const char* FoldedLetter(char32_t c) {
  // Code points U+00C0 to U+00FF index the table at c - 0xC0, and a few others fold by the cases
  // below. nullptr leaves c to be encoded unchanged.
  if (c >= 0xC0 && c <= 0xFF) return kLatin1Folded[c - 0xC0];
  switch (c) {
    case 0x152:
    case 0x153:
      return "oe";
    case 0x141:
    case 0x142:
      return "l";
    case 0x110:
    case 0x111:
      return "d";
    case 0x126:
    case 0x127:
      return "h";
    case 0x2018:
    case 0x2019:
    case 0x2BC:
      return "'";
    case 0x201C:
    case 0x201D:
    case 0x201E:
      return "\"";
    default:
      return nullptr;
  }
}

// Ranges of combining marks; Fold drops such a mark when it follows a letter.
bool IsCombiningMark(char32_t c) {
  return (c >= 0x300 && c <= 0x36F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
         (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
         (c >= 0xFE20 && c <= 0xFE2F);
}

}  // namespace

// Gives the folded text and, for each of its bytes, begin and end: the input byte range it came
// from. A character folding to several bytes repeats its range on each, and a run of white space
// becomes one ' ' whose range covers the whole run.
Folded Fold(std::string_view utf8) {
  Folded folded;
  folded.text.reserve(utf8.size());
  folded.begin.reserve(utf8.size());
  folded.end.reserve(utf8.size());
  bool after_letter = false;
  bool after_blank = false;
  auto put = [&](std::string_view bytes, std::size_t begin, std::size_t end) {
    for (char b : bytes) {
      folded.text += b;
      folded.begin.push_back(static_cast<std::uint32_t>(begin));
      folded.end.push_back(static_cast<std::uint32_t>(end));
    }
  };
  for (std::size_t at = 0; at < utf8.size();) {
    auto [c, length] = DecodeAt(utf8, at);
    // An invalid byte becomes U+FFFD and consumes one byte, so the folded text stays UTF-8 and
    // every input byte lands in some range.
    if (length == 0) c = 0xFFFD, length = 1;
    const std::size_t end = at + length;
    if (IsWhiteSpace(c)) {
      if (after_blank) {
        folded.end.back() = static_cast<std::uint32_t>(end);
      } else {
        put(" ", at, end);
      }
      after_blank = true;
      // A mark right after a blank has no letter to join and is kept as a character.
      after_letter = false;
      at = end;
      continue;
    }
    after_blank = false;
    // The mark is left out of the text, but the last byte of the letter's output now ends after
    // it, so a marked range covers the letter and its marks. after_letter stays set, so a run of
    // marks is absorbed.
    if (IsCombiningMark(c) && after_letter) {
      // The mark belongs to the letter before it.
      folded.end.back() = static_cast<std::uint32_t>(end);
      at = end;
      continue;
    }
    // Fullwidth forms U+FF01–U+FF5E map to ASCII 0x21–0x7E before lower-casing: U+FF21 becomes
    // 0x41 and then 'a'.
    if (c >= 0xFF01 && c <= 0xFF5E) c = c - 0xFF01 + 0x21;
    if (c >= 'A' && c <= 'Z') c += 32;
    std::string bytes;
    if (const char* letter = FoldedLetter(c)) {
      bytes = letter;
    } else {
      AppendUtf8(bytes, c);
    }
    // Judged on c after mapping; ASCII digits and punctuation are not letters, so a mark after
    // them is kept.
    after_letter =
        (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0x24F) || (c >= 0x370 && c <= 0x3FF);
    put(bytes, at, end);
    at = end;
  }
  return folded;
}

// For ASCII input this gives the same text as Fold: letters lower-cased and each run of spaces or
// bytes 9–13 made one ' '. Example: "Foo\t\tBar" gives "foo bar". A byte of 0x80 or above discards
// the partial result and folds the whole text with Fold.
std::string FoldText(std::string_view utf8) {
  // ASCII runs are folded in place; only a text with other bytes needs the ranges' work.
  std::string out;
  out.reserve(utf8.size());
  bool blank = false;
  for (char c : utf8) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80) return Fold(utf8).text;
    if (c == ' ' || (b >= 9 && b <= 13)) {
      if (!blank) out += ' ';
      blank = true;
      continue;
    }
    blank = false;
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  }
  return out;
}

// ---- the texts of a row ----

std::string LineToUtf8(std::string_view line, Charset) {
  // Valid UTF-8 is kept as it is; anything else is read byte by byte as windows-1252.
  if (IsUtf8(line)) return std::string(line);
  return Windows1252ToUtf8(line);
}

namespace {

struct NamedReference {
  std::string_view name;
  char32_t c;
};
// Names match case-sensitively, so "Auml" and "auml" are separate entries.
constexpr NamedReference kNamedReferences[] = {
    {"amp", '&'},      {"lt", '<'},       {"gt", '>'},       {"quot", '"'},    {"apos", '\''},
    {"nbsp", 0xA0},    {"copy", 0xA9},    {"reg", 0xAE},     {"auml", 0xE4},   {"ouml", 0xF6},
    {"uuml", 0xFC},    {"Auml", 0xC4},    {"Ouml", 0xD6},    {"Uuml", 0xDC},   {"szlig", 0xDF},
    {"eacute", 0xE9},  {"egrave", 0xE8},  {"aacute", 0xE1},  {"agrave", 0xE0}, {"ccedil", 0xE7},
    {"euml", 0xEB},    {"oslash", 0xF8},  {"aring", 0xE5},   {"ntilde", 0xF1}, {"hellip", 0x2026},
    {"mdash", 0x2014}, {"ndash", 0x2013}, {"rsquo", 0x2019}, {"lsquo", 0x2018}};

// 0, values past U+10FFFF and surrogates give U+FFFD, and 0x80–0x9F are read as windows-1252
// bytes. Other control characters except tab, and 0x7F, also give U+FFFD.
char32_t NumericReference(std::uint64_t n) {
  if (n == 0 || n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF)) return 0xFFFD;
  if (n >= 0x80 && n <= 0x9F) return Windows1252(static_cast<unsigned char>(n));
  if ((n < 0x20 && n != '\t') || n == 0x7F) return 0xFFFD;
  return static_cast<char32_t>(n);
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

// Decodes numeric references and the named ones in the table, copying every other byte; an '&'
// that starts no known reference is kept.
std::string DecodeReferences(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '#') {
      std::size_t j = i + 2;
      const bool hex = j < text.size() && (text[j] == 'x' || text[j] == 'X');
      if (hex) ++j;
      const std::size_t digits = j;
      std::uint64_t n = 0;
      while (j < text.size() &&
             (hex ? HexValue(text[j]) >= 0 : (text[j] >= '0' && text[j] <= '9'))) {
        // Digits past U+10FFFF are still consumed but no longer added, so n cannot overflow and
        // the reference gives U+FFFD. HexValue also serves for decimal digits.
        if (n <= 0x10FFFF) n = n * (hex ? 16 : 10) + static_cast<std::uint64_t>(HexValue(text[j]));
        ++j;
      }
      // For "&#" or "&#x" with no digit, only the '&' is written here, and the rest is copied as
      // text.
      if (j == digits) {
        out += '&';
        continue;
      }
      AppendUtf8(out, NumericReference(n));
      // The ';' is optional. i is left on the last byte used, and the loop's ++i moves past it.
      i = (j < text.size() && text[j] == ';') ? j : j - 1;
      continue;
    }
    std::size_t j = i + 1;
    while (j < text.size() && (IsAsciiLetter(text[j]) || (text[j] >= '0' && text[j] <= '9'))) ++j;
    const std::string_view name = text.substr(i + 1, j - i - 1);
    const bool semicolon = j < text.size() && text[j] == ';';
    bool found = false;
    for (const NamedReference& ref : kNamedReferences) {
      // Without ';' only amp, lt, gt and quot are decoded: "&amp" gives '&', but "&copy" stays as
      // written.
      if (ref.name == name &&
          (semicolon || name == "amp" || name == "lt" || name == "gt" || name == "quot")) {
        AppendUtf8(out, ref.c);
        i = semicolon ? j : j - 1;
        found = true;
        break;
      }
    }
    if (!found) out += '&';
  }
  return out;
}

// Removes tags and then decodes references; text with no '<' or '&' is returned unchanged.
std::string CleanText(std::string_view utf8) {
  if (utf8.find_first_of("<&") == std::string_view::npos) return std::string(utf8);
  std::string untagged;
  untagged.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    // Only a '<' before a letter, '/', '!' or '?' starts a tag, so "a < b" is kept.
    if (c == '<' && i + 1 < utf8.size() &&
        (IsAsciiLetter(utf8[i + 1]) || utf8[i + 1] == '/' || utf8[i + 1] == '!' ||
         utf8[i + 1] == '?')) {
      const std::size_t close = utf8.find('>', i + 1);
      // A tag with no closing '>' on the line is kept as text.
      if (close != std::string_view::npos) {
        std::string_view name = utf8.substr(i + 1, close - i - 1);
        if (name.starts_with('/')) name.remove_prefix(1);
        std::size_t n = 0;
        while (n < name.size() && IsAsciiLetter(name[n])) ++n;
        std::string lower;
        for (char b : name.substr(0, n)) lower += static_cast<char>(b | 0x20);
        // br and p tags, opening or closing, become a space so words on either side stay apart;
        // "<br/>" counts too, as only the leading letters are read. Other tags vanish.
        if (lower == "br" || lower == "p") untagged += ' ';
        i = close;
        continue;
      }
    }
    untagged += c;
  }
  // References are decoded after the tags are gone, so "&lt;b&gt;" ends as the text "<b>", not a
  // tag.
  return DecodeReferences(untagged);
}

// Drops blanks at both ends and makes each inner run one ' ', while U+00A0 is kept as a character.
// An invalid byte is copied through as it is. Example: "  a \t b  " gives "a b".
std::string SquashBlanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool blank = false;
  for (std::size_t at = 0; at < text.size();) {
    const char byte = text[at];
    if (static_cast<unsigned char>(byte) < 0x80) {
      if (byte == ' ' || (byte >= 9 && byte <= 13)) {
        blank = true;
      } else {
        if (blank && !out.empty()) out += ' ';
        blank = false;
        out += byte;
      }
      ++at;
      continue;
    }
    auto [c, length] = DecodeAt(text, at);
    if (length == 0) length = 1, c = 0xFFFD;
    if (IsWhiteSpace(c) && c != 0xA0) {
      blank = true;
    } else {
      if (blank && !out.empty()) out += ' ';
      blank = false;
      out.append(text.substr(at, length));
    }
    at += length;
  }
  return out;
}

// Names a row by its link target's last path segment: references decoded, query and fragment cut,
// one trailing '/' dropped, percent escapes decoded and the bytes made UTF-8. Example:
// "dir/Old%20Game.zip?x=1" gives "Old Game.zip". When that is empty, the anchor's text in
// anchor_line is used.
std::string RowName(std::string_view target, std::string_view anchor_line, Charset charset) {
  std::string decoded = DecodeReferences(target);
  std::string_view path = decoded;
  path = path.substr(0, path.find_first_of("?#"));
  if (path.ends_with('/')) path.remove_suffix(1);
  const std::size_t slash = path.rfind('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  // Percent escapes decoded; a '+' in a path stays a '+'.
  std::string bytes;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '%' && i + 2 < path.size() && HexValue(path[i + 1]) >= 0 &&
        HexValue(path[i + 2]) >= 0) {
      bytes += static_cast<char>(HexValue(path[i + 1]) * 16 + HexValue(path[i + 2]));
      i += 2;
    } else {
      bytes += path[i];
    }
  }
  const std::string name = LineToUtf8(bytes, charset);
  if (!name.empty()) return name;
  // The anchor's text: after the '>' that closes the anchor's tag.
  const std::string line = LineToUtf8(anchor_line, charset);
  // The tag is found case-sensitively and only in this exact form; otherwise the name is empty.
  std::size_t open = line.find("<A HREF=\"");
  if (open == std::string::npos) return std::string();
  const std::size_t quote = line.find('"', open + 9);
  // The '>' is searched for after the href's closing quote, so a '>' inside the href does not end
  // the tag.
  const std::size_t close = line.find('>', quote == std::string::npos ? open : quote);
  if (close == std::string::npos) return std::string();
  std::size_t text_end = close + 1;
  // The text runs to a "</a" in either case, or to the end of the line.
  while (text_end < line.size()) {
    if (line[text_end] == '<' && text_end + 2 < line.size() && line[text_end + 1] == '/' &&
        (line[text_end + 2] | 0x20) == 'a') {
      break;
    }
    ++text_end;
  }
  return SquashBlanks(CleanText(std::string_view(line).substr(close + 1, text_end - close - 1)));
}

// The cell is the text after the line's first '>', or the whole line when it has none.
std::string CellText(std::string_view line, Charset charset) {
  const std::string utf8 = LineToUtf8(line, charset);
  const std::size_t gt = utf8.find('>');
  const std::string_view cell =
      gt == std::string::npos ? std::string_view(utf8) : std::string_view(utf8).substr(gt + 1);
  return SquashBlanks(CleanText(cell));
}

std::vector<std::string> DescriptionLines(const std::vector<std::string>& raw, Charset charset) {
  std::vector<std::string> lines;
  for (const std::string& line : raw) {
    std::string text = SquashBlanks(CleanText(LineToUtf8(line, charset)));
    // Lines empty after cleaning are dropped, so the result can be shorter than raw.
    if (!text.empty()) lines.push_back(std::move(text));
  }
  return lines;
}

// ---- the matcher ----

bool Matches(const std::vector<Term>& terms, std::string_view folded_name,
             std::string_view folded_desc, Field in) {
  // Each term must occur as a substring, not a whole word, in the fields in allows: kDesc skips
  // the name and kName the description. A query with no terms matches nothing. Example: the term
  // "zip" matches the name "azip".
  for (const Term& term : terms) {
    const bool in_name = in != Field::kDesc && folded_name.find(term.folded) != std::string::npos;
    const bool in_desc = in != Field::kName && folded_desc.find(term.folded) != std::string::npos;
    if (!in_name && !in_desc) return false;
  }
  return !terms.empty();
}

// A cheap test on raw lines before they are cleaned; it is false only when some simple term is
// found in none of them.
bool MayMatchRaw(const std::vector<Term>& terms, const std::vector<std::string_view>& lines) {
  // Each line lower-cased with its tags left out: a tag left out joins what was around
  // it, so a word found in the folded text is found here too.
  std::vector<std::string> plain;
  plain.reserve(lines.size());
  for (std::string_view line : lines) {
    std::string& out = plain.emplace_back();
    out.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      // Non-ASCII bytes, references and percent escapes could fold or decode into a term, so such
      // a line answers true at once.
      if (static_cast<unsigned char>(c) >= 0x80 || c == '&' || c == '%') return true;
      if (c == '<' && i + 1 < line.size() &&
          (IsAsciiLetter(line[i + 1]) || line[i + 1] == '/' || line[i + 1] == '!' ||
           line[i + 1] == '?')) {
        const std::size_t close = line.find('>', i + 1);
        if (close != std::string_view::npos) {
          i = close;
          continue;
        }
      }
      out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    }
  }
  // Only terms of ASCII bytes without a space are checked; phrases and other terms are passed
  // over. A term split across two lines is not found.
  for (const Term& term : terms) {
    const bool simple = std::all_of(term.folded.begin(), term.folded.end(), [](char c) {
      return static_cast<unsigned char>(c) < 0x80 && c != ' ';
    });
    if (!simple) continue;
    const bool found = std::any_of(plain.begin(), plain.end(), [&](const std::string& line) {
      return line.find(term.folded) != std::string::npos;
    });
    if (!found) return false;
  }
  return true;
}

// Finds every occurrence of each term in Fold(text), overlapping ones too since the search resumes
// at at + 1. Each is mapped to input bytes from the begin of its first folded byte to the end of
// its last. Ranges are sorted and merged where they overlap or touch: terms "ab" and "bc" in "abc"
// give [0,2) and [1,3), merged to [0,3).
std::vector<std::pair<std::size_t, std::size_t>> MarkRanges(std::string_view text,
                                                            const std::vector<Term>& terms) {
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  const Folded folded = Fold(text);
  for (const Term& term : terms) {
    if (term.folded.empty()) continue;
    for (std::size_t at = folded.text.find(term.folded); at != std::string::npos;
         at = folded.text.find(term.folded, at + 1)) {
      ranges.emplace_back(folded.begin[at], folded.end[at + term.folded.size() - 1]);
    }
  }
  std::sort(ranges.begin(), ranges.end());
  std::vector<std::pair<std::size_t, std::size_t>> merged;
  for (const auto& range : ranges) {
    if (!merged.empty() && range.first <= merged.back().second) {
      merged.back().second = std::max(merged.back().second, range.second);
    } else {
      merged.push_back(range);
    }
  }
  return merged;
}

// ---- links ----

namespace {

// The scheme of an absolute URL, lower case; empty for a relative one.
std::string SchemeOf(std::string_view url) {
  if (url.empty() || !IsAsciiLetter(url[0])) return std::string();
  for (std::size_t i = 1; i < url.size(); ++i) {
    const char c = url[i];
    if (c == ':') {
      std::string scheme;
      for (char b : url.substr(0, i))
        scheme += static_cast<char>((b >= 'A' && b <= 'Z') ? b + 32 : b);
      return scheme;
    }
    if (!IsAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') break;
  }
  return std::string();
}

// path must start with '/', which at = 1 skips. ".." drops the segment before it and "." is
// dropped; a final "." or ".." leaves a trailing '/'. Examples: "/a/b/../c" gives "/a/c", and
// "/a/.." gives "/".
std::string RemoveDotSegments(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t at = 1;
  bool trailing = false;
  while (at <= path.size()) {
    std::size_t end = path.find('/', at);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view segment = path.substr(at, end - at);
    trailing = false;
    if (segment == "..") {
      if (!out.empty()) out.pop_back();
      trailing = true;
    } else if (segment == ".") {
      trailing = true;
    } else {
      out.push_back(segment);
    }
    at = end + 1;
  }
  std::string result;
  for (std::string_view segment : out) {
    result += '/';
    result.append(segment);
  }
  if (trailing || result.empty()) result += '/';
  return result;
}

// Percent-encodes bytes of 0x80 and above, controls, space, '"', '<', '>' and '`', and turns '\\'
// into '/'. An existing '%' is kept, so escapes already present are not encoded twice.
std::string Encoded(std::string_view url) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : url) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80 || b <= 0x20 || c == '"' || c == '<' || c == '>' || c == '`') {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += c == '\\' ? '/' : c;
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> ResolveLink(std::string_view base, std::string_view raw_target) {
  std::string target = DecodeReferences(raw_target);
  std::string cleaned;
  for (char c : Trim(target)) {
    if (c != '\t' && c != '\n' && c != '\r') cleaned += c;
  }
  target = Encoded(cleaned);
  const std::string scheme = SchemeOf(target);
  if (!scheme.empty()) {
    if (scheme == "http" || scheme == "https") return target;
    return std::nullopt;
  }
  // The base cut into its origin (empty for a path) and its path with query.
  std::string_view origin;
  std::string_view rest = base;
  const std::string base_scheme = SchemeOf(base);
  if (!base_scheme.empty()) {
    // The origin runs to the first '/', '?' or '#' after the "//"; when there is none, the path is
    // "/".
    const std::size_t authority = base.find("//");
    const std::size_t path = base.find_first_of("/?#", authority + 2);
    origin = base.substr(0, path == std::string_view::npos ? base.size() : path);
    rest = path == std::string_view::npos ? std::string_view("/") : base.substr(path);
  }
  // A scheme-relative "//host/path" takes the base's scheme.
  if (target.starts_with("//")) {
    return base_scheme.empty() ? target : base_scheme + ":" + target;
  }
  const std::string_view base_path = rest.substr(0, rest.find_first_of("?#"));
  const std::string_view base_no_fragment = rest.substr(0, rest.find('#'));
  std::string joined;
  // An empty target is the base without its fragment. A target starting with '#' replaces the
  // fragment, and one starting with '?' replaces the query and fragment.
  if (target.empty()) {
    joined = std::string(base_no_fragment);
  } else if (target[0] == '#') {
    joined = std::string(base_no_fragment) + target;
  } else if (target[0] == '?') {
    joined = std::string(base_path) + target;
  } else {
    std::string path;
    if (target[0] == '/') {
      path = target;
    } else {
      // A relative path is joined to the base path up to and including its last '/'.
      path = std::string(base_path.substr(0, base_path.rfind('/') + 1)) + target;
    }
    const std::size_t tail = path.find_first_of("?#");
    const std::string_view head = std::string_view(path).substr(0, tail);
    // Dot segments are removed from the path only; the query and fragment are kept as written.
    joined = RemoveDotSegments(head) + (tail == std::string::npos ? "" : path.substr(tail));
  }
  return std::string(origin) + joined;
}

// A base href is resolved against the area URL; when it is empty or refused, the area URL is the
// base.
std::string ResolveBase(std::string_view area_url, std::string_view base_href) {
  if (base_href.empty()) return std::string(area_url);
  std::optional<std::string> base = ResolveLink(area_url, base_href);
  return base ? *base : std::string(area_url);
}

}  // namespace areasearch::site
