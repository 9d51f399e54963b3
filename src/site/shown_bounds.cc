#include "site/shown_bounds.h"

namespace areasearch::site {
namespace {

// "<mark>" and "</mark>".
constexpr std::size_t kMarkTags = 13;
// "<br>" between description lines.
constexpr std::size_t kLineBreak = 4;

std::size_t EscapedByte(char c) {
  switch (c) {
    case '&':
      return 5;
    case '<':
    case '>':
      return 4;
    case '"':
      return 6;
    case '\'':
      return 5;
    default:
      return 1;
  }
}

bool StartsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

}  // namespace

std::size_t EscapedSize(std::string_view text) {
  std::size_t size = 0;
  for (const char c : text) size += EscapedByte(c);
  return size;
}

std::string_view FirstBytes(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  while (end > 0 && !StartsCharacter(text[end])) --end;
  return text.substr(0, end);
}

std::size_t CutToBudget(std::vector<std::string>& texts, std::size_t count,
                        std::vector<std::vector<Mark>>& marks, std::size_t budget,
                        bool already_cut) {
  // Room for the "…" of a cut is kept from the start.
  const std::size_t room = budget > kCutMark.size() ? budget - kCutMark.size() : 0;
  std::size_t spent = 0;
  // The texts' marks keep no room beyond those kept: a text may have been marked in bytes
  // that are cut, and the rows of a sorted answer are many.
  const auto kept = [&](std::size_t texts_kept) {
    for (std::size_t t = 0; t < count; ++t) marks[t].shrink_to_fit();
    return texts_kept;
  };
  for (std::size_t t = 0; t < count; ++t) {
    std::string& text = texts[t];
    std::vector<Mark>& text_marks = marks[t];
    if (t != 0) spent += kLineBreak;
    std::size_t next_mark = 0;
    std::size_t cut = text.size();
    for (std::size_t i = 0; i < text.size(); ++i) {
      std::size_t cost = EscapedByte(text[i]);
      if (next_mark < text_marks.size() && text_marks[next_mark].begin == i) {
        cost += kMarkTags;
        ++next_mark;
      }
      if (spent + cost > room) {
        cut = i;
        break;
      }
      spent += cost;
    }
    if (cut == text.size() && spent <= room) continue;
    while (cut > 0 && !StartsCharacter(text[cut])) --cut;
    text.resize(cut);
    text.append(kCutMark);
    while (!text_marks.empty() && text_marks.back().begin >= cut) text_marks.pop_back();
    if (!text_marks.empty() && text_marks.back().end > cut) text_marks.back().end = cut;
    return kept(t + 1);
  }
  if (already_cut && count != 0) texts[count - 1].append(kCutMark);
  return kept(count);
}

}  // namespace areasearch::site
