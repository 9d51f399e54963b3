#ifndef AREASEARCH_SITE_ROW_PREFILTER_H_
#define AREASEARCH_SITE_ROW_PREFILTER_H_

#include <string>
#include <string_view>
#include <vector>

#include "site/query.h"
#include "site/term_finder.h"
#include "text/byte_marks.h"
#include "webtext/code_pages.h"

namespace areasearch {

// A cheap look at a row's raw lines (its anchor line and its description lines, as the page
// holds them) before the row is shown and folded: it passes over most rows that cannot
// match, and never one that can (RowMatcher is the definition).
//
// A row may match unless all of this holds: some term of ASCII without blanks occurs in
// none of the lines, letter case ignored, neither as they are nor with their tags left out
// (a tag left out joins what was around it); no line holds "%" (an escape could change the
// text) nor a reference that a tag may cut; and no character outside ASCII, as it is or as a
// reference (numeric or named, decoded as the shown text decodes it), may give a byte of such
// a term or join an ASCII letter to what follows (FoldAsciiEffect; a line is read as UTF-8
// where it is well-formed, else in `page`). A character that folds into other ASCII parts
// what is around it, as its bytes do in the line. The anchor line's references are taken as
// they are where they may be part of the target, which is decoded twice. Linear in the
// lines: each is read once per such term.
//
// It looks first, in vectors, for two bytes of each such term, its rarest by the letter
// frequencies of English text: a row none of whose lines holds one of them (in either letter
// case), nor "%", nor a character outside ASCII (as it is or as a reference) whose folded
// form holds it, cannot match.
class RowPrefilter final {
 public:
  // `terms` must outlive the prefilter.
  explicit RowPrefilter(const std::vector<QueryTerm>& terms);

  bool MayMatch(const std::vector<std::string_view>& lines, webtext::CodePage page) const;
  // MayMatch for a row whose target (its link, as the page holds it) is `target`: the row's
  // name is made of the target or of the anchor line's text between its tags, so what the
  // anchor line's tags hold besides the target is passed over.
  bool MayMatch(const std::vector<std::string_view>& lines, webtext::CodePage page,
                std::string_view target) const;

  // Whether a row whose description has the raw lines [lines, lines + count) surely matches where
  // the description is searched: every term is of ASCII letters and digits and occurs, letter case
  // ignored, in one stretch of a line that holds no "&", between its tags (as AppendShownText takes
  // them out). Showing and folding keep such a stretch as it is, but for its letter case; false
  // says nothing.
  bool SurelyMatches(const std::string_view* lines, std::size_t count) const;

  // What Look tells of a row.
  enum class Verdict {
    kCannotMatch,    // MayMatch is false
    kSurelyMatches,  // SurelyMatches is true
    kMayMatch,       // MayMatch is true and SurelyMatches false
    kUnknown,        // SurelyMatches is false; MayMatch says the rest
  };

  // SurelyMatches (where `description_searched`) and MayMatch at once, for a row whose
  // anchor line is `anchor_line` and whose description lines lie in `run` as the page holds
  // them, each with its line end (a carriage return, and the line feed after one). Where
  // every term is of ASCII letters and digits, the terms are looked for in the whole run at
  // once, the rarest first, and only the lines that hold one are looked at on their own;
  // a row without "&", "%" or bytes above 127 is then judged here in full. Otherwise, and
  // where such bytes make it unsure, kUnknown.
  Verdict Look(std::string_view anchor_line, std::string_view run, bool description_searched) const;

 private:
  // Whether `line` holds the pattern of `finder`, whose rarest byte is `rare`, as it is or
  // with its tags left out.
  bool Holds(std::string_view line, const TermFinder& finder, char rare) const;
  // Whether `line`, which does not hold the pattern of `finder` as it is, letter case
  // ignored, holds it with its tags left out.
  bool HoldsUntagged(std::string_view line, const TermFinder& finder) const;
  // Whether some line of `run` (as for Look) that holds "<" holds the pattern of `finder`
  // with its tags left out.
  bool RunHoldsUntagged(std::string_view run, const TermFinder& finder) const;

  bool MayMatchRow(const std::vector<std::string_view>& lines, webtext::CodePage page,
                   const std::string_view* target) const;
  // Whether `line`, with its tags left out, may hold the pattern of `finder`, whose rarest
  // byte is `rare`.
  bool HoldsShown(std::string_view line, const TermFinder& finder, char rare) const;

  // Whether some line of [lines, lines + count) may give `rare` (lower case) to the folded
  // row.
  static bool MayHold(const std::string_view* lines, std::size_t count, char rare,
                      webtext::CodePage page);

  std::vector<TermFinder> finders_;        // one for each term of ASCII without blanks
  std::vector<char> rare_;                 // the rarest byte of each of them
  std::vector<char> second_rare_;          // the next rarest of each with two distinct bytes
  std::vector<std::size_t> rarest_first_;  // the indexes of finders_, by their rare bytes
  bool term_bytes_[128] = {};              // the bytes of all of them
  // A stretch of a term between the bytes that characters of a row may give, to look for
  // in its lines.
  struct Piece {
    TermFinder finder;
    char rare;
  };
  // The pieces of a term for the last set of its bytes given (`key`, in term order).
  struct Pieces {
    bool made = false;
    std::string key;
    std::vector<Piece> pieces;
  };
  // The pieces of the term of finders_[t] between the bytes `given`; a term all of whose
  // bytes are given has none.
  const std::vector<Piece>& PiecesOf(std::size_t t, const bool (&given)[128]) const;

  std::vector<std::string> terms_;      // each term of ASCII without blanks, folded
  mutable std::vector<Pieces> pieces_;  // for each of them
  bool plain_terms_ = false;            // every term is of ASCII letters and digits
  mutable std::string untagged_;        // a line without its tags
};

// The bytes that a row's raw lines (its anchor line and its description lines) must hold
// for it to match any one of a query's terms, for the reader to mark in every block
// (ByteProbe): rows whose lines hold none are passed over by a look at the marks, without
// being read further. For each term, one character of its folded form (its rarest ASCII
// letter, else the one given by the fewest bytes) in every form that may give it: as it is,
// in the other letter case, the first byte of each character outside ASCII whose folded form
// holds it, each byte of the listing's code page whose character does; and "&" and "%" (a
// reference or an escape may give anything).
class RowBytes final {
 public:
  explicit RowBytes(const std::vector<QueryTerm>& terms);

  // The probe for the rows of a listing read in `page` that may match any one term, valid
  // until the next call; nullptr when any row may match (no terms, or a term that gives no
  // such character).
  const ByteProbe* ProbeFor(webtext::CodePage page);

  // The probe for rows that count only where they match every term: the bytes of one term
  // alone, the one whose character is least often held (by the letter frequencies of English
  // text; a character outside ASCII counts as a letter of middling frequency). nullptr when
  // no term gives such a character. Both calls fill the same probe: a reader given one sees
  // the other from the next block it marks.
  const ByteProbe* ProbeForEveryTerm(webtext::CodePage page);

 private:
  const ByteProbe* Fill(webtext::CodePage page, const bool (&utf8)[256],
                        const std::vector<char32_t>& chosen);

  bool any_row_ = false;
  // The character chosen for each term, and the bytes that stand for them all in UTF-8.
  std::vector<char32_t> chosen_;
  bool utf8_[256] = {};
  // The character of the one term for ProbeForEveryTerm (none: empty), and its bytes.
  std::vector<char32_t> narrow_chosen_;
  bool narrow_utf8_[256] = {};
  ByteProbe probe_{};
};

}  // namespace areasearch

#endif  // AREASEARCH_SITE_ROW_PREFILTER_H_
