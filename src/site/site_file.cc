#include "site/site_file.h"

#include <array>
#include <limits>
#include <optional>

#include "site/utf8.h"

namespace areasearch {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  out.append(text);
  out.push_back('"');
  return out;
}

std::size_t CharacterCount(std::string_view utf8) {
  std::size_t count = 0;
  for (const char c : utf8) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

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
  if (!rest.empty() && rest.back() == '/') {
    rest.remove_suffix(1);
    value.remove_suffix(1);
  }
  std::string_view host = rest;
  std::string_view port;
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
    if (port.empty() || port.size() > 5) return std::nullopt;
    unsigned number = 0;
    for (const char c : port) {
      if (c < '0' || c > '9') return std::nullopt;
      number = number * 10 + static_cast<unsigned>(c - '0');
    }
    if (number == 0 || number > 65535) return std::nullopt;
  }
  return std::string(value);
}

// Digits with an optional K, M or G (either case); more than 0.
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
  if (value.empty() || value.size() > 12) return std::nullopt;
  std::uint64_t number = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (number == 0) return std::nullopt;
  return number * unit;
}

// "/" and a byte other than "/", or an http:// or https:// URL with a host; printable ASCII.
bool IsAreaUrl(std::string_view value) {
  for (const char c : value) {
    if (c <= ' ' || c >= 0x7F) return false;
  }
  if (value.size() >= 2 && value[0] == '/' && value[1] != '/') return true;
  for (const std::string_view scheme :
       {std::string_view("http://"), std::string_view("https://")}) {
    if (StartsWith(value, scheme)) {
      const std::string_view rest = value.substr(scheme.size());
      return !rest.empty() && rest[0] != '/' && rest[0] != '?' && rest[0] != '#';
    }
  }
  return false;
}

enum Setting {
  kTitle,
  kShortTitle,
  kAddress,
  kMaxBytes,
  kListing,
  kUrl,
  kCharset,
  kLang,
  kDates,
  kSettings
};

constexpr std::array<std::string_view, kSettings> kSettingNames = {
    "title", "short_title", "address", "max_bytes", "listing", "url", "charset", "lang", "dates"};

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

class SiteFileReader final {
 public:
  explicit SiteFileReader(bool every_error) : every_error_(every_error) {}

  SiteFileReading Read(std::string_view bytes) {
    if (StartsWith(bytes, "\xEF\xBB\xBF")) bytes.remove_prefix(3);
    std::size_t line_number = 0;
    std::size_t start = 0;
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
    if (!Stopped()) EndSection();
    if (!Stopped() && !site_ended_) EndSite(last_line_);
    if (!Stopped() && reading_.site.areas.empty() && areas_ == 0) {
      Error(last_line_, "no area: the file needs at least one [area ID] section");
    }
    return std::move(reading_);
  }

 private:
  bool Stopped() const { return !every_error_ && !reading_.errors.empty(); }

  void Error(std::size_t line, std::string message) {
    if (Stopped()) return;
    reading_.errors.push_back({line, std::move(message)});
  }

  void Line(std::string_view line, std::size_t number) {
    char32_t code;
    for (std::size_t i = 0; i < line.size();) {
      const std::size_t length = DecodeUtf8(line, i, code);
      if (code == 0xFFFD && length == 1 && static_cast<unsigned char>(line[i]) >= 0x80) {
        Error(number, "the line is not UTF-8");
        return;
      }
      i += length;
    }
    line = Trim(line);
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
    SettingLine(Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)), number);
  }

  void Section(std::string_view line, std::size_t number) {
    EndSection();
    if (Stopped()) return;
    if (!site_ended_) EndSite(number);
    if (Stopped()) return;
    in_area_ = false;
    skipping_ = true;  // until the header proves good
    if (line.back() != ']' || !StartsWith(line, "[area") || line.size() < 7 || !IsBlank(line[5])) {
      Error(number, "unknown section " + Quoted(line) + ": sections are [area ID]");
      return;
    }
    const std::string_view id = Trim(line.substr(5, line.size() - 6));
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
    for (const SiteArea& area : reading_.site.areas) {
      if (area.id == id) {
        Error(number, "area " + Quoted(id) + " is given twice (first on line " +
                          std::to_string(area.line) + ")");
        return;
      }
    }
    skipping_ = false;
    in_area_ = true;
    area_ = SiteArea{};
    area_.id = std::string(id);
    area_.line = number;
    given_ = {};
  }

  void SettingLine(std::string_view name, std::string_view value, std::size_t number) {
    if (skipping_) return;
    std::size_t setting = 0;
    while (setting < kSettings && kSettingNames[setting] != name) ++setting;
    const bool site_setting = setting <= kMaxBytes || setting == kLang;
    const bool area_setting = setting == kTitle || setting >= kListing;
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
    given_[setting] = number;
    const auto bad = [&](std::string_view why) {
      Error(number, "bad value of " + std::string(name) + ": " + std::string(why));
    };
    Site& site = reading_.site;
    switch (setting) {
      case kTitle:
        if (value.empty()) return bad("it is empty");
        (in_area_ ? area_.title : site.title) = std::string(value);
        return;
      case kShortTitle: {
        const std::size_t count = CharacterCount(value);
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
        if (!count) return bad("a number of bytes above 0, with K, M or G allowed");
        site.max_bytes = *count;
        return;
      }
      case kListing:
        if (value.empty()) return bad("it is empty");
        area_.listing = std::string(value);
        return;
      case kUrl:
        if (!IsAreaUrl(value)) {
          return bad("\"/\" and a byte other than \"/\", or an http:// or https:// URL, in ASCII");
        }
        area_.url = std::string(value);
        return;
      case kCharset: {
        const auto page = CodePageNamed(value);
        if (!page) return bad("windows-1252, CP437, CP850, CP866 or ISO-8859-1");
        area_.charset = *page;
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
      default:
        return;
    }
  }

  // The site's settings end at the first section or at the end of the file.
  void EndSite(std::size_t number) {
    site_ended_ = true;
    if (given_[kTitle] == 0) Error(number, "the site has no title");
    given_ = {};
  }

  void EndSection() {
    if (!in_area_) return;
    in_area_ = false;
    bool complete = true;
    for (const Setting required : {kTitle, kListing, kUrl}) {
      if (given_[required] == 0) {
        Error(area_.line,
              "area " + Quoted(area_.id) + " has no " + std::string(kSettingNames[required]));
        complete = false;
      }
    }
    if (area_.lang.empty()) area_.lang = reading_.site.lang;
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

SiteFileReading ReadSiteFile(std::string_view bytes, bool every_error) {
  return SiteFileReader(every_error).Read(bytes);
}

std::string SiteShortName(const Site& site) {
  if (!site.short_title.empty()) return site.short_title;
  const std::string_view title = site.title;
  if (CharacterCount(title) <= 16) return site.title;
  // The byte where the 17th character starts.
  std::size_t cut = 0;
  for (std::size_t count = 0; cut < title.size(); ++cut) {
    if ((static_cast<unsigned char>(title[cut]) & 0xC0) != 0x80 && count++ == 16) break;
  }
  const std::size_t blank = title.substr(0, cut + 1).rfind(' ');
  if (blank != std::string_view::npos && blank > 0) {
    return std::string(Trim(title.substr(0, blank)));
  }
  return std::string(title.substr(0, cut));
}

const SiteArea* FindArea(const Site& site, std::string_view id) {
  for (const SiteArea& area : site.areas) {
    if (area.id == id) return &area;
  }
  return nullptr;
}

}  // namespace areasearch
