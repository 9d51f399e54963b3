#include "catalogue/classic_row.h"

#include "text/text.h"

namespace areasearch {

namespace {

// Whether `text` holds byte `a` or byte `b`.
bool HoldsEither(std::string_view text, char a, char b) {
  for (char c : text) {
    if (c == a || c == b) return true;
  }
  return false;
}

}  // namespace

RowTexts ClassicRow::Texts(const ListingRow& row) {
  // Most often the target holds a slash and a name without a blank after
  // its last one, and the date and size hold no slash and the date no blank:
  // then SplitRowText cuts the joined text where the row's own texts end,
  // and they are given as they are. One look from the end finds the last
  // slash and whether the name after it holds a blank.
  const std::string_view target = row.target;
  std::size_t name_begin = target.size();
  bool name_blank = false;
  while (name_begin > 0 && target[name_begin - 1] != '/') {
    name_blank |= target[name_begin - 1] == ' ';
    --name_begin;
  }
  if (name_begin > 0 && !name_blank && !HoldsEither(row.date, '/', ' ') &&
      row.size.find('/') == std::string_view::npos) {
    const std::size_t first_slash = target.find('/');
    return RowTexts{target.substr(0, first_slash + 1), target.substr(name_begin), row.date,
                    row.size};
  }
  joined_.assign(row.target);
  joined_ += ' ';
  joined_ += row.date;
  joined_ += ' ';
  joined_ += row.size;
  return SplitRowText(joined_);
}

template <typename Write>
void ClassicRow::StoreWritten(std::size_t most, Write write) {
  if (!stored_) Store();
  stored_lines_.AppendWritten(most + LineBlock::kCopyOverrun, [&](char* to) {
    char* end = write(to);
    const std::string_view trimmed =
        TextTrim(std::string_view(to, static_cast<std::size_t>(end - to)));
    if (trimmed.data() != to) std::memmove(to, trimmed.data(), trimmed.size());
    return to + trimmed.size();
  });
}

void ClassicRow::CleanDescription(RowDescription& lines) {
  as_read_.clear();
  stored_lines_.Clear();
  stored_ = false;
  const LineBlock* const block = lines.block();
  if (block != nullptr) {
    // Most runs hold no markup byte at all: then no line needs a look.
    const bool markup = block->HoldsMarkup(lines.run_begin(), lines.run_end());
    for (std::size_t at = lines.run_begin(); at < lines.run_end();) {
      const std::size_t line_end = block->NextLineEnd(at, lines.run_end());
      if (markup && block->HoldsMarkup(at, line_end)) {
        StoreWritten(line_end - at,
                     [&](char* to) { return block->CopyWithoutMarkup(at, line_end, to); });
      } else if (stored_) {
        stored_lines_.Append(TextTrim(std::string_view(block->data() + at, line_end - at)));
      } else {
        as_read_.push_back(TextTrim(std::string_view(block->data() + at, line_end - at)));
      }
      at = block->PastLineEnd(line_end);
    }
    return;
  }
  for (std::string_view line : lines) {
    if (HoldsMarkupBytes(line)) {
      StoreWritten(line.size(), [&](char* to) {
        for (char c : line) {
          *to = c;
          to += IsMarkupByte(c) ? 0 : 1;
        }
        return to;
      });
    } else if (stored_) {
      stored_lines_.Append(TextTrim(line));
    } else {
      as_read_.push_back(TextTrim(line));
    }
  }
}

void ClassicRow::Store() {
  stored_ = true;
  for (std::string_view line : as_read_) stored_lines_.Append(line);
  as_read_.clear();
}

RowTexts SplitRowText(std::string_view s) {
  RowTexts row;
  std::size_t first_slash = s.find('/');
  row.LinkDir = first_slash == std::string_view::npos ? s : s.substr(0, first_slash + 1);
  std::size_t last_slash = s.rfind('/');
  if (last_slash != std::string_view::npos) s.remove_prefix(last_slash + 1);
  auto take_word = [&s]() {
    std::size_t blank = s.find(' ');
    if (blank == std::string_view::npos) return std::string_view();
    std::string_view word = s.substr(0, blank);
    s.remove_prefix(blank + 1);
    return word;
  };
  row.Name = take_word();
  row.Date = take_word();
  row.Size = s;
  return row;
}

void StripMarkup(std::string& text) {
  if (HoldsMarkupBytes(text)) {
    std::size_t kept = 0;
    // Without a branch per byte: every byte is written, only a kept one
    // moves the end on.
    for (char c : text) {
      text[kept] = c;
      kept += IsMarkupByte(c) ? 0 : 1;
    }
    text.resize(kept);
  }
  std::string_view trimmed = TextTrim(text);
  if (trimmed.size() != text.size()) {
    std::size_t offset = static_cast<std::size_t>(trimmed.data() - text.data());
    std::size_t size = trimmed.size();
    text.erase(0, offset);
    text.resize(size);
  }
}

}  // namespace areasearch
