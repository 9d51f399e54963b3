// The site file reader on any bytes: it never fails; a file it accepts has a title and 1 to
// 1,000 areas with good IDs; its errors come in line order where it stops at the first
// (the program's case) the first of every error listed; the row texts and links of any
// line keep their own bounds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "site/row_text.h"
#include "site/site_file.h"
#include "site/url.h"
#include "webtext/code_pages.h"
#include "webtext/utf8.h"

namespace {

// Where the host of a link starts: after "//" at its start or after its scheme; npos for a
// path.
std::size_t HostStart(std::string_view link) {
  if (link.rfind("//", 0) == 0) return 2;
  const std::size_t scheme = link.find("://");
  return scheme == std::string_view::npos || link.front() == '/' ? std::string_view::npos
                                                                 : scheme + 3;
}

// Whether the target, as the URL parser reads it (no C0 control or blank in front, tabs and
// line ends removed), starts with two slashes, either of which may be a backslash.
bool StartsWithTwoSlashes(std::string_view target) {
  int slashes = 0;
  bool started = false;
  for (const char c : target) {
    if (!started && static_cast<unsigned char>(c) <= 0x20) continue;
    started = true;
    if (c == '\t' || c == '\n' || c == '\r') continue;
    if (c != '/' && c != '\\') return false;
    if (++slashes == 2) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const areasearch::SiteFileReading first = areasearch::ReadSiteFile(bytes, false);
  const areasearch::SiteFileReading every = areasearch::ReadSiteFile(bytes, true);
  FUZZ_CHECK(first.errors.size() <= 1);
  FUZZ_CHECK(first.errors.empty() == every.errors.empty());
  if (!first.errors.empty()) {
    FUZZ_CHECK(first.errors[0].line == every.errors[0].line);
    FUZZ_CHECK(first.errors[0].message == every.errors[0].message);
    for (const auto& error : every.errors) FUZZ_CHECK(error.line >= 1 && !error.message.empty());
  } else {
    const areasearch::Site& site = first.site;
    FUZZ_CHECK(!site.title.empty() && areasearch::webtext::IsUtf8(site.title));
    FUZZ_CHECK(!site.areas.empty() && site.areas.size() <= areasearch::kMaxAreas);
    FUZZ_CHECK(site.max_bytes > 0 && site.max_bytes <= (std::uint64_t{1} << 63));
    for (const char c : site.title + site.short_title) {
      FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    }
    const std::string short_name = areasearch::SiteShortName(site);
    FUZZ_CHECK(!short_name.empty() && areasearch::webtext::IsUtf8(short_name));
    for (const areasearch::SiteArea& area : site.areas) {
      FUZZ_CHECK(!area.id.empty() && area.id.size() <= 32 && area.id != "all");
      FUZZ_CHECK(areasearch::FindArea(site, area.id) == &area);
      for (const std::string& alias : area.aliases) {
        FUZZ_CHECK(areasearch::FindArea(site, alias) == &area);
      }
      FUZZ_CHECK(area.url.find('\\') == std::string::npos);
      for (const char c : area.title + area.listing) {
        FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
      }
      FUZZ_CHECK(!area.title.empty() && !area.listing.empty() && !area.url.empty());
      const std::string base = areasearch::RowLinkBase(area.url, std::nullopt);
      FUZZ_CHECK(areasearch::ResolveLink(base, "x.zip").has_value());
    }
  }
  // Each line of the input as a listing line, a target and a base: the texts shown are UTF-8.
  areasearch::RowTextBuilder builder;
  areasearch::RowText row;
  std::size_t start = 0;
  for (int lines = 0; start <= bytes.size() && lines < 64; ++lines) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view line = bytes.substr(start, end - start);
    start = end + 1;
    builder.StartRow(line, line, line, line, areasearch::webtext::CodePage::kCp437, row);
    builder.AddDescriptionLine(line, areasearch::webtext::CodePage::kWindows1252, row);
    FUZZ_CHECK(areasearch::webtext::IsUtf8(row.name) && areasearch::webtext::IsUtf8(row.date));
    for (std::size_t i = 0; i < row.description_count; ++i) {
      FUZZ_CHECK(areasearch::webtext::IsUtf8(row.description[i]) && !row.description[i].empty());
    }
    if (const auto link = areasearch::ResolveLink("/areas/x.htm", line)) {
      FUZZ_CHECK(!link->empty());
      FUZZ_CHECK(link->front() == '/' || link->rfind("http://", 0) == 0 ||
                 link->rfind("https://", 0) == 0);
      // A host may hold '"' (the URL Standard allows it; every writer escapes it), a path, a
      // query or a fragment never.
      const std::size_t host = HostStart(*link);
      const std::size_t host_end = host == std::string::npos
                                       ? host
                                       : std::min(link->find_first_of("/?#", host), link->size());
      for (std::size_t i = 0; i < link->size(); ++i) {
        const char c = (*link)[i];
        FUZZ_CHECK(static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F);
        FUZZ_CHECK(c != '<' && c != '>');
        FUZZ_CHECK(c != '"' || (host != std::string::npos && i >= host && i < host_end));
      }
      // Under a path base a link names a host only where the target itself does.
      if (link->rfind("//", 0) == 0) FUZZ_CHECK(StartsWithTwoSlashes(line));
    }
  }
  return 0;
}
