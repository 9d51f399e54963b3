#include "webtext/fold.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "webtext/code_pages.h"
#include "webtext/unicode_tables.h"
#include "webtext/utf8.h"

namespace areasearch::webtext {
namespace {

constexpr char32_t kHangulFirst = 0xAC00;
constexpr char32_t kHangulLast = 0xD7A3;

// A to Z lower-cased; every other byte below 128 as it is.
constexpr char FoldAsciiByte(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

}  // namespace

void FoldStream::Start(const std::string_view* parts, std::size_t count, bool sources,
                       std::size_t overlap) {
  parts_ = parts;
  count_ = count;
  sources_ = sources;
  overlap_ = overlap;
  part_ = 0;
  position_ = 0;
  part_base_ = 0;
  folded_all_ = count == 0;
  given_all_ = false;
  text_.clear();
  begin_.clear();
  end_.clear();
  ready_ = fresh_ = last_start_ = 0;
  marks_.clear();
  blank_ = false;
  after_latin_greek_ = false;
  peak_room_ = 0;
}

bool FoldStream::Next() {
  if (given_all_) return false;
  // Keep the end of the piece given last, and what waited after it.
  const std::size_t keep = std::min(overlap_, ready_);
  const std::size_t drop = ready_ - keep;
  if (drop != 0) {
    text_.erase(0, drop);
    if (sources_) {
      begin_.erase(begin_.begin(), begin_.begin() + static_cast<std::ptrdiff_t>(drop));
      end_.erase(end_.begin(), end_.begin() + static_cast<std::ptrdiff_t>(drop));
    }
    last_start_ -= drop;
  }
  fresh_ = keep;
  while (!folded_all_ && text_.size() < keep + kPieceBytes) Step();
  peak_room_ = std::max(peak_room_, text_.capacity() + marks_.capacity() * sizeof(PendingMark) +
                                        (begin_.capacity() + end_.capacity()) * 4);
  if (folded_all_) {
    FlushMarks();
    ready_ = text_.size();
    given_all_ = true;
    return ready_ > fresh_;
  }
  ready_ = std::max(last_start_, fresh_);
  return true;
}

// Folds the next stretch of the source: a run of ASCII bytes (at most a piece), one
// character, or the blank that joins two parts.
void FoldStream::Step() {
  const std::string_view part = parts_[part_];
  const std::size_t before = text_.size();
  if (position_ == part.size()) {
    FlushMarks();
    ++part_;
    const std::uint32_t join = part_base_ + static_cast<std::uint32_t>(part.size());
    if (part_ == count_) {
      folded_all_ = true;
      return;
    }
    Blank(join, join + 1);
    part_base_ = join + 1;
    position_ = 0;
    if (text_.size() > before) last_start_ = before;
    return;
  }
  const std::size_t i = position_;
  if (static_cast<unsigned char>(part[i]) < 0x80) {
    std::size_t end = i + 1;
    const std::size_t limit = std::min(part.size(), i + kPieceBytes);
    while (end < limit && static_cast<unsigned char>(part[end]) < 0x80) ++end;
    AsciiRun(part, i, end, part_base_);
    position_ = end;
    if (text_.size() > before) last_start_ = text_.size() - 1;
    return;
  }
  char32_t code;
  const std::size_t length = DecodeUtf8(part, i, code);
  const std::uint32_t begin = part_base_ + static_cast<std::uint32_t>(i);
  const std::uint32_t end = begin + static_cast<std::uint32_t>(length);
  position_ = i + length;
  if (code >= kHangulFirst && code <= kHangulLast) {
    const char32_t index = code - kHangulFirst;
    Code(0x1100 + index / 588, begin, end);
    Code(0x1161 + (index % 588) / 28, begin, end);
    if (index % 28 != 0) Code(0x11A7 + index % 28, begin, end);
  } else {
    const std::uint32_t entry = FoldEntry(code);
    const std::uint32_t count = FoldLength(entry);
    if (count == 0) {
      Code(code, begin, end);
    } else {
      const char32_t* folded = kFoldPool + FoldStart(entry);
      for (std::uint32_t k = 0; k < count; ++k) {
        if (folded[k] < 0x80) {
          Ascii(static_cast<char>(folded[k]), begin, end);
        } else {
          Code(folded[k], begin, end);
        }
      }
    }
  }
  // Marks waiting in the run wrote nothing yet: the last character is still the one before.
  if (text_.size() > before) last_start_ = before;
}

// The ASCII bytes [begin, end) of `text`, each its own source character: the hot path,
// written straight into room made for the whole run.
void FoldStream::AsciiRun(std::string_view text, std::size_t begin, std::size_t end,
                          std::uint32_t base) {
  FlushMarks();
  if (sources_) {
    for (std::size_t i = begin; i < end; ++i) {
      const auto at = base + static_cast<std::uint32_t>(i);
      Ascii(FoldAsciiByte(text[i]), at, at + 1);
    }
    return;
  }
  const std::size_t start = text_.size();
  text_.resize(start + (end - begin));
  char* out = text_.data() + start;
  // Most runs hold no control and no two blanks in a row: folding them is lower-casing,
  // in passes without an early exit, which the compiler makes vector loops.
  unsigned irregular = static_cast<unsigned>(blank_ && text[begin] == ' ');
  for (std::size_t i = begin; i < end; ++i) {
    irregular |= static_cast<unsigned>(static_cast<unsigned char>(text[i]) < 0x20);
  }
  for (std::size_t i = begin + 1; i < end; ++i) {
    irregular |= static_cast<unsigned>(text[i] == ' ') & static_cast<unsigned>(text[i - 1] == ' ');
  }
  if (irregular == 0) {
    for (std::size_t i = begin; i < end; ++i) out[i - begin] = FoldAsciiByte(text[i]);
    const char last = out[end - begin - 1];
    blank_ = last == ' ';
    after_latin_greek_ = last >= 'a' && last <= 'z';
    return;
  }
  bool blank = blank_;
  bool latin = after_latin_greek_;
  for (std::size_t i = begin; i < end; ++i) {
    const char c = text[i];
    if (IsAsciiWhiteSpace(c)) {
      if (!blank) *out++ = ' ';
      blank = true;
      latin = false;
      continue;
    }
    const char lower = FoldAsciiByte(c);
    *out++ = lower;
    blank = false;
    latin = lower >= 'a' && lower <= 'z';
  }
  blank_ = blank;
  after_latin_greek_ = latin;
  text_.resize(static_cast<std::size_t>(out - text_.data()));
}

// A source character [begin, end) that folds to the one ASCII byte `c`.
void FoldStream::Ascii(char c, std::uint32_t begin, std::uint32_t end) {
  FlushMarks();
  if (IsAsciiWhiteSpace(c)) {
    Blank(begin, end);
    return;
  }
  after_latin_greek_ = c >= 'a' && c <= 'z';
  blank_ = false;
  text_.push_back(c);
  if (sources_) {
    begin_.push_back(begin);
    end_.push_back(end);
  }
}

// One code point of a source character's folded form.
void FoldStream::Code(char32_t code, std::uint32_t begin, std::uint32_t end) {
  const std::uint32_t entry = FoldEntry(code);
  if (entry & kFoldWhiteSpace) {
    FlushMarks();
    Blank(begin, end);
    return;
  }
  if (CombiningClass(entry) != 0) {
    marks_.push_back({code, entry, begin, end});
    if (marks_.size() == kMaxOrderedMarks) FlushMarks();
    return;
  }
  FlushMarks();
  Emit(code, entry, begin, end);
}

// Writes a code point in its place: a dropped mark widens the range of the character it
// follows, so that a mark never splits a letter from its accents.
void FoldStream::Emit(char32_t code, std::uint32_t entry, std::uint32_t begin, std::uint32_t end) {
  if (entry & kFoldDroppedMark) {
    if (after_latin_greek_) {
      if (sources_) {
        for (std::size_t i = last_start_; i < end_.size(); ++i) end_[i] = end;
      }
      return;
    }
  } else {
    after_latin_greek_ = (entry & kFoldLatinGreek) != 0;
  }
  blank_ = false;
  AppendUtf8(code, text_);
  if (sources_) {
    begin_.resize(text_.size(), begin);
    end_.resize(text_.size(), end);
  }
}

void FoldStream::Blank(std::uint32_t begin, std::uint32_t end) {
  after_latin_greek_ = false;
  if (blank_) {
    if (sources_ && !end_.empty()) end_.back() = end;
    return;
  }
  blank_ = true;
  text_.push_back(' ');
  if (sources_) {
    begin_.push_back(begin);
    end_.push_back(end);
  }
}

// Writes the waiting run of marks in canonical order: sorted by combining class, marks of
// one class in the order they came (a stable sort, as the Unicode algorithm defines it).
void FoldStream::FlushMarks() {
  if (marks_.empty()) return;
  const auto lower_class = [](const PendingMark& a, const PendingMark& b) {
    return CombiningClass(a.entry) < CombiningClass(b.entry);
  };
  // Most runs come in order already: one look, and no sort.
  if (!std::is_sorted(marks_.begin(), marks_.end(), lower_class)) {
    std::stable_sort(marks_.begin(), marks_.end(), lower_class);
  }
  // A run is written within one Step, whose bytes are held back from their start: a piece
  // never ends inside a run, whose bytes are not in source order.
  for (const PendingMark& mark : marks_) Emit(mark.code, mark.entry, mark.begin, mark.end);
  marks_.clear();
}

std::u32string_view FoldedForm(char32_t code) {
  if (code >= kHangulFirst && code <= kHangulLast) return {};
  const std::uint32_t entry = FoldEntry(code);
  const std::uint32_t count = FoldLength(entry);
  if (count == 0) return {};
  return std::u32string_view(kFoldPool + FoldStart(entry), count);
}

void FoldSourceLeadBytes(char32_t wanted, bool (&lead)[256]) {
  const auto lead_byte = [](char32_t code) {
    return code < 0x800 ? 0xC0 | code >> 6 : code < 0x10000 ? 0xE0 | code >> 12 : 0xF0 | code >> 18;
  };
  if (wanted >= 0x80) lead[lead_byte(wanted)] = true;
  if (wanted >= 0x1100 && wanted <= 0x11FF) {
    for (char32_t code = kHangulFirst; code <= kHangulLast; code += 0x100) {
      lead[lead_byte(code)] = true;
    }
    lead[lead_byte(kHangulLast)] = true;
  }
  // Blocks of 64 code points share their entries: each distinct one is read once, and
  // whether it folds anything is remembered.
  std::vector<signed char> folds_any;
  for (char32_t block = 0x80 >> 6; block < 0x110000 >> 6; ++block) {
    const std::size_t index = kFoldIndex[block];
    if (index >= folds_any.size()) folds_any.resize(index + 1, -1);
    if (folds_any[index] == 0) continue;
    bool any = false;
    for (char32_t code = block << 6; code < (block + 1) << 6; ++code) {
      const std::u32string_view folded = FoldedForm(code);
      any = any || !folded.empty();
      if (code >= 0x80 && folded.find(wanted) != std::u32string_view::npos) {
        lead[lead_byte(code)] = true;
      }
    }
    folds_any[index] = any ? 1 : 0;
  }
}

AsciiEffect FoldAsciiEffect(char32_t code) {
  if (code < 0x80) return code == ' ' ? AsciiEffect::kNone : AsciiEffect::kGivesAscii;
  // Hangul syllables decompose into jamo, which are neither ASCII nor dropped.
  if (code >= kHangulFirst && code <= kHangulLast) return AsciiEffect::kNone;
  const std::uint32_t entry = FoldEntry(code);
  const std::uint32_t count = FoldLength(entry);
  if (count == 0) return (entry & kFoldDroppedMark) != 0 ? AsciiEffect::kJoins : AsciiEffect::kNone;
  const char32_t* folded = kFoldPool + FoldStart(entry);
  bool leading_marks = true;
  bool joins = false;
  for (std::uint32_t k = 0; k < count; ++k) {
    // A blank only parts what is around it.
    if (folded[k] == ' ') {
      leading_marks = false;
      continue;
    }
    if (folded[k] < 0x80) return AsciiEffect::kGivesAscii;
    // Only marks at the start of the folded form may join it to what came before.
    const bool dropped = (FoldEntry(folded[k]) & kFoldDroppedMark) != 0;
    joins = joins || (dropped && leading_marks);
    leading_marks = leading_marks && dropped;
  }
  return joins ? AsciiEffect::kJoins : AsciiEffect::kNone;
}

void FoldInto(std::string_view utf8, std::string& out) {
  out.clear();
  FoldStream stream;
  stream.Start(&utf8, 1, false, 0);
  while (stream.Next()) out.append(stream.text());
}

void FoldWithSources(std::string_view utf8, FoldedText& out) {
  out.text.clear();
  out.source_begin.clear();
  out.source_end.clear();
  FoldStream stream;
  stream.Start(&utf8, 1, true, 0);
  while (stream.Next()) {
    const std::string_view text = stream.text();
    out.text.append(text);
    for (std::size_t i = 0; i < text.size(); ++i) {
      out.source_begin.push_back(stream.SourceBegin(i));
      out.source_end.push_back(stream.SourceEnd(i));
    }
  }
}

}  // namespace areasearch::webtext
