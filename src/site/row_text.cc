#include "site/row_text.h"

#include "webtext/ascii.h"
#include "webtext/percent.h"
#include "webtext/references.h"
#include "webtext/unicode_tables.h"
#include "webtext/utf8.h"

namespace areasearch {

using webtext::AppendAsUtf8;
using webtext::AppendDecodedReferences;
using webtext::AppendPercentDecoded;
using webtext::CodePage;
using webtext::DecodeUtf8;
using webtext::IsAsciiLetter;
using webtext::IsUtf8;
using webtext::LowerAscii;

namespace {

// Whether the tag `tag` (from its "<" up to, not including, its ">") is BR or P, opening or
// closing, any letter case, with or without attributes.
bool IsBreakTag(std::string_view tag) {
  std::size_t i = 1;
  if (i < tag.size() && tag[i] == '/') ++i;
  std::size_t name = i;
  while (i < tag.size() && IsAsciiLetter(tag[i])) ++i;
  const std::string_view word = tag.substr(name, i - name);
  const bool br = word.size() == 2 && LowerAscii(word[0]) == 'b' && LowerAscii(word[1]) == 'r';
  const bool p = word.size() == 1 && LowerAscii(word[0]) == 'p';
  if (!br && !p) return false;
  return i == tag.size() || tag[i] == ' ' || tag[i] == '/' || (tag[i] >= '\t' && tag[i] <= '\r');
}

// Appends `text` with its tags removed (a BR or P tag as a blank).
void AppendWithoutTags(std::string_view text, std::string& out) {
  std::size_t done = 0;
  for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at)) {
    const char next = at + 1 < text.size() ? text[at + 1] : '\0';
    if (!(IsAsciiLetter(next) || next == '/' || next == '!' || next == '?')) {
      ++at;
      continue;
    }
    out.append(text.substr(done, at - done));
    std::size_t close = text.find('>', at + 1);
    const std::size_t end = close == std::string_view::npos ? text.size() : close;
    if (IsBreakTag(text.substr(at, end - at))) out.push_back(' ');
    at = close == std::string_view::npos ? text.size() : close + 1;
    done = at;
  }
  out.append(text.substr(done));
}

// Appends UTF-8 `text` with each control character other than tab as U+FFFD.
void AppendWithoutControls(std::string_view text, std::string& out) {
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte != 0x7F && byte != 0xC2) {
      out.push_back(text[i]);
      ++i;
      continue;
    }
    if (byte == '\t') {
      out.push_back('\t');
      ++i;
      continue;
    }
    char32_t code;
    const std::size_t length = DecodeUtf8(text, i, code);
    if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) {
      out.append("\xEF\xBF\xBD");
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
}

// The length of the White_Space character at `text[i]`, 0 when there is none.
std::size_t WhiteSpaceAt(std::string_view text, std::size_t i) {
  if (static_cast<unsigned char>(text[i]) < 0x80)
    return webtext::IsAsciiWhiteSpace(text[i]) ? 1 : 0;
  char32_t code;
  const std::size_t length = DecodeUtf8(text, i, code);
  return !webtext::IsUtf8Error(text, i, length) && webtext::IsWhiteSpace(code) ? length : 0;
}

// Whether a line needs more than copying: markup, a reference, a control or a byte outside
// ASCII.
bool NeedsWork(std::string_view raw) {
  for (const char c : raw) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F || c == '<' || c == '&') return true;
  }
  return false;
}

// Empties `room`, and gives its memory back when it has grown past what ordinary lines
// need: a line of megabytes passes through several stages, and only two of them need be
// held at once.
void ReleaseIfLarge(std::string& room) {
  constexpr std::size_t kKeptRoom = std::size_t{1} << 20;
  if (room.capacity() > kKeptRoom) {
    std::string().swap(room);
  } else {
    room.clear();
  }
}

void AppendShown(std::string_view raw_line, CodePage page, std::string& out, std::string& scratch,
                 std::string& scratch2) {
  if (!NeedsWork(raw_line)) {
    out.append(raw_line);
    return;
  }
  std::string_view line = raw_line;
  if (!IsUtf8(line)) {
    scratch2.clear();
    AppendAsUtf8(line, page, scratch2);
    line = scratch2;
  }
  scratch.clear();
  AppendWithoutTags(line, scratch);
  // `line` may be scratch2, which is free again once the tags are out.
  ReleaseIfLarge(scratch2);
  AppendDecodedReferences(scratch, scratch2);
  ReleaseIfLarge(scratch);
  AppendWithoutControls(scratch2, out);
  ReleaseIfLarge(scratch2);
}

void AppendCollapsed(std::string_view text, std::string& out) {
  bool pending_blank = false;
  bool any = false;
  for (std::size_t i = 0; i < text.size();) {
    // Most bytes start no white space: copied in runs.
    std::size_t run = i;
    while (run < text.size()) {
      const char c = text[run];
      if (static_cast<unsigned char>(c) <= ' ' || webtext::MayStartWideWhiteSpace(c)) break;
      ++run;
    }
    if (run > i) {
      if (pending_blank) out.push_back(' ');
      pending_blank = false;
      any = true;
      out.append(text.substr(i, run - i));
      i = run;
      continue;
    }
    const std::size_t space = WhiteSpaceAt(text, i);
    if (space != 0) {
      pending_blank = any;
      i += space;
      continue;
    }
    if (pending_blank) out.push_back(' ');
    pending_blank = false;
    any = true;
    out.push_back(text[i]);
    ++i;
  }
}

// Makes the name into `name`, using the two scratch strings.
void MakeName(std::string_view anchor_line, std::string_view target, CodePage page,
              std::string& name, std::string& scratch, std::string& scratch2) {
  // The common target: a plain ASCII path without references, escapes or controls.
  if (!NeedsWork(target) && target.find_first_of("%?#") == std::string_view::npos) {
    std::string_view path = target;
    if (!path.empty() && path.back() == '/') path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    if (!path.empty()) {
      name.assign(path);
      return;
    }
  }
  scratch.clear();
  AppendDecodedReferences(target, scratch);
  std::string_view path = scratch;
  path = path.substr(0, path.find_first_of("?#"));
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  const std::size_t slash = path.rfind('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  scratch2.clear();
  AppendPercentDecoded(path, scratch2);
  name.clear();
  if (!scratch2.empty()) {
    scratch.clear();
    AppendAsUtf8(scratch2, page, scratch);
    AppendWithoutControls(scratch, name);
    return;
  }
  scratch.clear();
  AppendShown(anchor_line, page, scratch, scratch2, name);
  name.clear();
  AppendCollapsed(scratch, name);
}

}  // namespace

void AppendShownText(std::string_view raw_line, CodePage page, std::string& out) {
  std::string scratch;
  std::string scratch2;
  AppendShown(raw_line, page, out, scratch, scratch2);
}

void CollapseWhiteSpace(std::string_view text, std::string& out) {
  out.clear();
  AppendCollapsed(text, out);
}

void RowTextBuilder::StartRow(std::string_view anchor_line, std::string_view target,
                              std::string_view date, std::string_view size, CodePage page,
                              RowText& row) {
  MakeName(anchor_line, target, page, row.name, scratch_, scratch2_);
  for (const auto& [raw, shown] : {std::pair{date, &row.date}, std::pair{size, &row.size}}) {
    text_.clear();
    AppendShown(raw, page, text_, scratch_, scratch2_);
    shown->clear();
    AppendCollapsed(text_, *shown);
  }
  row.description_count = 0;
}

void RowTextBuilder::AddDescriptionLine(std::string_view raw_line, CodePage page, RowText& row) {
  if (row.description_count == row.description.size()) row.description.emplace_back();
  std::string& line = row.description[row.description_count];
  line.clear();
  // A line of plain ASCII text, the common case, is shown as it is: collapsed straight away.
  if (NeedsWork(raw_line)) {
    text_.clear();
    AppendShown(raw_line, page, text_, scratch_, scratch2_);
    AppendCollapsed(text_, line);
    ReleaseIfLarge(text_);
  } else {
    AppendCollapsed(raw_line, line);
  }
  if (!line.empty()) ++row.description_count;
}

std::string RowName(std::string_view anchor_line, std::string_view target, CodePage page) {
  std::string name;
  std::string scratch;
  std::string scratch2;
  MakeName(anchor_line, target, page, name, scratch, scratch2);
  return name;
}

}  // namespace areasearch
