#ifndef AREASEARCH_WEBTEXT_FOLD_H_
#define AREASEARCH_WEBTEXT_FOLD_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace areasearch::webtext {

// Folding makes texts that a visitor takes for the same words equal byte for byte, in this
// order: compatibility decomposition (NFKD), full case folding (CaseFolding.txt status C and
// F, never T), NFKD again; then the combining marks U+0300-036F, 1AB0-1AFF, 1DC0-1DFF,
// 20D0-20FF and FE20-FE2F dropped where they follow a Latin or Greek letter (through other
// such marks); ø→o, ł→l, đ→d, ħ→h, æ→ae, œ→oe, þ→th, ı→i, ё→е (the precomposed letter);
// ‘ ’ ʼ → ' and “ ” „ « » → "; every run of White_Space characters as one
// blank (U+0020). Blanks at the ends are kept (as one blank each); callers trim where they
// need to. Bytes that are not well-formed UTF-8 fold to U+FFFD, one per byte. The tables
// come from the Unicode Character Database at build time (kUnicodeVersion) and are the
// same on every build.
//
// So "Köln", "KÖLN" and "koln" fold alike, "Straße" to "strasse", "ＺＩＰ" to "zip",
// while "が" keeps its mark and stays apart from "か".

// The Unicode version of the tables, such as "15.0.0".
extern const char kUnicodeVersion[];

// Replaces `out` with the folded form of `utf8`. Reuses `out`'s room: no allocation per
// character, and ASCII runs take a fast path. This is the call for the hot path.
void FoldInto(std::string_view utf8, std::string& out);

// The folded form of a text and where each of its bytes came from.
struct FoldedText {
  std::string text;
  // For each byte of `text`, the byte range [begin, end) of the source character it comes
  // from (a source character may give several bytes, even several characters; a run of
  // white space gives one blank whose range is the whole run). source_begin.size() ==
  // source_end.size() == text.size().
  std::vector<std::uint32_t> source_begin;
  std::vector<std::uint32_t> source_end;
};

// Replaces `out` with the folded form of `utf8` and its source ranges (for placing marks on
// the text as shown, and for the query's terms as typed). Slower than FoldInto; its room
// grows with the text, so it is meant for short texts.
void FoldWithSources(std::string_view utf8, FoldedText& out);

// The code points `code` (outside ASCII) folds to on its own, before canonical ordering,
// the dropping of marks and the joining of blanks (none of which adds a character); empty
// where it folds to itself, and for a Hangul syllable, whose jamo are all outside ASCII.
// Valid until the program ends.
std::u32string_view FoldedForm(char32_t code);

// Sets lead[b] for the first byte b of the UTF-8 form of every code point outside ASCII
// whose folding may give `wanted`: those whose folded form (FoldedForm) holds it, the Hangul
// syllables where it is a jamo, and `wanted` itself. Reads the whole table: meant to be
// called once per request for each of a few characters.
void FoldSourceLeadBytes(char32_t wanted, bool (&lead)[256]);

// What folding `code` may do to the ASCII of a text around it.
enum class AsciiEffect {
  kNone,       // nothing: it folds into no ASCII, and parts what is around it
  kJoins,      // it may be dropped (a combining mark), so that what is around it meets
  kGivesAscii  // its folded form holds an ASCII character other than the blank
};
AsciiEffect FoldAsciiEffect(char32_t code);

// The most combining marks one run is put in canonical order as a whole: a longer run is
// ordered in runs of this many marks, as they come. No text a visitor types holds such a
// run; it keeps the room and the work of a hostile one bounded.
inline constexpr std::size_t kMaxOrderedMarks = 256;

// Folds a text piece by piece in room of a bounded size, whatever the text holds, so that a
// text of any length is compared without a whole folded copy of it. The text is a list of
// parts joined with a blank (a description's lines); a source position is an offset in that
// join. One stream can be started again and again: it keeps its room.
//
//   stream.Start(parts, 2, false, 9);
//   while (stream.Next()) Look(stream.text(), stream.fresh());
class FoldStream final {
 public:
  // How many folded bytes one piece brings, at least, before the text ends.
  static constexpr std::size_t kPieceBytes = 16384;

  FoldStream() = default;
  FoldStream(const FoldStream&) = delete;
  FoldStream& operator=(const FoldStream&) = delete;

  // Starts the fold of `parts[0, count)` joined with a blank; the parts must outlive the
  // stream's use. With `sources`, every folded byte carries its source range. Each piece
  // after the first begins with the last `overlap` bytes of the one before (fewer where the
  // text has fewer), so that a pattern of up to overlap + 1 bytes is never cut.
  void Start(const std::string_view* parts, std::size_t count, bool sources, std::size_t overlap);

  // Folds the next piece; returns false when the text is done and nothing new came.
  bool Next();

  // The piece: the bytes kept from the piece before, then [fresh(), size) new ones.
  std::string_view text() const { return std::string_view(text_.data(), ready_); }
  std::size_t fresh() const { return fresh_; }
  // The source range [SourceBegin(i), SourceEnd(i)) of text()[i]; only with `sources`.
  std::uint32_t SourceBegin(std::size_t i) const { return begin_[i]; }
  std::uint32_t SourceEnd(std::size_t i) const { return end_[i]; }

  // Extra methods (for testing): the most bytes the stream's room has held.
  std::size_t PeakRoomForTesting() const { return peak_room_; }

 private:
  struct PendingMark {
    char32_t code;
    std::uint32_t entry;
    std::uint32_t begin;
    std::uint32_t end;
  };

  void Step();
  void AsciiRun(std::string_view text, std::size_t begin, std::size_t end, std::uint32_t base);
  void Ascii(char c, std::uint32_t begin, std::uint32_t end);
  void Code(char32_t code, std::uint32_t begin, std::uint32_t end);
  void Emit(char32_t code, std::uint32_t entry, std::uint32_t begin, std::uint32_t end);
  void Blank(std::uint32_t begin, std::uint32_t end);
  void FlushMarks();

  const std::string_view* parts_ = nullptr;
  std::size_t count_ = 0;
  bool sources_ = false;
  std::size_t overlap_ = 0;
  // Where the fold is: the part, the position in it, the part's offset in the join.
  std::size_t part_ = 0;
  std::size_t position_ = 0;
  std::uint32_t part_base_ = 0;
  bool folded_all_ = false;
  bool given_all_ = false;

  std::string text_;
  std::vector<std::uint32_t> begin_;
  std::vector<std::uint32_t> end_;
  // text_[0, ready_) is given out; the rest waits, for the last source character's bytes
  // may still widen their range (a mark dropped after it, a run of blanks).
  std::size_t ready_ = 0;
  std::size_t fresh_ = 0;
  // Where the bytes of the last source character written start.
  std::size_t last_start_ = 0;
  // The run of combining marks not yet written: they are written in canonical order (a
  // stable sort by combining class) when the run ends.
  std::vector<PendingMark> marks_;
  bool blank_ = false;
  bool after_latin_greek_ = false;
  std::size_t peak_room_ = 0;
};

}  // namespace areasearch::webtext

#endif  // AREASEARCH_WEBTEXT_FOLD_H_
