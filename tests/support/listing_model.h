#ifndef AREASEARCH_TESTS_SUPPORT_LISTING_MODEL_H_
#define AREASEARCH_TESTS_SUPPORT_LISTING_MODEL_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/file_obj.h"
#include "catalogue/listing_reader.h"
#include "text/text.h"

namespace areasearch::testing {

// The listing page's rules by their plain definitions, the model that the
// reader is held to: the whole page split into lines first, each line a
// string, every marker found with TextFind, every description line cleaned
// with StripMarkup. Appends every row of `page` to `list`.
inline void ModelListing(std::string_view page, TFileObjList& list) {
  // The data ends at the first byte 26; a line ends at a carriage return,
  // and one line feed right after it belongs to that line end.
  page = page.substr(0, page.find('\x1a'));
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < page.size();) {
    const std::size_t cr = page.find('\r', at);
    if (cr == std::string_view::npos) {
      lines.emplace_back(page.substr(at));
      break;
    }
    lines.emplace_back(page.substr(at, cr - at));
    at = cr + 1;
    if (at < page.size() && page[at] == '\n') ++at;
  }
  std::size_t next = 0;
  auto at_end = [&] { return next >= lines.size(); };
  // Past the end a read gives the empty line.
  auto read = [&]() -> std::string { return at_end() ? std::string() : lines[next++]; };
  auto holds = [](std::string_view line, std::string_view marker) {
    return TextFind(marker, line) > 0;
  };
  while (!at_end()) {
    std::string_view line = lines[next++];
    if (holds(line, kBaseMarker)) line.remove_prefix(TextFind("\"", line));
    if (holds(line, kTableMarker)) break;
  }
  auto after_first = [](std::string_view line, std::string_view byte) {
    return TextSlice(line, static_cast<std::ptrdiff_t>(TextFind(byte, line)) + 1,
                     static_cast<std::ptrdiff_t>(line.size()));
  };
  while (!at_end()) {
    const std::string anchor = read();
    if (!holds(anchor, kAnchorMarker)) continue;
    const std::string_view rest = after_first(anchor, "\"");
    std::string joined(TextSlice(rest, 1, static_cast<std::ptrdiff_t>(TextFind("\"", rest)) - 1));
    const std::string date = read();
    const std::string size = read();
    joined += ' ';
    joined += after_first(date, ">");
    joined += ' ';
    joined += after_first(size, ">");
    TTextList desc;
    if (holds(read(), kOpenerMarker)) {
      std::string text = read();
      for (;;) {
        StripMarkup(text);
        desc.Append(text);
        text = read();
        if (holds(text, kRowEndMarker) || at_end()) break;
      }
    }
    const RowTexts row = SplitRowText(joined);
    list.Append(row.LinkDir, row.Name, row.Date, row.Size, desc);
  }
}

}  // namespace areasearch::testing

#endif  // AREASEARCH_TESTS_SUPPORT_LISTING_MODEL_H_
