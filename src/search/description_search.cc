#include "search/description_search.h"

#include "text/text.h"

namespace areasearch {
namespace {

// Whether one of the description lines holds `lowered_target` once lowered:
// the same answer as TextFind(target, TextLower(line)) > 0 for some line.
// The lines lie back to back, so they are lowered together into `scratch`
// and searched in one go; a match that runs from one line into the next does
// not count, and the search goes on from the start of the next line.
bool DescriptionHolds(const TTextList& desc, std::string_view lowered_target,
                      std::string& scratch) {
  const std::string_view bytes = desc.Bytes();
  if (bytes.size() < lowered_target.size()) return false;
  scratch.resize(bytes.size());
  const char* from = bytes.data();
  char* to = scratch.data();
  for (std::size_t k = 0; k < bytes.size(); ++k) to[k] = LowerByte(from[k]);
  const std::string_view lowered = scratch;
  std::size_t line = 0;
  std::size_t line_end = 0;
  for (std::size_t start = 0;;) {
    const std::size_t found = TextFind(lowered_target, lowered.substr(start));
    if (found == 0) return false;
    const std::size_t at = start + found - 1;
    // The line that holds the match's first byte.
    while (line_end <= at) {
      const std::string_view text = desc.Text(line++);
      line_end = static_cast<std::size_t>(text.data() - bytes.data()) + text.size();
    }
    if (at + lowered_target.size() <= line_end) return true;
    start = line_end;
  }
}

}  // namespace

void SearchDescriptions(const TFileObjList* all, TFileObjList& found, std::string_view target) {
  if (all == nullptr) return;
  const std::string lowered_target = TextLower(target);
  // An empty target is in no line, and TextFind says so; stop here.
  if (lowered_target.empty()) return;
  std::string scratch;
  for (std::size_t i = 0; i < all->Count(); ++i) {
    const TFileObj& entry = all->Object(i);
    if (!DescriptionHolds(entry.Desc, lowered_target, scratch)) continue;
    // The copy holds every line as stored, in its own storage.
    found.Append(entry.LinkDir, entry.Name, entry.Date, entry.Size, TTextList(entry.Desc));
  }
}

bool FindMatches(const TFileObjList& all, TFileObjList& found, std::string_view target,
                 std::string& match_count_text) {
  SearchDescriptions(&all, found, target);
  const std::size_t count = found.Count();
  match_count_text = IntText(static_cast<std::int32_t>(count));
  return count > 0;
}

}  // namespace areasearch
