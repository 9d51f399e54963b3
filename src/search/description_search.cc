#include "search/description_search.h"

#include "catalogue/listing_reader.h"
#include "text/text.h"
#include "text/vector_sse2.h"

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

char FoldOf(char lowered) { return lowered >= 'a' && lowered <= 'z' ? 32 : 0; }

}  // namespace

DescriptionMatcher::DescriptionMatcher(std::string_view target)
    : lowered_target_(TextLower(target)), fold_(lowered_target_.size(), 0) {
  for (std::size_t i = 0; i < lowered_target_.size(); ++i) fold_[i] = FoldOf(lowered_target_[i]);
  for (std::size_t i = 1; i < lowered_target_.size(); ++i) {
    if (Commonness(lowered_target_[i]) < Commonness(lowered_target_[first_probe_])) {
      first_probe_ = i;
    }
  }
  second_probe_ = first_probe_;
  for (std::size_t i = 0; i < lowered_target_.size(); ++i) {
    if (i == first_probe_) continue;
    if (second_probe_ == first_probe_ ||
        Commonness(lowered_target_[i]) < Commonness(lowered_target_[second_probe_])) {
      second_probe_ = i;
    }
  }
  if (!lowered_target_.empty()) {
    probe_ = ByteProbe{
        lowered_target_[first_probe_], fold_[first_probe_], lowered_target_[second_probe_],
        fold_[second_probe_],
        static_cast<std::ptrdiff_t>(second_probe_) - static_cast<std::ptrdiff_t>(first_probe_)};
  }
}

bool DescriptionMatcher::MatchesAt(const char* bytes) const {
  const std::size_t size = lowered_target_.size();
  unsigned char differ = 0;
  for (std::size_t k = 0; k < size; ++k) {
    differ |= static_cast<unsigned char>((bytes[k] | fold_[k]) ^ lowered_target_[k]);
  }
  return differ == 0;
}

// The places where both probe bytes match, in either letter case, are found
// first, 16 at a time where the vectors allow; the whole target is compared
// only there.
template <typename Counts>
bool DescriptionMatcher::Find(VectorLevel level, const char* data, std::size_t size,
                              Counts counts) const {
  const std::size_t target_size = lowered_target_.size();
  if (target_size == 0 || size < target_size) return false;
  const std::size_t places = size - target_size + 1;  // where a match can begin
  const char first = lowered_target_[first_probe_];
  const char first_fold = fold_[first_probe_];
  const char second = lowered_target_[second_probe_];
  const char second_fold = fold_[second_probe_];
  std::size_t at = 0;
#ifdef AREASEARCH_X86_64
  if (level != VectorLevel::kPortable) {
    using sse2::Vector;
    const Vector want_first = Vector::Splat(first);
    const Vector fold_first = Vector::Splat(first_fold);
    const Vector want_second = Vector::Splat(second);
    const Vector fold_second = Vector::Splat(second_fold);
    // 16 places at a time, while both probes' 16 bytes lie within the bytes.
    for (; at + Vector::kWidth <= places; at += Vector::kWidth) {
      const Vector a = Vector::Load(data + at + first_probe_);
      const Vector b = Vector::Load(data + at + second_probe_);
      const Vector hit = ((a | fold_first) == want_first) & ((b | fold_second) == want_second);
      std::uint32_t candidates = hit.TopBits();
      while (candidates != 0) {
        const std::size_t place = at + static_cast<std::size_t>(__builtin_ctz(candidates));
        candidates &= candidates - 1;
        if (MatchesAt(data + place) && counts(place)) return true;
      }
    }
  }
#else
  (void)level;
#endif
  for (; at < places; ++at) {
    if (static_cast<char>(data[at + first_probe_] | first_fold) != first ||
        static_cast<char>(data[at + second_probe_] | second_fold) != second) {
      continue;
    }
    if (MatchesAt(data + at) && counts(at)) return true;
  }
  return false;
}

// The same answer as TextFind(target, TextLower(line)) > 0 for some line.
// The lines lie back to back and are searched in one go, as they are; a
// match that runs from one line into the next does not count.
bool DescriptionMatcher::HoldsAt(VectorLevel level, TextListView desc) const {
  const std::string_view bytes = desc.Bytes();
  const std::size_t* const ends = desc.Ends();
  std::size_t line = 0;
  return Find(level, bytes.data(), bytes.size(), [&](std::size_t at) {
    // The places come from the left, so the line that holds one only moves on.
    while (ends[line] <= at) ++line;
    return at + lowered_target_.size() <= ends[line];
  });
}

bool DescriptionMatcher::HoldsInLinesAsReadAt(VectorLevel level,
                                              const std::vector<std::string_view>& lines) const {
  if (lines.empty()) return false;
  const char* const begin = lines.front().data();
  const char* const end = lines.back().data() + lines.back().size();
  std::size_t line = 0;
  return Find(level, begin, static_cast<std::size_t>(end - begin), [&](std::size_t at) {
    const char* const place = begin + at;
    // The line that holds the place or comes next after it; a match counts
    // only within a line.
    while (place >= lines[line].data() + lines[line].size()) ++line;
    return place >= lines[line].data() &&
           place + lowered_target_.size() <= lines[line].data() + lines[line].size();
  });
}

bool DescriptionMatcher::HoldsInMarkedLines(const LineBlock& block,
                                            const std::vector<std::string_view>& lines) const {
  if (lines.empty() || lowered_target_.empty()) return false;
  const char* const data = block.data();
  const std::size_t begin = static_cast<std::size_t>(lines.front().data() - data);
  const std::size_t end =
      static_cast<std::size_t>(lines.back().data() + lines.back().size() - data);
  std::size_t line = 0;
  // Each mark is a place of the probe's first byte; the target would begin
  // first_probe_ bytes before it.
  for (std::size_t at = NextMark(block.probe_marks(), begin + first_probe_, end); at < end;
       at = NextMark(block.probe_marks(), at + 1, end)) {
    const char* const place = data + (at - first_probe_);
    while (place >= lines[line].data() + lines[line].size()) {
      if (++line == lines.size()) return false;
    }
    if (place >= lines[line].data() &&
        place + lowered_target_.size() <= lines[line].data() + lines[line].size() &&
        MatchesAt(place)) {
      return true;
    }
  }
  return false;
}

MatchingRows::MatchingRows(std::string_view target, TFileObjList& found)
    : matcher_(target), entries_(&found) {}

MatchingRows::MatchingRows(std::string_view target, FoundRows& found)
    : matcher_(target), rows_(&found) {}

template <typename Lines>
void MatchingRows::Keep(const ListingRow& row, const Lines& lines) {
  const RowTexts texts = classic_.Texts(row);
  if (rows_ != nullptr) {
    rows_->Append(texts.Name, texts.Date, texts.Size, lines);
  } else {
    entries_->Append(texts.LinkDir, texts.Name, texts.Date, texts.Size, lines);
  }
}

void MatchingRows::TakeRow(ListingRow& row) {
  classic_.CleanDescription(row.description);
  // Lines as read are searched where they lie, and copied once into the
  // list when they match.
  if (classic_.AsRead()) {
    const LineBlock* const block = row.description.block();
    if (block != nullptr ? !matcher_.HoldsInMarkedLines(*block, classic_.LinesAsRead())
                         : !matcher_.HoldsInLinesAsRead(classic_.LinesAsRead())) {
      return;
    }
    Keep(row, classic_.LinesAsRead());
    return;
  }
  if (!matcher_.Holds(classic_.Lines())) return;
  Keep(row, classic_.Lines());
}

ListingRead SearchListing(TextIo& io, ListingFile& file, std::string_view target,
                          TFileObjList& found) {
  MatchingRows matching(target, found);
  return ReadListing(io, file, matching);
}

}  // namespace areasearch
