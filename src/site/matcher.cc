#include "site/matcher.h"

#include <algorithm>

namespace areasearch {
namespace {

// Adds [begin, end) to sorted, merged `marks`. It may reach back over the last marks (an
// occurrence of a long term reported after a short one in a later piece), never before
// them all: it ends after the last mark begins.
void AddMerged(std::vector<Mark>& marks, std::size_t begin, std::size_t end) {
  if (begin >= end) return;
  while (!marks.empty() && begin <= marks.back().end && end >= marks.back().begin) {
    begin = std::min(begin, marks.back().begin);
    end = std::max(end, marks.back().end);
    marks.pop_back();
  }
  marks.push_back({begin, end});
}

}  // namespace

RowMatcher::RowMatcher(const std::vector<QueryTerm>& terms, SearchIn in) : terms_(terms), in_(in) {
  for (const QueryTerm& term : terms_) {
    finders_.emplace_back(term.folded);
    overlap_ = std::max(overlap_, term.folded.size() - 1);
  }
  term_found_.resize(terms_.size());
}

void RowMatcher::FindTerms(const std::string_view* parts, std::size_t count) {
  stream_.Start(parts, count, false, overlap_);
  while (terms_found_ != terms_.size() && stream_.Next()) {
    const std::string_view text = stream_.text();
    const std::size_t fresh = stream_.fresh();
    for (std::size_t t = 0; t < finders_.size(); ++t) {
      if (term_found_[t]) continue;
      const std::size_t m = finders_[t].size();
      const std::size_t from = fresh + 1 > m ? fresh + 1 - m : 0;
      if (finders_[t].Find(text, from) != std::string_view::npos) {
        term_found_[t] = true;
        ++terms_found_;
      }
    }
  }
}

bool RowMatcher::Matches(const RowText& row) {
  if (terms_.empty()) return true;
  std::fill(term_found_.begin(), term_found_.end(), false);
  terms_found_ = 0;
  if (in_ != SearchIn::kDesc) {
    const std::string_view name = row.name;
    FindTerms(&name, 1);
  }
  if (terms_found_ != terms_.size() && in_ != SearchIn::kName && row.description_count != 0) {
    parts_.assign(row.description.begin(),
                  row.description.begin() + static_cast<std::ptrdiff_t>(row.description_count));
    FindTerms(parts_.data(), parts_.size());
  }
  return terms_found_ == terms_.size();
}

void RowMatcher::MarkTerms(const std::string_view* parts, std::size_t count,
                           std::vector<Mark>& marks) {
  marks.clear();
  stream_.Start(parts, count, true, overlap_);
  while (stream_.Next()) {
    const std::string_view text = stream_.text();
    found_.clear();
    for (const TermFinder& finder : finders_) {
      const std::size_t m = finder.size();
      finder.ForEach(text, stream_.fresh(), [&](std::size_t at) {
        // Reordered marks at either end may come from later or earlier source bytes.
        const std::size_t last = at + m - 1;
        found_.push_back({std::min(stream_.SourceBegin(at), stream_.SourceBegin(last)),
                          std::max(stream_.SourceEnd(at), stream_.SourceEnd(last))});
      });
    }
    std::sort(found_.begin(), found_.end(),
              [](const Mark& a, const Mark& b) { return a.begin < b.begin; });
    for (const Mark& mark : found_) AddMerged(marks, mark.begin, mark.end);
  }
}

void RowMatcher::MarkRow(const RowText& row, RowMarks& marks) {
  marks.name.clear();
  marks.description.resize(row.description_count);
  for (auto& line : marks.description) line.clear();
  if (terms_.empty()) return;
  if (in_ != SearchIn::kDesc) {
    const std::string_view name = row.name;
    MarkTerms(&name, 1, marks.name);
  }
  if (in_ == SearchIn::kName || row.description_count == 0) return;
  parts_.assign(row.description.begin(),
                row.description.begin() + static_cast<std::ptrdiff_t>(row.description_count));
  MarkTerms(parts_.data(), parts_.size(), joined_marks_);
  // Cut at line ends: the part of each mark in each line it covers. Line i starts in the
  // join after the lines before it and their blanks; marks and lines both go forward.
  std::size_t line = 0;
  std::size_t line_begin = 0;
  for (const Mark& mark : joined_marks_) {
    while (line < parts_.size() && mark.begin >= line_begin + parts_[line].size()) {
      line_begin += parts_[line].size() + 1;
      ++line;
    }
    std::size_t i = line;
    std::size_t begin = line_begin;
    while (i < parts_.size() && begin < mark.end) {
      const std::size_t end = begin + parts_[i].size();
      AddMerged(marks.description[i], std::max(mark.begin, begin) - begin,
                std::min(mark.end, end) - begin);
      begin = end + 1;
      ++i;
    }
  }
}

}  // namespace areasearch
