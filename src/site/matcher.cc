#include "site/matcher.h"

#include <algorithm>

namespace areasearch {
namespace {

bool Holds(std::string_view text, std::string_view term) {
  return text.find(term) != std::string_view::npos;
}

// The source ranges of every occurrence of the terms in `folded`, sorted by start.
void Occurrences(const FoldedText& folded, const std::vector<QueryTerm>& terms,
                 std::vector<Mark>& out) {
  out.clear();
  const std::string_view text = folded.text;
  for (const QueryTerm& term : terms) {
    for (std::size_t at = text.find(term.folded); at != std::string_view::npos;
         at = text.find(term.folded, at + 1)) {
      out.push_back({folded.source_begin[at], folded.source_end[at + term.folded.size() - 1]});
    }
  }
  std::sort(out.begin(), out.end(), [](const Mark& a, const Mark& b) { return a.begin < b.begin; });
}

// Adds [begin, end) to sorted, merged `marks`, merging it with a mark it overlaps or touches.
void AddMerged(std::vector<Mark>& marks, std::size_t begin, std::size_t end) {
  if (begin >= end) return;
  if (!marks.empty() && begin <= marks.back().end) {
    marks.back().end = std::max(marks.back().end, end);
    return;
  }
  marks.push_back({begin, end});
}

// Lower-cases `text` (A to Z) into `out`, appending; returns false when a byte is outside
// printable ASCII, where only the full folding gives the right text.
bool AppendLowerPrintable(std::string_view text, std::string& out) {
  const std::size_t start = out.size();
  out.resize(start + text.size());
  char* to = out.data() + start;
  unsigned outside = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    outside |= static_cast<unsigned>(byte < 0x20) | static_cast<unsigned>(byte >= 0x7F);
    *to++ = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  }
  return outside == 0;
}

// The folded form of `text`. For printable ASCII with no run of blanks and no blank at
// either end (as the shown description lines are) folding is lower-casing, done in one pass.
void FoldShown(std::string_view text, std::string& out) {
  out.clear();
  if (AppendLowerPrintable(text, out) && text.find("  ") == std::string_view::npos &&
      (text.empty() || (text.front() != ' ' && text.back() != ' '))) {
    return;
  }
  FoldInto(text, out);
}

}  // namespace

RowMatcher::RowMatcher(const std::vector<QueryTerm>& terms, SearchIn in) : terms_(terms), in_(in) {}

bool RowMatcher::Matches(const RowText& row) {
  if (terms_.empty()) return true;
  const bool names = in_ != SearchIn::kDesc;
  const bool descriptions = in_ != SearchIn::kName;
  if (names) FoldShown(row.name, folded_name_);
  bool description_folded = false;
  for (const QueryTerm& term : terms_) {
    if (names && Holds(folded_name_, term.folded)) continue;
    if (!descriptions) return false;
    if (!description_folded) {
      // The lines are trimmed with single blanks inside: joined and lower-cased in one pass
      // where they are ASCII, else joined and folded.
      folded_description_.clear();
      bool ascii = true;
      for (std::size_t i = 0; i < row.description_count && ascii; ++i) {
        if (i != 0) folded_description_.push_back(' ');
        ascii = AppendLowerPrintable(row.description[i], folded_description_);
      }
      // Lines not trimmed or with runs of blanks take the full folding too.
      const std::string_view joined = folded_description_;
      if (ascii && (joined.find("  ") != std::string_view::npos ||
                    (!joined.empty() && (joined.front() == ' ' || joined.back() == ' ')))) {
        ascii = false;
      }
      if (!ascii) {
        joined_.clear();
        for (std::size_t i = 0; i < row.description_count; ++i) {
          if (i != 0) joined_.push_back(' ');
          joined_.append(row.description[i]);
        }
        FoldInto(joined_, folded_description_);
      }
      description_folded = true;
    }
    if (!Holds(folded_description_, term.folded)) return false;
  }
  return true;
}

void RowMatcher::MarkRow(const RowText& row, RowMarks& marks) {
  marks.name.clear();
  marks.description.resize(row.description_count);
  for (auto& line : marks.description) line.clear();
  if (terms_.empty()) return;
  FoldedText folded;
  std::vector<Mark> found;
  if (in_ != SearchIn::kDesc) {
    FoldWithSources(row.name, folded);
    Occurrences(folded, terms_, found);
    for (const Mark& mark : found) AddMerged(marks.name, mark.begin, mark.end);
  }
  if (in_ == SearchIn::kName || row.description_count == 0) return;
  // The lines joined with a blank, as they are compared; each line's start in the join.
  std::vector<std::size_t> starts;
  joined_.clear();
  for (std::size_t i = 0; i < row.description_count; ++i) {
    if (i != 0) joined_.push_back(' ');
    starts.push_back(joined_.size());
    joined_.append(row.description[i]);
  }
  FoldWithSources(joined_, folded);
  Occurrences(folded, terms_, found);
  for (const Mark& mark : found) {
    // Cut at line ends: the part of the mark in each line it covers.
    for (std::size_t i = 0; i < row.description_count; ++i) {
      const std::size_t line_begin = starts[i];
      const std::size_t line_end = line_begin + row.description[i].size();
      if (mark.end <= line_begin) break;
      if (mark.begin >= line_end) continue;
      AddMerged(marks.description[i], std::max(mark.begin, line_begin) - line_begin,
                std::min(mark.end, line_end) - line_begin);
    }
  }
}

}  // namespace areasearch
