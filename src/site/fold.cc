#include "site/fold.h"

#include <algorithm>

#include "site/code_pages.h"
#include "site/unicode_tables.h"
#include "site/utf8.h"

namespace areasearch {
namespace {

constexpr char32_t kHangulFirst = 0xAC00;
constexpr char32_t kHangulLast = 0xD7A3;

// A to Z lower-cased; every other byte below 128 as it is.
constexpr char FoldAsciiByte(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// Writes folded characters one by one, keeping what the next one depends on: whether the
// last one written was a blank, whether it follows a Latin or Greek letter (through marks).
// With kSources, every byte written carries its source character's range.
template <bool kSources>
class FoldWriter final {
 public:
  FoldWriter(std::string& text, std::vector<std::uint32_t>* begin, std::vector<std::uint32_t>* end)
      : text_(text), begin_(begin), end_(end) {}

  // A source character [begin, end) that folds to the one ASCII byte `c`.
  void Ascii(char c, std::uint32_t begin, std::uint32_t end) {
    if (c >= 'a' && c <= 'z') {
      after_latin_greek_ = true;
    } else if (c == ' ' || (c >= '\t' && c <= '\r')) {
      Blank(begin, end);
      return;
    } else {
      after_latin_greek_ = false;
    }
    blank_ = false;
    text_.push_back(c);
    if constexpr (kSources) {
      begin_->push_back(begin);
      end_->push_back(end);
    }
  }

  // The ASCII bytes [begin, end) of `text`, each its own source character: the hot path,
  // written straight into room made for the whole run.
  void AsciiRun(std::string_view text, std::size_t begin, std::size_t end) {
    if constexpr (kSources) {
      for (std::size_t i = begin; i < end; ++i) {
        const auto at = static_cast<std::uint32_t>(i);
        Ascii(FoldAsciiByte(text[i]), at, at + 1);
      }
    } else {
      const std::size_t start = text_.size();
      text_.resize(start + (end - begin));
      char* out = text_.data() + start;
      bool blank = blank_;
      bool latin = after_latin_greek_;
      for (std::size_t i = begin; i < end; ++i) {
        const char c = text[i];
        if (c == ' ' || (c >= '\t' && c <= '\r')) {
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
  }

  // One code point of a source character's folded form.
  void Code(char32_t code, std::uint32_t begin, std::uint32_t end) {
    const std::uint32_t entry = FoldEntry(code);
    if (entry & kFoldWhiteSpace) {
      Blank(begin, end);
      return;
    }
    if (entry & kFoldDroppedMark) {
      if (after_latin_greek_) {
        if constexpr (kSources) WidenLast(end);
        return;
      }
    } else {
      after_latin_greek_ = (entry & kFoldLatinGreek) != 0;
    }
    blank_ = false;
    const std::size_t start = text_.size();
    AppendUtf8(code, text_);
    if constexpr (kSources) {
      begin_->resize(text_.size(), begin);
      end_->resize(text_.size(), end);
    }
    const std::uint32_t combining_class = CombiningClass(entry);
    if (combining_class != 0) Reorder(start, combining_class);
  }

 private:
  void Blank(std::uint32_t begin, std::uint32_t end) {
    after_latin_greek_ = false;
    if (blank_) {
      if constexpr (kSources) end_->back() = end;
      return;
    }
    blank_ = true;
    text_.push_back(' ');
    if constexpr (kSources) {
      begin_->push_back(begin);
      end_->push_back(end);
    }
  }

  // A dropped mark belongs to the character before it: the range of the last character
  // written grows over it, so that a mark never splits a letter from its accents.
  void WidenLast(std::uint32_t end) {
    if (text_.empty()) return;
    const std::uint32_t begin = begin_->back();
    for (std::size_t i = text_.size(); i > 0 && (*begin_)[i - 1] == begin; --i) {
      (*end_)[i - 1] = end;
    }
  }

  // Canonical order: a mark moves before the marks of a higher combining class that stand
  // right before it (a stable sort of each run of marks by class, one mark at a time).
  void Reorder(std::size_t start, std::uint32_t combining_class) {
    while (start > 0) {
      std::size_t previous = start - 1;
      while (previous > 0 && (static_cast<unsigned char>(text_[previous]) & 0xC0) == 0x80) {
        --previous;
      }
      char32_t code;
      DecodeUtf8(text_, previous, code);
      if (CombiningClass(FoldEntry(code)) <= combining_class) return;
      std::rotate(text_.begin() + static_cast<std::ptrdiff_t>(previous),
                  text_.begin() + static_cast<std::ptrdiff_t>(start), text_.end());
      if constexpr (kSources) {
        std::rotate(begin_->begin() + static_cast<std::ptrdiff_t>(previous),
                    begin_->begin() + static_cast<std::ptrdiff_t>(start), begin_->end());
        std::rotate(end_->begin() + static_cast<std::ptrdiff_t>(previous),
                    end_->begin() + static_cast<std::ptrdiff_t>(start), end_->end());
      }
      // The moved mark now starts where `previous` did.
      start = previous;
    }
  }

  std::string& text_;
  std::vector<std::uint32_t>* begin_;
  std::vector<std::uint32_t>* end_;
  bool blank_ = false;
  bool after_latin_greek_ = false;
};

template <bool kSources>
void FoldText(std::string_view utf8, FoldWriter<kSources>& writer) {
  const std::size_t size = utf8.size();
  std::size_t i = 0;
  while (i < size) {
    if (static_cast<unsigned char>(utf8[i]) < 0x80) {
      std::size_t end = i + 1;
      while (end < size && static_cast<unsigned char>(utf8[end]) < 0x80) ++end;
      writer.AsciiRun(utf8, i, end);
      i = end;
      continue;
    }
    char32_t code;
    const std::size_t length = DecodeUtf8(utf8, i, code);
    const auto begin = static_cast<std::uint32_t>(i);
    const auto end = static_cast<std::uint32_t>(i + length);
    i += length;
    if (code >= kHangulFirst && code <= kHangulLast) {
      const char32_t index = code - kHangulFirst;
      writer.Code(0x1100 + index / 588, begin, end);
      writer.Code(0x1161 + (index % 588) / 28, begin, end);
      if (index % 28 != 0) writer.Code(0x11A7 + index % 28, begin, end);
      continue;
    }
    const std::uint32_t entry = FoldEntry(code);
    const std::uint32_t count = FoldLength(entry);
    if (count == 0) {
      writer.Code(code, begin, end);
      continue;
    }
    const char32_t* folded = kFoldPool + FoldStart(entry);
    for (std::uint32_t k = 0; k < count; ++k) {
      if (folded[k] < 0x80) {
        writer.Ascii(static_cast<char>(folded[k]), begin, end);
      } else {
        writer.Code(folded[k], begin, end);
      }
    }
  }
}

}  // namespace

void FoldInto(std::string_view utf8, std::string& out) {
  out.clear();
  FoldWriter<false> writer(out, nullptr, nullptr);
  FoldText(utf8, writer);
}

void FoldWithSources(std::string_view utf8, FoldedText& out) {
  out.text.clear();
  out.source_begin.clear();
  out.source_end.clear();
  FoldWriter<true> writer(out.text, &out.source_begin, &out.source_end);
  FoldText(utf8, writer);
}

}  // namespace areasearch
