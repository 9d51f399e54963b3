#include "search/description_search.h"

#include <cstring>

#include "catalogue/listing_reader.h"
#include "text/text.h"

namespace areasearch {

namespace {

// How common a lowered byte is in the descriptions of a file area, as a
// rank: the blank first, then the letters from the most to the least
// frequent in English, the digits, and everything else as rare.
int Commonness(char c) {
  static constexpr std::string_view kByFrequency = " etaoinsrhldcumfpgwybvk0123456789xjqz";
  const std::size_t rank = kByFrequency.find(c);
  return rank == std::string_view::npos ? 0 : static_cast<int>(kByFrequency.size() - rank);
}

}  // namespace

DescriptionMatcher::DescriptionMatcher(std::string_view target)
    : lowered_target_(TextLower(target)) {
  for (std::size_t i = 1; i < lowered_target_.size(); ++i) {
    if (Commonness(lowered_target_[i]) < Commonness(lowered_target_[anchor_])) anchor_ = i;
  }
}

// The same answer as TextFind(target, TextLower(line)) > 0 for some line.
// The lines lie back to back, so they are lowered together into scratch_ and
// searched in one go: the anchor byte is looked for, and the whole target is
// compared where it would then begin. A match that runs from one line into
// the next does not count, and the search goes on from the start of the next
// line.
bool DescriptionMatcher::Holds(TextListView desc) {
  // An empty target is in no line, and TextFind says so; stop here.
  const std::size_t size = lowered_target_.size();
  if (size == 0) return false;
  const std::string_view bytes = desc.Bytes();
  if (bytes.size() < size) return false;
  scratch_.resize(bytes.size());
  const char* from = bytes.data();
  char* lowered = scratch_.data();
  for (std::size_t k = 0; k < bytes.size(); ++k) lowered[k] = LowerByte(from[k]);
  const char anchor_byte = lowered_target_[anchor_];
  const std::size_t last = bytes.size() - size;  // the last place a match can begin
  std::size_t line = 0;
  std::size_t line_end = 0;
  for (std::size_t at = 0; at <= last;) {
    const void* found = std::memchr(lowered + at + anchor_, anchor_byte, last - at + 1);
    if (found == nullptr) return false;
    at = static_cast<std::size_t>(static_cast<const char*>(found) - lowered) - anchor_;
    if (std::memcmp(lowered + at, lowered_target_.data(), size) != 0) {
      ++at;
      continue;
    }
    // The line that holds the match's first byte.
    while (line_end <= at) line_end = desc.Ends()[line++];
    if (at + size <= line_end) return true;
    // Every later match that begins in this line runs past its end too.
    at = line_end;
  }
  return false;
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
