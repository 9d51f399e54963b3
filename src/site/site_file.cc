/*
 * Parses a site file of UTF-8 lines into a Site with its areas, gathering errors with their line
 * numbers, and offers small lookups on the result. SiteFileReader walks the bytes line by line:
 * lines before the first section set site settings, and each "[area ID]" header starts an area.
 * given_ records, per section, the line each setting came on, so that repeats are caught. Closing
 * a section checks the area's required settings and adds the area only when it is complete; the
 * site's settings are checked when the first section opens or the file ends. Without every_error,
 * reading stops at the first error; with it, all errors are gathered.
 */
#include "site/site_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <optional>

#include "site/url.h"
#include "webtext/ascii.h"
#include "webtext/utf8.h"

namespace areasearch {

using webtext::CodePageNamed;
using webtext::DecodeUtf8;
using webtext::IsSpaceOrTab;

namespace {

// Removes only spaces and tabs from both ends; other white space stays.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsSpaceOrTab(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpaceOrTab(text.back())) text.remove_suffix(1);
  return text;
}

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  out.append(text);
  out.push_back('"');
  return out;
}

// Counts UTF-8 characters by counting the bytes that are not continuation bytes (10xxxxxx); a
// two-byte character counts once.
std::size_t CharacterCount(std::string_view utf8) {
  std::size_t count = 0;
  for (const char c : utf8) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

// Lower case only: an ID holding "A" is refused.
bool IsIdByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// "http://" or "https://", a host and an optional port; a trailing "/" is dropped.
std::optional<std::string> AddressValue(std::string_view value) {
  std::string_view rest;
  if (StartsWith(value, "http://")) {
    rest = value.substr(7);
  } else if (StartsWith(value, "https://")) {
    rest = value.substr(8);
  } else {
    return std::nullopt;
  }
  // Both rest and value lose the slash, so the returned value matches what was checked.
  if (!rest.empty() && rest.back() == '/') {
    rest.remove_suffix(1);
    value.remove_suffix(1);
  }
  std::string_view host = rest;
  std::string_view port;
  // A bracketed host needs at least one byte between the brackets, using only hex digits, ":" and
  // "."; after the "]" only a port may follow.
  if (StartsWith(rest, "[")) {
    const std::size_t close = rest.find(']');
    if (close == std::string_view::npos || close == 1) return std::nullopt;
    for (const char c : rest.substr(1, close - 1)) {
      const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
      if (!hex && c != ':' && c != '.') return std::nullopt;
    }
    host = rest.substr(0, close + 1);
    port = rest.substr(close + 1);
    if (!port.empty() && port[0] != ':') return std::nullopt;
  } else {
    // Without brackets the first ":" starts the port, so an unbracketed address with colons fails
    // the host or the port check.
    const std::size_t colon = rest.find(':');
    host = rest.substr(0, colon);
    if (colon != std::string_view::npos) port = rest.substr(colon);
    if (host.empty()) return std::nullopt;
    for (const char c : host) {
      const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '.';
      if (!ok) return std::nullopt;
    }
  }
  if (!port.empty()) {
    port.remove_prefix(1);
    // Five digits at most, so number cannot overflow before the 65535 check; "99999" parses and is
    // then refused.
    if (port.empty() || port.size() > 5) return std::nullopt;
    unsigned number = 0;
    for (const char c : port) {
      if (c < '0' || c > '9') return std::nullopt;
      number = number * 10 + static_cast<unsigned>(c - '0');
    }
    if (number == 0 || number > 65535) return std::nullopt;
  }
  // value, not rest, is returned, so the scheme stays in the address.
  return std::string(value);
}

// The most bytes max_bytes may name: 2^63.
constexpr std::uint64_t kMostBytes = std::uint64_t{1} << 63;

// Digits with an optional K, M or G (either case); above 0 and at most kMostBytes.
std::optional<std::uint64_t> ByteCount(std::string_view value) {
  std::uint64_t unit = 1;
  if (!value.empty()) {
    switch (value.back()) {
      case 'K':
      case 'k':
        unit = 1ull << 10;
        break;
      case 'M':
      case 'm':
        unit = 1ull << 20;
        break;
      case 'G':
      case 'g':
        unit = 1ull << 30;
        break;
      default:
        break;
    }
    if (unit != 1) value.remove_suffix(1);
  }
  if (value.empty()) return std::nullopt;
  // Bounding the digits by kMostBytes / unit keeps number * unit at most 2^63; with G the bound is
  // 2^33 = 8589934592.
  const std::uint64_t most = kMostBytes / unit;
  std::uint64_t number = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests number * 10 + digit > most without overflowing: with most 25, number 3 and digit 0,
    // (25 - 0) / 10 = 2 < 3, so 30 is refused.
    if (number > (most - digit) / 10) return std::nullopt;
    number = number * 10 + digit;
  }
  if (number == 0) return std::nullopt;
  return number * unit;
}

// Why an area's url is refused; empty when it is good: "/" and a byte other than "/" or
// "\\", or an http:// or https:// URL with a host and no user name or password; printable
// ASCII without "\\" (which browsers read as "/", so that "/\\host/" leads off the site).
std::string AreaUrlProblem(std::string_view value) {
  constexpr std::string_view kForms =
      "\"/\" and a byte other than \"/\", or an http:// or https:// URL, in ASCII";
  for (const char c : value) {
    // Any blank, control or non-ASCII byte is refused before the other checks.
    if (c <= ' ' || c >= 0x7F) return std::string(kForms);
  }
  if (value.find('\\') != std::string_view::npos) {
    return "it holds \"\\\", which browsers read as \"/\"; write \"/\" where it is meant";
  }
  // One "/" followed by something other than "/" is a path on the same site; "//" is left out
  // because browsers read it as another host.
  if (value.size() >= 2 && value[0] == '/' && value[1] != '/') return {};
  for (const std::string_view scheme :
       {std::string_view("http://"), std::string_view("https://")}) {
    if (StartsWith(value, scheme)) {
      const std::string_view rest = value.substr(scheme.size());
      // A scheme with no host breaks out of the loop to the general form message.
      if (rest.empty() || rest[0] == '/' || rest[0] == '?' || rest[0] == '#') break;
      // Only the part before the first "/", "?" or "#" is searched for "@", so an "@" in the path
      // is allowed.
      if (rest.substr(0, rest.find_first_of("/?#")).find('@') != std::string_view::npos) {
        return "a user name or password (before \"@\") has no place in a link visitors follow; "
               "give the host alone";
      }
      // The rows' links are resolved against it, so it must parse as a browser parses it.
      if (!ResolveLink(RowLinkBase(value, std::nullopt), "x").has_value()) {
        return "its host or port is not one a browser can open";
      }
      return {};
    }
  }
  return std::string(kForms);
}

// The first character of `value` that no value may hold: a C0 or C1 control (tab
// included), U+007F or a noncharacter; nothing when there is none. `value` is UTF-8.
std::optional<char32_t> ForbiddenCharacter(std::string_view value) {
  char32_t code;
  for (std::size_t i = 0; i < value.size();) {
    i += DecodeUtf8(value, i, code);
    const bool control = code < 0x20 || (code >= 0x7F && code <= 0x9F);
    // (code & 0xFFFE) == 0xFFFE matches the last two code points of every plane, such as U+FFFE,
    // U+FFFF and U+1FFFF.
    const bool noncharacter = (code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE;
    if (control || noncharacter) return code;
  }
  return std::nullopt;
}

std::string CodePointName(char32_t code) {
  char name[16];
  // At least four hex digits: a tab prints as U+0009.
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
  return name;
}

// What follows a refused value that holds " #": comments stand on their own lines.
std::string CommentHint(std::string_view value) {
  const std::size_t hash = value.find('#');
  // Only the first "#" is looked at, and it gets the hint only right after a space or tab, where
  // it looks like a trailing comment.
  if (hash == std::string_view::npos || hash == 0 || !IsSpaceOrTab(value[hash - 1])) return {};
  return " (a \"#\" after a value is part of it: a comment stands on a line of its own, "
         "\"#\" its first non-blank byte)";
}

// Indexes both kSettingNames and given_, and kSettings is their size; SettingLine tests ranges of
// this order, such as setting <= kMaxBytes, so reordering changes which settings a section
// accepts.
enum Setting {
  kTitle,
  kShortTitle,
  kAddress,
  kMaxBytes,
  kListing,
  kUrl,
  kCharset,
  kAliases,
  kLang,
  kDates,
  kIndex,
  kSettings
};

// Name i belongs to Setting i, so both lists must keep the same order.
constexpr std::array<std::string_view, kSettings> kSettingNames = {
    "title", "short_title", "address", "max_bytes", "listing",
    "url",   "charset",     "aliases", "lang",      "dates", "index"};

// A language tag as pages carry it: 1 to 35 of ASCII letters, digits and "-".
bool IsLanguageTag(std::string_view value) {
  if (value.empty() || value.size() > 35) return false;
  for (const char c : value) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')) {
      return false;
    }
  }
  return true;
}

// Holds state that runs from line to line: the area being read, the line each setting of the
// current section came on, the count of area headers, and whether the site's settings are over.
class SiteFileReader final {
 public:
  explicit SiteFileReader(bool every_error) : every_error_(every_error) {}

  SiteFileReading Read(std::string_view bytes) {
    // A leading UTF-8 byte order mark is dropped so that it does not make the first line unknown.
    if (StartsWith(bytes, "\xEF\xBB\xBF")) bytes.remove_prefix(3);
    std::size_t line_number = 0;
    std::size_t start = 0;
    // A line ends at CR, LF or CR LF; a CR LF pair counts as one end, not as an empty line
    // between.
    while (start < bytes.size() && !Stopped()) {
      std::size_t end = bytes.find_first_of("\r\n", start);
      if (end == std::string_view::npos) end = bytes.size();
      ++line_number;
      Line(bytes.substr(start, end - start), line_number);
      start = end;
      if (start < bytes.size() && bytes[start] == '\r') {
        ++start;
        if (start < bytes.size() && bytes[start] == '\n') ++start;
      } else if (start < bytes.size()) {
        ++start;  // LF
      }
    }
    last_line_ = line_number == 0 ? 1 : line_number;
    // Closing the last area and the site's settings runs only while reading goes on, so without
    // every_error there is still only one error.
    if (!Stopped()) EndSection();
    if (!Stopped() && !site_ended_) EndSite(last_line_);
    // areas_ counts every header with the right shape, so a file whose areas were all refused does
    // not also get the "no area" error.
    if (!Stopped() && reading_.site.areas.empty() && areas_ == 0) {
      Error(last_line_, "no area: the file needs at least one [area ID] section");
    }
    return std::move(reading_);
  }

 private:
  // Error also drops messages once this holds, so callers may report without checking first.
  bool Stopped() const { return !every_error_ && !reading_.errors.empty(); }

  void Error(std::size_t line, std::string message) {
    if (Stopped()) return;
    reading_.errors.push_back({line, std::move(message)});
  }

  void Line(std::string_view line, std::size_t number) {
    char32_t code;
    for (std::size_t i = 0; i < line.size();) {
      const std::size_t length = DecodeUtf8(line, i, code);
      // A one-byte U+FFFD from a byte at or above 0x80 marks bytes that are not UTF-8; a U+FFFD
      // written in the file decodes from three bytes and passes.
      if (code == 0xFFFD && length == 1 && static_cast<unsigned char>(line[i]) >= 0x80) {
        Error(number, "the line is not UTF-8");
        return;
      }
      i += length;
    }
    line = Trim(line);
    // A comment needs "#" as its first non-blank byte; a "#" later on is part of the value.
    if (line.empty() || line[0] == '#') return;
    if (line[0] == '[') {
      Section(line, number);
      return;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      Error(number, "unknown line " + Quoted(line) + ": not a setting or a section");
      return;
    }
    // Split at the first "=", so a value may itself hold "=".
    SettingLine(Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)), number);
  }

  void Section(std::string_view line, std::size_t number) {
    // The previous area is closed and the site's settings checked before the new header is judged,
    // so a bad header still ends what came before it.
    EndSection();
    if (Stopped()) return;
    if (!site_ended_) EndSite(number);
    if (Stopped()) return;
    in_area_ = false;
    skipping_ = true;  // until the header proves good
    // Needs "[area", a blank, at least one more byte and a closing "]": "[area x]" passes,
    // "[areax]" fails on the blank, and "[area ]" passes here but fails as an empty ID.
    if (line.back() != ']' || !StartsWith(line, "[area") || line.size() < 7 ||
        !IsSpaceOrTab(line[5])) {
      Error(number, "unknown section " + Quoted(line) + ": sections are [area ID]");
      return;
    }
    const std::string_view id = Trim(line.substr(5, line.size() - 6));
    // Counted before the ID checks, so refused headers also count toward kMaxAreas.
    ++areas_;
    if (areas_ > kMaxAreas) {
      Error(number, "more than 1,000 areas");
      return;
    }
    bool good_id = !id.empty() && id.size() <= 32;
    for (const char c : id) good_id = good_id && IsIdByte(c);
    if (!good_id) {
      Error(number, "bad area ID " + Quoted(id) + ": 1 to 32 of a-z, 0-9, _ and -");
      return;
    }
    if (id == "all") {
      Error(number, "the area ID \"all\" is kept for every area");
      return;
    }
    if (const std::string taken = TakenBy(id); !taken.empty()) {
      Error(number, "area " + Quoted(id) + " is given twice (" + taken + ")");
      return;
    }
    skipping_ = false;
    in_area_ = true;
    // Each area starts from defaults and an empty given_, so a setting given in an earlier section
    // does not count as given twice.
    area_ = SiteArea{};
    area_.id = std::string(id);
    area_.line = number;
    given_ = {};
  }

  // Where `id` already names an area (its ID or an alias, of the areas so far and of the
  // area being read), as "first on line N"; empty when it names none.
  std::string TakenBy(std::string_view id) const {
    const auto names = [id](const SiteArea& area) {
      return area.id == id ||
             std::find(area.aliases.begin(), area.aliases.end(), id) != area.aliases.end();
    };
    for (const SiteArea& area : reading_.site.areas) {
      if (names(area)) return "first on line " + std::to_string(area.line);
    }
    if (in_area_ && names(area_)) return "first on line " + std::to_string(area_.line);
    return {};
  }

  // The aliases of the area being read, each as an ID; why they are refused, or empty.
  std::string ReadAliases(std::string_view value) {
    // Aliases are split at spaces and tabs. Each is checked against earlier areas, this area's ID
    // and the aliases already accepted from this value, so a repeat within one value is refused.
    if (value.empty()) return "it is empty";
    while (!value.empty()) {
      // find_first_of returns npos when no blank is left; min turns that into the end of the
      // value.
      const std::size_t end = std::min(value.find_first_of(" \t"), value.size());
      const std::string_view id = value.substr(0, end);
      value = Trim(value.substr(end));
      bool good_id = id.size() <= 32;
      for (const char c : id) good_id = good_id && IsIdByte(c);
      if (!good_id) return Quoted(id) + " is not an ID: 1 to 32 of a-z, 0-9, _ and -";
      if (id == "all") return "the ID \"all\" is kept for every area";
      if (const std::string taken = TakenBy(id); !taken.empty()) {
        return Quoted(id) + " already names an area (" + taken + ")";
      }
      area_.aliases.emplace_back(id);
    }
    return {};
  }

  void SettingLine(std::string_view name, std::string_view value, std::size_t number) {
    if (skipping_) return;
    std::size_t setting = 0;
    while (setting < kSettings && kSettingNames[setting] != name) ++setting;
    // Site scope is title, short_title, address, max_bytes, lang and index; area scope is title,
    // listing, url, charset, aliases, lang and dates.
    const bool site_setting = setting <= kMaxBytes || setting == kLang || setting == kIndex;
    const bool area_setting = setting == kTitle || (setting >= kListing && setting != kIndex);
    if (setting == kSettings || (in_area_ ? !area_setting : !site_setting)) {
      Error(number,
            "unknown setting " + Quoted(name) + (in_area_ ? " in an area" : " for the site"));
      return;
    }
    if (given_[setting] != 0) {
      Error(number, "setting " + Quoted(name) + " is given twice in this section (first on line " +
                        std::to_string(given_[setting]) + ")");
      return;
    }
    // The setting counts as given even if its value is then refused, so a later line with the same
    // name is reported as given twice.
    given_[setting] = number;
    const auto bad = [&](std::string_view why) {
      Error(number,
            "bad value of " + std::string(name) + ": " + std::string(why) + CommentHint(value));
    };
    // Runs for every setting before its own rules, so no stored value holds a control character or
    // a noncharacter.
    if (const std::optional<char32_t> code = ForbiddenCharacter(value)) {
      return bad("it holds " + CodePointName(*code) +
                 ", a control character or noncharacter, which no value may hold");
    }
    Site& site = reading_.site;
    switch (setting) {
      case kTitle:
        if (value.empty()) return bad("it is empty");
        (in_area_ ? area_.title : site.title) = std::string(value);
        return;
      case kShortTitle: {
        const std::size_t count = CharacterCount(value);
        // Counted in characters, not bytes: sixteen two-byte characters pass.
        if (count < 1 || count > 16) return bad("1 to 16 characters");
        site.short_title = std::string(value);
        return;
      }
      case kAddress: {
        auto address = AddressValue(value);
        if (!address) return bad("http:// or https://, a host and an optional port");
        site.address = std::move(*address);
        return;
      }
      case kMaxBytes: {
        const auto count = ByteCount(value);
        if (!count) {
          return bad(
              "a number of bytes above 0 and at most 2^63 (8589934592G), with K, M or G "
              "allowed");
        }
        site.max_bytes = *count;
        return;
      }
      case kListing:
        if (value.empty()) return bad("it is empty");
        area_.listing = std::string(value);
        return;
      case kUrl:
        if (const std::string problem = AreaUrlProblem(value); !problem.empty()) {
          return bad(problem);
        }
        area_.url = std::string(value);
        return;
      case kCharset: {
        const auto page = CodePageNamed(value);
        if (!page) {
          return bad(
              "windows-1252 (also CP1252 or ISO-8859-1), CP437 (IBM437), CP850 (IBM850) or "
              "CP866 (IBM866)");
        }
        area_.charset = *page;
        return;
      }
      case kAliases: {
        const std::string problem = ReadAliases(value);
        if (!problem.empty()) return bad(problem);
        return;
      }
      case kLang:
        if (!IsLanguageTag(value)) return bad("a language tag: 1 to 35 letters, digits and -");
        (in_area_ ? area_.lang : site.lang) = std::string(value);
        return;
      case kDates: {
        const auto order = DateOrderNamed(value);
        if (!order) return bad("ymd, mdy or dmy");
        area_.dates = *order;
        return;
      }
      case kIndex:
        if (value.empty()) return bad("it is empty");
        site.index = std::string(value);
        return;
      default:
        return;
    }
  }

  // The site's settings end at the first section or at the end of the file.
  void EndSite(std::size_t number) {
    // Only the title is required of the site; given_ is cleared so that the first area starts
    // without the site's settings.
    site_ended_ = true;
    if (given_[kTitle] == 0) Error(number, "the site has no title");
    given_ = {};
  }

  void EndSection() {
    if (!in_area_) return;
    in_area_ = false;
    bool complete = true;
    // Every missing required setting is reported, each on the area's header line.
    for (const Setting required : {kTitle, kListing, kUrl}) {
      if (given_[required] == 0) {
        Error(area_.line,
              "area " + Quoted(area_.id) + " has no " + std::string(kSettingNames[required]));
        complete = false;
      }
    }
    // The site's lang is final by now, since site settings end at the first section.
    if (area_.lang.empty()) area_.lang = reading_.site.lang;
    // An incomplete area is not added, so FindArea never returns one that ReadSiteFile refused.
    if (complete) reading_.site.areas.push_back(std::move(area_));
  }

  bool every_error_;
  SiteFileReading reading_;
  SiteArea area_;
  std::array<std::size_t, kSettings> given_{};  // the line each setting was given on, or 0
  std::size_t areas_ = 0;
  std::size_t last_line_ = 1;
  bool in_area_ = false;
  bool skipping_ = false;
  bool site_ended_ = false;
};

}  // namespace

// A fresh reader per call, so no state carries over between files.
SiteFileReading ReadSiteFile(std::string_view bytes, bool every_error) {
  return SiteFileReader(every_error).Read(bytes);
}

// A title of up to 16 characters is used whole; a longer one is cut at the last blank within its
// first 17 characters, or else after 16. "Area Search Archive" gives "Area Search".
std::string SiteShortName(const Site& site) {
  if (!site.short_title.empty()) return site.short_title;
  const std::string_view title = site.title;
  if (CharacterCount(title) <= 16) return site.title;
  // The byte where the 17th character starts.
  std::size_t cut = 0;
  for (std::size_t count = 0; cut < title.size(); ++cut) {
    // count++ == 16 stops on the first byte of the 17th character, leaving cut there.
    if ((static_cast<unsigned char>(title[cut]) & 0xC0) != 0x80 && count++ == 16) break;
  }
  const std::size_t blank = title.substr(0, cut + 1).rfind(' ');
  // blank > 0 keeps a leading blank from giving an empty name.
  if (blank != std::string_view::npos && blank > 0) {
    return std::string(Trim(title.substr(0, blank)));
  }
  return std::string(title.substr(0, cut));
}

// IDs are searched before aliases, so an ID wins over another area's alias of the same text.
const SiteArea* FindArea(const Site& site, std::string_view id) {
  for (const SiteArea& area : site.areas) {
    if (area.id == id) return &area;
  }
  for (const SiteArea& area : site.areas) {
    for (const std::string& alias : area.aliases) {
      if (alias == id) return &area;
    }
  }
  return nullptr;
}

std::string AreaListingPath(std::string_view site_file, std::string_view listing) {
  // A leading "/" or "\" or a drive letter's ":" marks an absolute path, used as given. Otherwise
  // the listing is taken relative to the site file's directory: "sites/a.conf" with "list.txt"
  // gives "sites/list.txt".
  const bool absolute = listing.starts_with('/') || listing.starts_with('\\') ||
                        (listing.size() >= 2 && listing[1] == ':');
  const std::size_t slash = site_file.find_last_of("/\\");
  if (absolute || slash == std::string_view::npos) return std::string(listing);
  std::string path(site_file.substr(0, slash + 1));
  path.append(listing);
  return path;
}

}  // namespace areasearch
