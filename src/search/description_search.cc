#include "search/description_search.h"

#include "text/text.h"

namespace areasearch {
namespace {

// Whether one of the description lines holds `lowered_target` once lowered:
// the same answer as TextFind(target, TextLower(line)) > 0 for some line.
// Each line is lowered into `scratch`, whose room serves every line.
bool DescriptionHolds(const TTextList& desc, std::string_view lowered_target,
                      std::string& scratch) {
  for (std::size_t i = 0; i < desc.Count(); ++i) {
    std::string_view line = desc.Text(i);
    if (line.size() < lowered_target.size()) continue;
    scratch.resize(line.size());
    const char* from = line.data();
    char* to = scratch.data();
    for (std::size_t k = 0; k < line.size(); ++k) to[k] = LowerByte(from[k]);
    if (TextFind(lowered_target, scratch) > 0) return true;
  }
  return false;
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
