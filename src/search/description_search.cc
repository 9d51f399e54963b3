#include "search/description_search.h"

#include "text/text.h"

namespace areasearch {
namespace {

// Whether the lowered `line` holds `lowered_target`, without building the
// lowered line: the same answer as TextFind(target, TextLower(line)) > 0.
bool HoldsLowered(std::string_view lowered_target, std::string_view line) {
  if (lowered_target.empty() || lowered_target.size() > line.size()) return false;
  const std::size_t last_start = line.size() - lowered_target.size();
  const char first = lowered_target[0];
  for (std::size_t i = 0; i <= last_start; ++i) {
    if (LowerByte(line[i]) != first) continue;
    std::size_t k = 1;
    while (k < lowered_target.size() && LowerByte(line[i + k]) == lowered_target[k]) ++k;
    if (k == lowered_target.size()) return true;
  }
  return false;
}

bool DescriptionHolds(const TTextList& desc, std::string_view lowered_target) {
  for (std::size_t line = 0; line < desc.Count(); ++line) {
    if (HoldsLowered(lowered_target, desc.Text(line))) return true;
  }
  return false;
}

TTextList CopyLines(const TTextList& lines) {
  TTextList copy;
  for (std::size_t i = 0; i < lines.Count(); ++i) copy.Append(lines.Text(i));
  return copy;
}

}  // namespace

void SearchDescriptions(const TFileObjList* all, TFileObjList& found, std::string_view target) {
  if (all == nullptr) return;
  const std::string lowered_target = TextLower(target);
  for (std::size_t i = 0; i < all->Count(); ++i) {
    const TFileObj& entry = all->Object(i);
    if (!DescriptionHolds(entry.Desc, lowered_target)) continue;
    found.Append(entry.LinkDir, entry.Name, entry.Date, entry.Size, CopyLines(entry.Desc));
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
