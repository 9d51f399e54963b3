#include "search/description_search.h"

#include "catalogue/listing_reader.h"
#include "text/text.h"

namespace areasearch {

DescriptionMatcher::DescriptionMatcher(std::string_view target)
    : lowered_target_(TextLower(target)) {}

// The same answer as TextFind(target, TextLower(line)) > 0 for some line.
// The lines lie back to back, so they are lowered together into scratch_ and
// searched in one go; a match that runs from one line into the next does not
// count, and the search goes on from the start of the next line.
bool DescriptionMatcher::Holds(TextListView desc) {
  // An empty target is in no line, and TextFind says so; stop here.
  if (lowered_target_.empty()) return false;
  const std::string_view bytes = desc.Bytes();
  if (bytes.size() < lowered_target_.size()) return false;
  scratch_.resize(bytes.size());
  const char* from = bytes.data();
  char* to = scratch_.data();
  for (std::size_t k = 0; k < bytes.size(); ++k) to[k] = LowerByte(from[k]);
  const std::string_view lowered(scratch_.data(), bytes.size());
  std::size_t line = 0;
  std::size_t line_end = 0;
  for (std::size_t start = 0;;) {
    const std::size_t found = TextFind(lowered_target_, lowered.substr(start));
    if (found == 0) return false;
    const std::size_t at = start + found - 1;
    // The line that holds the match's first byte.
    while (line_end <= at) {
      const std::string_view text = desc.Text(line++);
      line_end = static_cast<std::size_t>(text.data() - bytes.data()) + text.size();
    }
    if (at + lowered_target_.size() <= line_end) return true;
    start = line_end;
  }
}

std::size_t SearchListing(TextIo& io, TTextFile& listing_file, std::string_view path,
                          std::string_view target, TFileObjList& found) {
  class KeepMatches final : public EntrySink {
   public:
    KeepMatches(std::string_view target, TFileObjList& found) : matcher_(target), found_(found) {}
    void TakeEntry(std::string_view joined, const TTextList& desc) override {
      if (!matcher_.Holds(desc)) return;
      const RowTexts row = SplitRowText(joined);
      found_.Append(row.LinkDir, row.Name, row.Date, row.Size, desc);
    }

   private:
    DescriptionMatcher matcher_;
    TFileObjList& found_;
  } keep(target, found);
  return ReadListing(io, listing_file, path, keep);
}

void SearchDescriptions(const TFileObjList* all, TFileObjList& found, std::string_view target) {
  if (all == nullptr) return;
  DescriptionMatcher matcher(target);
  for (std::size_t i = 0; i < all->Count(); ++i) {
    const TFileObj& entry = all->Object(i);
    if (!matcher.Holds(entry.Desc)) continue;
    // The copy holds every line as stored, in its own storage.
    found.Append(entry.LinkDir, entry.Name, entry.Date, entry.Size, entry.Desc);
  }
}

}  // namespace areasearch
