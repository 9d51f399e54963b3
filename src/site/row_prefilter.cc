#include "site/row_prefilter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "text/byte_scan.h"
#include "webtext/ascii.h"
#include "webtext/fold.h"
#include "webtext/references.h"
#include "webtext/utf8.h"

namespace areasearch {

using webtext::AsciiEffect;
using webtext::CodePage;
using webtext::DecodeUtf8;
using webtext::FoldAsciiEffect;
using webtext::FoldedForm;
using webtext::FoldSourceLeadBytes;
using webtext::UpperHalf;

namespace {

// The first byte above 127 or "&" in `line` at or after `from`, or its end.
std::size_t NextHighByteOrAmpersand(std::string_view line, std::size_t from) {
  using namespace scan;
  std::size_t at = from;
  for (; at + kWidth <= line.size(); at += kWidth) {
    const Vector v = Load(line.data() + at);
    const std::uint32_t bits = TopBits(v) | EqualBits(v, '&');
    if (bits != 0) return at + static_cast<std::size_t>(__builtin_ctz(bits));
  }
  while (at < line.size() && static_cast<unsigned char>(line[at]) < 0x80 && line[at] != '&') ++at;
  return at;
}

// The character reference that may start at the "&" at line[at], as the shown text decodes it
// (references are decoded once its tags are out): sets `end` past its bytes (a name or number and
// its ";", or the "&" alone where none follows) and `out` to what they give. Returns false where
// a tag right after those bytes may join them to more once it is taken out. What was decoded
// last is kept in `last` and `last_out`: pages repeat their references.
bool ReferenceAt(std::string_view line, std::size_t at, std::size_t& end, std::string& last,
                 std::string& last_out) {
  std::size_t j = at + 1;
  const auto hex = [](char c) {
    return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
  };
  if (j < line.size() && line[j] == '#') {
    ++j;
    if (j < line.size() && (line[j] | 0x20) == 'x') {
      ++j;
      while (j < line.size() && hex(line[j])) ++j;
    } else {
      while (j < line.size() && line[j] >= '0' && line[j] <= '9') ++j;
    }
  } else {
    while (j < line.size() && webtext::IsAsciiAlnum(line[j])) ++j;
  }
  if (j < line.size() && line[j] == ';') {
    ++j;
  } else if (j < line.size() && line[j] == '<') {
    return false;
  }
  end = j;
  const std::string_view bytes = line.substr(at, j - at);
  if (bytes != last) {
    last.assign(bytes);
    last_out.clear();
    webtext::AppendDecodedReferences(bytes, last_out);
  }
  return true;
}

// Where the copies of line[start, start + length) that follow each other from `start` end:
// past the last one, or, with `keep_last`, where it starts (a reference without its ";" is
// read again where it is last, for what follows it may change it). Pages repeat a mark or a
// reference thousands of times: the copies are passed over in stretches of 16 bytes.
std::size_t PastCopies(std::string_view line, std::size_t start, std::size_t length,
                       bool keep_last) {
  constexpr std::size_t kStretch = 16;
  std::size_t i = start + length;
  while (i + kStretch <= line.size() &&
         std::memcmp(line.data() + i, line.data() + i - length, kStretch) == 0) {
    i += kStretch;
  }
  while (i < line.size() && line[i] == line[i - length]) ++i;
  std::size_t end = start + (i - start) / length * length;
  if (keep_last && end > start + length) end -= length;
  return end;
}

// MayChange for a line that holds a byte above 127 or "&" (and no "%").
bool MayChangeSlowly(std::string_view line, CodePage page, const bool (&term_bytes)[128],
                     bool (&given)[128], bool decode_references) {
  const auto gives_term_byte = [&](char32_t code) {
    for (const char32_t c : FoldedForm(code)) {
      if (c < 0x80 && term_bytes[c]) return true;
    }
    return false;
  };
  // Read as UTF-8 until a byte shows the line is not; then again from its start, each
  // sequence as UTF-8 and each byte in `page` (a row's name is read on its own). Saying
  // "may" early is right whichever way the line is read.
  bool utf8 = true;
  // Whether a dropped mark here may join what came before to what follows.
  bool joinable = false;
  // The last character outside ASCII looked up, and what it does: pages repeat their
  // letters, and a character of a long folded form is looked up once.
  char32_t last_code = 0;
  AsciiEffect last_effect = AsciiEffect::kGivesAscii;
  std::string last_reference;
  std::string reference_gives;
  AsciiEffect effect = AsciiEffect::kNone;
  const auto take = [&](char32_t c) {
    if (c != last_code) {
      last_code = c;
      last_effect = FoldAsciiEffect(c);
      if (last_effect == AsciiEffect::kGivesAscii && !gives_term_byte(c)) {
        last_effect = AsciiEffect::kNone;
      }
    }
    if (last_effect == AsciiEffect::kGivesAscii) {
      for (const char32_t f : FoldedForm(c)) {
        if (f < 0x80 && term_bytes[f]) given[f] = true;
      }
    }
    if (last_effect == AsciiEffect::kGivesAscii ||
        (last_effect == AsciiEffect::kJoins && effect == AsciiEffect::kNone)) {
      effect = last_effect;
    }
  };
  // What one character does; true where the line may change.
  const auto apply = [&]() {
    switch (effect) {
      case AsciiEffect::kGivesAscii:
        // What it gives may end in a letter.
        joinable = true;
        break;
      case AsciiEffect::kJoins:
        // A mark after a mark that joined nothing joins nothing either.
        if (joinable) return true;
        break;
      case AsciiEffect::kNone:
        joinable = false;
        break;
    }
    return false;
  };
  for (std::size_t i = 0; i < line.size();) {
    const auto byte = static_cast<unsigned char>(line[i]);
    if (byte == '&') {
      std::size_t end = i + 1;
      if (!decode_references || !ReferenceAt(line, i, end, last_reference, reference_gives)) {
        return true;
      }
      // What the reference gives, each character as it would be in the line; its ASCII
      // bytes are not in the line as they are.
      const std::string_view gives = reference_gives;
      for (std::size_t k = 0; k < gives.size();) {
        const auto g = static_cast<unsigned char>(gives[k]);
        if (g < 0x80) {
          const auto lower = static_cast<unsigned char>(g >= 'A' && g <= 'Z' ? g + 32 : g);
          if (term_bytes[lower]) given[lower] = true;
          joinable = lower >= 'a' && lower <= 'z';
          ++k;
          continue;
        }
        char32_t code;
        const std::size_t length = DecodeUtf8(gives, k, code);
        k += length;
        effect = AsciiEffect::kNone;
        take(code);
        if (apply()) return true;
      }
      // A reference that gives one character does nothing more when it comes again.
      char32_t code;
      i = DecodeUtf8(gives, 0, code) == gives.size()
              ? PastCopies(line, i, end - i, line[end - 1] != ';')
              : end;
      continue;
    }
    if (byte < 0x80) {
      // A run of ASCII (without "%"), up to the next "&": what counts is its last byte.
      const std::size_t end = NextHighByteOrAmpersand(line, i);
      const auto last = static_cast<unsigned char>(line[end - 1]);
      joinable = ((last | 0x20) >= 'a' && (last | 0x20) <= 'z') || last == '>';
      i = end;
      continue;
    }
    char32_t code;
    const std::size_t length = DecodeUtf8(line, i, code);
    if (utf8 && length == 1) {
      utf8 = false;
      joinable = false;
      i = 0;
      continue;
    }
    effect = AsciiEffect::kNone;
    if (length != 1) take(code);
    if (!utf8) {
      for (std::size_t k = i; k < i + length; ++k) {
        take(UpperHalf(page)[static_cast<unsigned char>(line[k]) - 0x80]);
      }
    }
    if (apply()) return true;
    // The same character again does the same.
    i = PastCopies(line, i, length, false);
  }
  return false;
}

// Whether the bytes of `line` may be changed by folding in any way, for terms of the ASCII
// bytes `term_bytes`: an escape, a reference that a tag may cut, or a mark (as it is or as a
// reference) that may be dropped where it may join an ASCII letter to what follows it (right
// after one, or after a ">" that may end a tag after one). Sets given[b] for each byte b of
// those that a character outside ASCII or a reference may give; a character that gives other
// ASCII bytes only parts what is around it, as its bytes in the line do. With
// `decode_references` false, every "&" may change the line.
bool MayChange(std::string_view line, CodePage page, const bool (&term_bytes)[128],
               bool (&given)[128], bool decode_references) {
  // Most lines hold none of these bytes: a look in vectors first.
  {
    using namespace scan;
    std::uint32_t escapes = 0;
    std::uint32_t others = 0;
    std::size_t at = 0;
    for (; at + kWidth <= line.size(); at += kWidth) {
      const Vector v = Load(line.data() + at);
      escapes |= EqualBits(v, '%');
      others |= TopBits(v) | EqualBits(v, '&');
    }
    for (; at < line.size(); ++at) {
      const char c = line[at];
      escapes |= static_cast<unsigned>(c == '%');
      others |= static_cast<unsigned>(static_cast<unsigned char>(c) >= 0x80) |
                static_cast<unsigned>(c == '&');
    }
    if (escapes != 0) return true;
    if (others == 0) return false;
  }
  return MayChangeSlowly(line, page, term_bytes, given, decode_references);
}

// How common a byte of a term is in listings' text: letters by their frequency in English
// text (the last most common), then digits and other bytes as rarer than any letter but z.
int Commonness(char c) {
  constexpr std::string_view kLetters = "zqxjkvbpygfwmucldrhsnioate";
  const std::size_t at = kLetters.find(c);
  if (at != std::string_view::npos) return static_cast<int>(at) + 1;
  return c == ' ' ? 100 : 0;
}

// Whether the folded form of `code` holds the ASCII byte `rare`.
bool FoldHolds(char32_t code, char rare) {
  const std::u32string_view folded = FoldedForm(code);
  return folded.find(static_cast<char32_t>(static_cast<unsigned char>(rare))) !=
         std::u32string_view::npos;
}

// The characters of `utf8`, decoded; none for bytes that are not well-formed.
std::u32string Decoded(std::string_view utf8) {
  std::u32string codes;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t code;
    i += DecodeUtf8(utf8, i, code);
    codes.push_back(code);
  }
  return codes;
}

// How often a character chosen for a term is held, for RowBytes::ProbeForEveryTerm: as
// Commonness for ASCII, else as a letter of middling frequency.
int ChosenCommonness(char32_t code) {
  return code < 0x80 ? Commonness(static_cast<char>(code)) : 13;
}

// Marks in `bytes` what stands for `code` in UTF-8: the first byte of each character whose
// folded form holds it, and an ASCII letter in either case.
void AddUtf8Bytes(char32_t code, bool (&bytes)[256]) {
  FoldSourceLeadBytes(code, bytes);
  if (code < 0x80) {
    const char c = static_cast<char>(code);
    bytes[static_cast<unsigned char>(c)] = true;
    if (c >= 'a' && c <= 'z') bytes[static_cast<unsigned char>(c - 32)] = true;
  }
}

}  // namespace

RowBytes::RowBytes(const std::vector<QueryTerm>& terms) {
  any_row_ = terms.empty();
  for (bool* bytes : {utf8_, narrow_utf8_}) {
    bytes[static_cast<unsigned char>('&')] = true;
    bytes[static_cast<unsigned char>('%')] = true;
  }
  char32_t narrow = 0;
  for (const QueryTerm& term : terms) {
    // Its rarest ASCII letter or other byte; else, of the characters outside ASCII, the one
    // with the fewest first bytes. A blank and U+FFFD (which control characters and bytes
    // that are not UTF-8 give) are never chosen.
    char32_t best = 0;
    std::size_t best_bytes = 0;
    for (const char32_t code : Decoded(term.folded)) {
      if (code == ' ' || code == 0xFFFD) continue;
      if (code < 0x80) {
        const char c = static_cast<char>(code);
        if (best == 0 || best >= 0x80 || Commonness(c) < Commonness(static_cast<char>(best))) {
          best = code;
        }
        continue;
      }
      if (best != 0 && best < 0x80) continue;
      bool lead[256] = {};
      FoldSourceLeadBytes(code, lead);
      const auto bytes =
          static_cast<std::size_t>(std::count(std::begin(lead), std::end(lead), true));
      if (best == 0 || bytes < best_bytes) {
        best = code;
        best_bytes = bytes;
      }
    }
    if (best == 0) {
      any_row_ = true;
      continue;
    }
    if (!any_row_) {
      AddUtf8Bytes(best, utf8_);
      chosen_.push_back(best);
    }
    if (narrow == 0 || ChosenCommonness(best) < ChosenCommonness(narrow)) narrow = best;
  }
  if (narrow != 0) {
    AddUtf8Bytes(narrow, narrow_utf8_);
    narrow_chosen_.push_back(narrow);
  }
}

const ByteProbe* RowBytes::ProbeFor(CodePage page) {
  if (any_row_) return nullptr;
  return Fill(page, utf8_, chosen_);
}

const ByteProbe* RowBytes::ProbeForEveryTerm(CodePage page) {
  if (narrow_chosen_.empty()) return nullptr;
  return Fill(page, narrow_utf8_, narrow_chosen_);
}

const ByteProbe* RowBytes::Fill(CodePage page, const bool (&utf8)[256],
                                const std::vector<char32_t>& chosen) {
  bool in[256];
  std::copy(std::begin(utf8), std::end(utf8), std::begin(in));
  const char16_t* const upper = UpperHalf(page);
  for (std::size_t b = 0x80; b < 256; ++b) {
    const char32_t code = upper[b - 0x80];
    const std::u32string_view folded = FoldedForm(code);
    for (const char32_t wanted : chosen) {
      if (code == wanted || folded.find(wanted) != std::u32string_view::npos) in[b] = true;
    }
  }
  probe_ = ByteProbe{0, 0, 0, 0, 0};
  probe_.any_of = true;
  probe_.classes = MakeByteClasses(in);
  return &probe_;
}

bool RowPrefilter::MayHold(const std::string_view* lines, std::size_t count, char rare,
                           CodePage page) {
  using namespace scan;
  const bool letter = rare >= 'a' && rare <= 'z';
  const char other = letter ? static_cast<char>(rare - 32) : rare;
  // What the characters outside ASCII looked up last gave, by their low bits: pages repeat
  // their letters.
  struct Known {
    char32_t code = 0;
    bool holds = false;
  };
  Known known[16];
  const auto holds = [&](char32_t code) {
    Known& slot = known[code & 15];
    if (slot.code != code) slot = {code, FoldHolds(code, rare)};
    return slot.holds;
  };
  std::string last_reference;
  std::string reference_gives;
  for (std::size_t n = 0; n < count; ++n) {
    const std::string_view line = lines[n];
    const char* data = line.data();
    // Read as UTF-8 until a byte shows the line is not; then again from its start, each
    // sequence as UTF-8 and each byte in `page`: the name of a row, part of its anchor line,
    // is read on its own.
    bool utf8 = true;
    std::size_t i = 0;
    while (i < line.size()) {
      // The next byte of interest: the rare byte in either case, "&", "%", or one above 127.
      std::uint32_t bits = 0;
      std::size_t block = i;
      for (; block + kWidth <= line.size(); block += kWidth) {
        const Vector v = Load(data + block);
        bits = EqualBits(v, rare) | EqualBits(v, other) | EqualBits(v, '&') | EqualBits(v, '%') |
               TopBits(v);
        if (bits != 0) break;
      }
      if (bits != 0) {
        i = block + static_cast<std::size_t>(__builtin_ctz(bits));
      } else {
        i = block;
        while (i < line.size()) {
          const char c = line[i];
          if (c == rare || c == other || c == '&' || c == '%' ||
              static_cast<unsigned char>(c) >= 0x80) {
            break;
          }
          ++i;
        }
        if (i == line.size()) break;
      }
      if (line[i] == '&' && rare != '&') {
        // A reference: what it gives, as the shown text decodes it.
        std::size_t end = i + 1;
        if (!ReferenceAt(line, i, end, last_reference, reference_gives)) return true;
        const std::string_view gives = reference_gives;
        for (std::size_t k = 0; k < gives.size();) {
          // A "%" may start an escape in the target, decoded after its references.
          if (gives[k] == rare || gives[k] == other || gives[k] == '%') return true;
          char32_t code;
          const std::size_t length = DecodeUtf8(gives, k, code);
          if (length != 1 && holds(code)) return true;
          k += length;
        }
        i = PastCopies(line, i, end - i, line[end - 1] != ';');
        continue;
      }
      if (static_cast<unsigned char>(line[i]) < 0x80) return true;
      // A run of characters outside ASCII, looked at here.
      bool again = false;
      while (i < line.size() && static_cast<unsigned char>(line[i]) >= 0x80) {
        char32_t code;
        const std::size_t length = DecodeUtf8(line, i, code);
        if (utf8 && length == 1) {
          utf8 = false;
          again = true;
          break;
        }
        if (length != 1 && holds(code)) return true;
        if (!utf8) {
          for (std::size_t k = i; k < i + length; ++k) {
            if (holds(UpperHalf(page)[static_cast<unsigned char>(line[k]) - 0x80])) return true;
          }
        }
        i = PastCopies(line, i, length, false);
      }
      if (again) i = 0;
    }
  }
  return false;
}

RowPrefilter::RowPrefilter(const std::vector<QueryTerm>& terms) {
  plain_terms_ = !terms.empty() && std::all_of(terms.begin(), terms.end(), [](const QueryTerm& t) {
    return std::all_of(t.folded.begin(), t.folded.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
  });
  for (const QueryTerm& term : terms) {
    const bool simple = std::all_of(term.folded.begin(), term.folded.end(), [](char c) {
      return static_cast<unsigned char>(c) < 0x80 && c != ' ';
    });
    if (!simple) continue;
    finders_.emplace_back(term.folded);
    terms_.emplace_back(term.folded);
    for (const char c : term.folded) term_bytes_[static_cast<unsigned char>(c)] = true;
    char rare = term.folded[0];
    for (const char c : term.folded) {
      if (Commonness(c) < Commonness(rare)) rare = c;
    }
    rare_.push_back(rare);
    char second = rare;
    for (const char c : term.folded) {
      if (c != rare && (second == rare || Commonness(c) < Commonness(second))) second = c;
    }
    if (second != rare) second_rare_.push_back(second);
  }
  pieces_.resize(finders_.size());
  for (std::size_t t = 0; t < finders_.size(); ++t) rarest_first_.push_back(t);
  std::stable_sort(rarest_first_.begin(), rarest_first_.end(), [&](std::size_t a, std::size_t b) {
    return Commonness(rare_[a]) < Commonness(rare_[b]);
  });
}

const std::vector<RowPrefilter::Piece>& RowPrefilter::PiecesOf(std::size_t t,
                                                               const bool (&given)[128]) const {
  Pieces& known = pieces_[t];
  const std::string_view term = terms_[t];
  std::string key;
  for (const char c : term) {
    if (given[static_cast<unsigned char>(c)]) key.push_back(c);
  }
  if (known.made && known.key == key) return known.pieces;
  known.made = true;
  known.key = key;
  known.pieces.clear();
  if (key.empty()) {
    known.pieces.push_back(Piece{finders_[t], rare_[t]});
    return known.pieces;
  }
  for (std::size_t at = 0; at < term.size();) {
    std::size_t end = at;
    while (end < term.size() && !given[static_cast<unsigned char>(term[end])]) ++end;
    if (end > at) {
      const std::string_view piece = term.substr(at, end - at);
      char rare = piece[0];
      for (const char c : piece) {
        if (Commonness(c) < Commonness(rare)) rare = c;
      }
      known.pieces.push_back(Piece{TermFinder(piece), rare});
    }
    at = end + 1;
  }
  return known.pieces;
}

bool RowPrefilter::Holds(std::string_view line, const TermFinder& finder, char rare) const {
  // Neither the line nor the line without its tags holds the term without its rarest byte.
  const char other = rare >= 'a' && rare <= 'z' ? static_cast<char>(rare - 32) : rare;
  if (line.find(rare) == std::string_view::npos && line.find(other) == std::string_view::npos) {
    return false;
  }
  if (finder.HoldsCaseBlind(line)) return true;
  if (line.find('<') == std::string_view::npos) return false;
  return HoldsUntagged(line, finder);
}

namespace {

// Calls take(begin, end) for each stretch [begin, end) of `line` between its tags, in order,
// as RowPrefilter::HoldsUntagged takes them out. Where the next ">" of the line is, at or
// after the position looked at, is found once for every stretch, so that many "<" before
// one ">" (or none) cost no more.
template <class Take>
void ForEachStretch(std::string_view line, Take take) {
  std::size_t from = 0;
  for (std::size_t i = line.find('<'); i != std::string_view::npos && i + 1 < line.size();
       i = line.find('<', i + 1)) {
    const char after = line[i + 1];
    const char next = static_cast<char>(after | 0x20);
    if (!((next >= 'a' && next <= 'z') || after == '/' || after == '!' || after == '?')) continue;
    const std::size_t close = line.find('>', i + 1);
    // A "<" with no ">" after it is text, as is every one after it.
    if (close == std::string_view::npos) break;
    take(from, i);
    from = close + 1;
    i = close;
  }
  take(from, line.size());
}

char LowerOf(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

}  // namespace

bool RowPrefilter::HoldsUntagged(std::string_view line, const TermFinder& finder) const {
  // The line does not hold the pattern as it is, so an occurrence without the tags runs
  // over a place where one was taken out: the bytes either side of it are two bytes that
  // follow each other in the pattern. Most lines have no such place, and are not copied.
  bool joins = false;
  bool any = false;  // whether a stretch with bytes came before, and a tag after it
  char last = 0;
  ForEachStretch(line, [&](std::size_t begin, std::size_t end) {
    if (begin == end) return;
    if (any && finder.HoldsPair(LowerOf(last), LowerOf(line[begin]))) joins = true;
    any = true;
    last = line[end - 1];
  });
  if (!joins) return false;
  // The line with its tags left out, copied in the stretches between them.
  untagged_.clear();
  ForEachStretch(line, [&](std::size_t begin, std::size_t end) {
    untagged_.append(line.substr(begin, end - begin));
  });
  return finder.HoldsCaseBlind(untagged_);
}

bool RowPrefilter::HoldsShown(std::string_view line, const TermFinder& finder, char rare) const {
  const char other = rare >= 'a' && rare <= 'z' ? static_cast<char>(rare - 32) : rare;
  if (line.find(rare) == std::string_view::npos && line.find(other) == std::string_view::npos) {
    return false;
  }
  if (line.find('<') == std::string_view::npos) return finder.HoldsCaseBlind(line);
  // In one stretch between tags, or over a place where one was taken out.
  bool found = false;
  ForEachStretch(line, [&](std::size_t begin, std::size_t end) {
    if (!found && end - begin >= finder.size()) {
      found = finder.HoldsCaseBlind(line.substr(begin, end - begin));
    }
  });
  return found || HoldsUntagged(line, finder);
}

namespace {

// Whether `line` holds no "&" and `finder`'s pattern, letter case ignored, in one stretch
// between its tags (a tag with no ">" runs to the end of the line).
bool HoldsBetweenTags(std::string_view line, const TermFinder& finder) {
  if (line.find('&') != std::string_view::npos) return false;
  std::size_t from = 0;
  for (std::size_t i = line.find('<');; i = line.find('<', i + 1)) {
    if (i != std::string_view::npos && i + 1 < line.size()) {
      const char after = line[i + 1];
      const char next = static_cast<char>(after | 0x20);
      if (!((next >= 'a' && next <= 'z') || after == '/' || after == '!' || after == '?')) {
        continue;
      }
    } else {
      i = line.size();
    }
    if (finder.HoldsCaseBlind(line.substr(from, i - from))) return true;
    if (i == line.size()) return false;
    const std::size_t close = line.find('>', i + 1);
    if (close == std::string_view::npos) return false;
    from = close + 1;
    i = close;
  }
}

// Calls look(v) for vectors that together cover `text` (the last may overlap the one before
// it), and look_at(c) for each byte of a text shorter than a vector.
template <class LookAtVector, class LookAtByte>
void LookAtAll(std::string_view text, LookAtVector look, LookAtByte look_at) {
  using namespace scan;
  if (text.size() < kWidth) {
    for (const char c : text) look_at(c);
    return;
  }
  std::size_t at = 0;
  for (; at + kWidth <= text.size(); at += kWidth) look(Load(text.data() + at));
  if (at != text.size()) look(Load(text.data() + text.size() - kWidth));
}

constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;

// Whether `text` holds `a` or `b`.
bool HoldsEither(std::string_view text, char a, char b) {
  using namespace scan;
  std::uint32_t bits = 0;
  LookAtAll(
      text, [&](Vector v) { bits |= EqualBits(v, a) | EqualBits(v, b); },
      [&](char c) { bits |= static_cast<unsigned>(c == a) | static_cast<unsigned>(c == b); });
  return bits != 0;
}

// Whether `text` holds "&", "%" or a byte above 127, and (`tags`) whether it holds "<".
void FindEscapes(std::string_view text, bool& escapes, bool& tags) {
  using namespace scan;
  std::uint32_t escape_bits = 0;
  std::uint32_t tag_bits = 0;
  LookAtAll(
      text,
      [&](Vector v) {
        escape_bits |= EqualBits(v, '&') | EqualBits(v, '%') | TopBits(v);
        tag_bits |= EqualBits(v, '<');
      },
      [&](char c) {
        escape_bits |= static_cast<unsigned>(c == '&') | static_cast<unsigned>(c == '%') |
                       static_cast<unsigned>(static_cast<unsigned char>(c) >= 0x80);
        tag_bits |= static_cast<unsigned>(c == '<');
      });
  escapes = escapes || escape_bits != 0;
  tags = tags || tag_bits != 0;
}

// HoldsBetweenTags for a line whose first occurrence of the pattern starts at `at`: the
// occurrences and the tags are each gone over once, in order. An occurrence is between tags
// where no tag begins before it ends and closes at or after it begins.
bool OccursBetweenTags(std::string_view line, const TermFinder& finder, std::size_t at) {
  if (line.find('&') != std::string_view::npos) return false;
  const std::size_t m = finder.size();
  std::size_t i = line.find('<');
  while (i != std::string_view::npos && i + 1 < line.size() && i < at + m) {
    const char after = line[i + 1];
    const char next = static_cast<char>(after | 0x20);
    if (!((next >= 'a' && next <= 'z') || after == '/' || after == '!' || after == '?')) {
      i = line.find('<', i + 1);
      continue;
    }
    const std::size_t close = line.find('>', i + 1);
    // A tag with no ">" runs to the end of the line, over this occurrence and every later one.
    if (close == std::string_view::npos) return false;
    if (close >= at) {
      // Every later occurrence that begins before the tag closes meets it too.
      at = finder.FindCaseBlind(line, close + 1);
      if (at == std::string_view::npos) return false;
    }
    i = line.find('<', close + 1);
  }
  return true;
}

// Where the line of a run (as for RowPrefilter::Look) that follows the line end at
// `line_end` starts.
std::size_t PastLineEnd(std::string_view run, std::size_t line_end) {
  return line_end + 1 < run.size() && run[line_end + 1] == kLineFeed ? line_end + 2 : line_end + 1;
}

// Where the line end of the run's line that holds `at` is, or the run's end.
std::size_t LineEndOf(std::string_view run, std::size_t at) {
  return std::min(run.find(kCarriageReturn, at), run.size());
}

// Where the run's line that holds `at` (not a line feed after a line end) begins.
std::size_t LineBeginOf(std::string_view run, std::size_t at) {
  using namespace scan;
  std::size_t end = at;
  for (; end >= kWidth; end -= kWidth) {
    const std::uint32_t bits = EqualBits(Load(run.data() + end - kWidth), kCarriageReturn);
    if (bits != 0) {
      return PastLineEnd(run, end - kWidth + static_cast<std::size_t>(31 - __builtin_clz(bits)));
    }
  }
  while (end != 0 && run[end - 1] != kCarriageReturn) --end;
  return end == 0 ? 0 : PastLineEnd(run, end - 1);
}

}  // namespace

bool RowPrefilter::SurelyMatches(const std::string_view* lines, std::size_t count) const {
  if (!plain_terms_) return false;
  for (std::size_t t = 0; t < finders_.size(); ++t) {
    const TermFinder& finder = finders_[t];
    const char rare = rare_[t];
    const char other = rare >= 'a' && rare <= 'z' ? static_cast<char>(rare - 32) : rare;
    bool found = false;
    for (std::size_t k = 0; k < count && !found; ++k) {
      const std::string_view line = lines[k];
      if (line.find(rare) == std::string_view::npos && line.find(other) == std::string_view::npos) {
        continue;
      }
      found = HoldsBetweenTags(line, finder);
    }
    if (!found) return false;
  }
  return true;
}

bool RowPrefilter::RunHoldsUntagged(std::string_view run, const TermFinder& finder) const {
  for (std::size_t at = 0; at < run.size();) {
    const std::size_t end = LineEndOf(run, at);
    const std::string_view line = run.substr(at, end - at);
    if (line.find('<') != std::string_view::npos && HoldsUntagged(line, finder)) return true;
    if (end == run.size()) break;
    at = PastLineEnd(run, end);
  }
  return false;
}

RowPrefilter::Verdict RowPrefilter::Look(std::string_view anchor_line, std::string_view run,
                                         bool description_searched) const {
  if (!plain_terms_) return Verdict::kUnknown;
  // Whether the row holds "&", "%" or a byte above 127, and its description "<": found once
  // a term is not in the run as it is.
  bool looked = false;
  bool escapes = false;
  bool tags = false;
  const auto look_for_escapes = [&] {
    if (looked) return;
    looked = true;
    bool anchor_tags = false;
    FindEscapes(anchor_line, escapes, anchor_tags);
    FindEscapes(run, escapes, tags);
  };
  bool surely = description_searched;
  // Whether the run holds neither "&" nor "<", once a term is found in it.
  bool run_looked_at = false;
  bool run_plain = false;
  for (const std::size_t t : rarest_first_) {
    const TermFinder& finder = finders_[t];
    // A term of letters and digits lies within one line of the run. Each line that holds
    // it is looked at once: the search goes on after its line end.
    bool held = false;
    bool sure = false;
    for (std::size_t at = finder.FindCaseBlind(run); at != std::string_view::npos;) {
      held = true;
      if (!description_searched) break;
      // Most descriptions hold neither "&" nor a tag: the occurrence is then between tags.
      if (!run_looked_at) {
        run_looked_at = true;
        run_plain = !HoldsEither(run, '&', '<');
      }
      if (run_plain) {
        sure = true;
        break;
      }
      const std::size_t begin = LineBeginOf(run, at);
      const std::size_t end = LineEndOf(run, at);
      if (OccursBetweenTags(run.substr(begin, end - begin), finder, at - begin)) {
        sure = true;
        break;
      }
      if (end == run.size()) break;
      at = finder.FindCaseBlind(run, PastLineEnd(run, end));
    }
    if (sure) continue;
    surely = false;
    if (held) continue;
    look_for_escapes();
    if (escapes) return Verdict::kUnknown;
    // Without escapes no character changes the ASCII bytes: MayMatch looks for the term in
    // each line as it is and without its tags.
    if (tags && RunHoldsUntagged(run, finder)) continue;
    if (Holds(anchor_line, finder, rare_[t])) continue;
    return Verdict::kCannotMatch;
  }
  if (surely) return Verdict::kSurelyMatches;
  look_for_escapes();
  return escapes ? Verdict::kUnknown : Verdict::kMayMatch;
}

bool RowPrefilter::MayMatch(const std::vector<std::string_view>& lines, CodePage page) const {
  return MayMatchRow(lines, page, nullptr);
}

bool RowPrefilter::MayMatch(const std::vector<std::string_view>& lines, CodePage page,
                            std::string_view target) const {
  return MayMatchRow(lines, page, &target);
}

bool RowPrefilter::MayMatchRow(const std::vector<std::string_view>& lines, CodePage page,
                               const std::string_view* target) const {
  if (finders_.empty() || lines.empty()) return true;
  // A target within the anchor line is read with it.
  const std::less<const char*> before;
  const bool target_apart = target != nullptr && (before(target->data(), lines[0].data()) ||
                                                  before(lines[0].data() + lines[0].size(),
                                                         target->data() + target->size()));
  for (const char rare : rare_) {
    if (!MayHold(lines.data(), lines.size(), rare, page) &&
        (!target_apart || !MayHold(target, 1, rare, page))) {
      return false;
    }
  }
  for (const char second : second_rare_) {
    if (!MayHold(lines.data(), lines.size(), second, page) &&
        (!target_apart || !MayHold(target, 1, second, page))) {
      return false;
    }
  }
  // The term bytes that characters outside ASCII and references may give: a term is looked
  // for in the pieces between them, which only the lines' ASCII bytes can make. A target's
  // references and escapes are both decoded, the one after the other; without the target,
  // the anchor line's references may be part of it.
  bool given[128] = {};
  if (target_apart) {
    // Not memchr: the data() of an empty target may be null.
    if (target->find_first_of("&%") != std::string_view::npos) return true;
    if (MayChange(*target, page, term_bytes_, given, false)) return true;
  }
  for (std::size_t k = 0; k < lines.size(); ++k) {
    // The anchor line's references are read as they are where they may be the target's.
    const bool decode_references = k != 0 || target_apart;
    if (MayChange(lines[k], page, term_bytes_, given, decode_references)) return true;
  }
  for (std::size_t t = 0; t < finders_.size(); ++t) {
    const std::vector<Piece>& pieces = PiecesOf(t, given);
    for (const Piece& piece : pieces) {
      // The anchor line is looked at whole first. With the target known, the name is made of
      // it or of the anchor line's text between its tags: what the tags hold besides the
      // target is passed over.
      bool found = Holds(lines[0], piece.finder, piece.rare);
      if (target != nullptr && (found || target_apart)) {
        found = Holds(*target, piece.finder, piece.rare) ||
                HoldsShown(lines[0], piece.finder, piece.rare);
      }
      for (std::size_t k = 1; k < lines.size() && !found; ++k) {
        found = Holds(lines[k], piece.finder, piece.rare);
      }
      if (!found) return false;
    }
  }
  return true;
}

}  // namespace areasearch
