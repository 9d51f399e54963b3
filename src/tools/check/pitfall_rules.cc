/*
 * Turns what the listing reader reports for each line and row into warnings about spellings and
 * layouts that make the search lose or misread rows. PitfallObserver gets LineRead for each line
 * with the role the reader gave it, and RowRead once a row's texts are known. It carries state
 * across calls: the rows seen so far, whether the head has ended, and whether the current
 * description has overrun. Warnings that depend on later lines are held back until EndDescription
 * or Finish decides whether they apply. The free functions CheckAnchorTarget, CheckRowTexts and
 * CheckEndMarker compare noted rows, or raw byte counts, with what the results show.
 */
#include "tools/check/pitfall_rules.h"

#include <algorithm>
#include <utility>

#include "text/text.h"
#include "text/text_file.h"
#include "tools/check/quoted_text.h"
#include "webtext/ascii.h"

namespace areasearch {
namespace {

// Matches `pattern` at `at`, letters in any case. In the pattern a blank
// stands for one or more blanks, "~" for any run of blanks and "'" for an
// optional quote. Gives the end of the match, or npos.
std::size_t LooseMatchAt(std::string_view line, std::size_t at, std::string_view pattern) {
  // Pattern letters are compared with LowerByte of the line's byte, so they must be lower case.
  // For example, "<a href~=~" matches `<A  HREF = "x"` and ends at the quote: the blank takes both
  // blanks, and each "~" takes one.
  for (char p : pattern) {
    if (p == ' ' || p == '~') {
      std::size_t start = at;
      while (at < line.size() && webtext::IsHtmlSpace(line[at])) ++at;
      // A blank in the pattern needs at least one blank in the line, while "~" is satisfied by
      // none.
      if (p == ' ' && at == start) return std::string_view::npos;
    } else if (p == '\'') {
      // An optional quote consumes one quote of either kind if one stands here and otherwise
      // consumes nothing.
      if (at < line.size() && (line[at] == '"' || line[at] == '\'')) ++at;
    } else {
      if (at >= line.size() || LowerByte(line[at]) != p) return std::string_view::npos;
      ++at;
    }
  }
  // This is one past the last byte matched, which callers use to check what follows the tag name.
  return at;
}

// True when the line holds the marker's tag as HTML allows it to be written
// (any letter case, other spacing or quoting) without holding the exact
// marker that the reader looks for.
bool SpelledOtherwise(std::string_view line, std::string_view exact, std::string_view loose) {
  // A line that holds the exact marker anywhere is never reported, even if it also holds a loosely
  // spelled copy.
  if (TextFind(exact, line) > 0) return false;
  // Each "<" in the line is tried as the start of the pattern, so a match after earlier tags is
  // still found.
  for (std::size_t at = line.find('<'); at != std::string_view::npos; at = line.find('<', at + 1)) {
    if (LooseMatchAt(line, at, loose) != std::string_view::npos) return true;
  }
  return false;
}

// As SpelledOtherwise, for a tag written without attributes in its marker:
// the tag's name must end where the line ends, at ">" or at a blank.
bool TagOtherwise(std::string_view line, std::string_view exact, std::string_view tag) {
  // The exact marker is excluded first, in the same way as in SpelledOtherwise.
  if (TextFind(exact, line) > 0) return false;
  for (std::size_t at = line.find('<'); at != std::string_view::npos; at = line.find('<', at + 1)) {
    std::size_t end = LooseMatchAt(line, at, tag);
    if (end == std::string_view::npos) continue;
    // Requiring an end, ">" or a blank after the name stops a longer tag such as one starting
    // "<tr" plus letters from counting, while "<tr>" and "<TR class=x>" both count.
    if (end == line.size() || line[end] == '>' || webtext::IsHtmlSpace(line[end])) return true;
  }
  return false;
}

// The markers that the reader knows, as they are often written otherwise.
bool AnchorOtherwise(std::string_view line) {
  return SpelledOtherwise(line, kAnchorMarker, "<a href~=~");
}
bool OpenerOtherwise(std::string_view line) {
  // Because the quote is optional, both `<td align="left"` and `<TD ALIGN=LEFT` in other spacing
  // match. The exact marker is ruled out first.
  return SpelledOtherwise(line, kOpenerMarker, "<td align~=~'left");
}
bool RowTagOtherwise(std::string_view line) { return TagOtherwise(line, kRowEndMarker, "<tr"); }

constexpr std::string_view kAnchorOtherwise =
    "the anchor is not written <A HREF=\" (upper case, one blank, a double quote): the search "
    "does not see it, and skips the row it starts";
constexpr std::string_view kOpenerOtherwise =
    "the description opener is not written exactly \"<TD ALIGN=LEFT\": the search does not see "
    "it, and the row it belongs to gets no description";
constexpr std::string_view kRowTagOtherwise =
    "the row tag is not written \"<TR>\" (upper case, no attributes): the search does not see "
    "it, so it ends no description";

// The text of a line outside its tags, trimmed: what a browser shows of it.
std::string TextOutsideTags(std::string_view line) {
  // A "<" opens a tag until the next ">". A ">" outside a tag is kept as text, and an unclosed "<"
  // hides the rest of the line. For example, "<TD ALIGN=LEFT> Notes" gives "Notes".
  std::string text;
  bool in_tag = false;
  for (char c : line) {
    if (c == '<') {
      in_tag = true;
    } else if (c == '>' && in_tag) {
      in_tag = false;
    } else if (!in_tag) {
      text += c;
    }
  }
  return std::string(TextTrim(text));
}

// The line as the results show it: the reader's own cleaning.
std::string AsShown(std::string_view line) {
  // Uses the reader's own StripMarkup, so the message quotes exactly what the results would show
  // for the line.
  std::string shown(line);
  StripMarkup(shown);
  return shown;
}

std::string Decimal(std::size_t n) { return std::to_string(n); }

// The line feeds in `text`.
std::size_t FeedsIn(std::string_view text) {
  // Each "\n" inside a line is a lone feed, because the reader splits lines only where they end in
  // CR LF.
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

std::string Hex2(unsigned char byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // The high and low nibbles index the digit table. For example, byte 233 gives 233 >> 4 = 14,
  // which is "E", and 233 & 15 = 9, which is "9", so the result is "0xE9".
  std::string hex = "0x";
  hex += kDigits[byte >> 4];
  hex += kDigits[byte & 15];
  return hex;
}

}  // namespace

void PitfallObserver::Warn(std::size_t line, std::string_view kind, std::string message) {
  // Appends to the caller's vector, which the constructor bound by reference, so warnings appear
  // in the order they are raised.
  warnings_.push_back(ListingWarning{line, std::string(kind), std::move(message)});
}

void PitfallObserver::LineRead(std::size_t number, ListingLineRole role, std::string_view line) {
  // A number of 0 comes with no line of the page; CheckNoOpener reads it as the page having ended.
  // For such calls, line-feed counting and anchor counting are skipped.
  if (number != 0) {
    // Lines are numbered as an editor numbers them, by line feed: a line
    // feed without a carriage return starts a line for the operator, though
    // not for the search.
    number += lone_feeds_;
    last_line_ = number;
    CheckLineFeeds(number, line);
    lone_feeds_ += FeedsIn(line);
    // Every line holding the anchor marker is counted here, whatever its role. Finish compares
    // this count with the rows actually started.
    if (TextFind(kAnchorMarker, line) > 0) ++anchor_lines_;
  }
  switch (role) {
    case ListingLineRole::kHead:
      CheckHeadMarkers(number, line);
      break;
    case ListingLineRole::kTable:
      saw_table_ = true;
      // Where line feeds alone end the lines, the line-feed warning says why.
      if (TextFind(kAnchorMarker, line) > 0 && FeedsIn(line) == 0) {
        Warn(number + FeedsIn(line.substr(0, line.find(kAnchorMarker))), "anchor-in-head",
             "this line ends the head of the page and holds an anchor: its row is lost");
      }
      break;
    case ListingLineRole::kSkipped:
      CheckSkippedMarkers(number, line);
      break;
    // A new row ends any run of skipped lines that followed a misspelled anchor.
    case ListingLineRole::kAnchor: {
      in_unseen_row_ = false;
      row_line_ = number;
      RowLines row;
      row.anchor = number;
      const std::size_t at = line.find(kAnchorMarker);
      if (at != std::string_view::npos) {
        // The text after the marker, up to the next double quote, is what the anchor itself names.
        // For example, `<A HREF="a.zip"><TD>…` gives "a.zip", and the "<TD" after it flags cells
        // on the anchor line.
        const std::string_view rest = line.substr(at + kAnchorMarker.size());
        row.anchor_href.assign(rest.substr(0, rest.find('"')));
        row.cells_on_anchor_line = rest.find("<TD") != std::string_view::npos ||
                                   rest.find("<td") != std::string_view::npos;
      }
      rows_.push_back(std::move(row));
      break;
    }
    case ListingLineRole::kDate:
      // Relies on a kAnchor line having pushed a row first, since rows_.back() is undefined on an
      // empty vector.
      rows_.back().date = number;
      break;
    case ListingLineRole::kSize:
      rows_.back().size = number;
      rows_.back().size_line.assign(line);
      break;
    case ListingLineRole::kNoOpener:
      CheckNoOpener(number, line);
      break;
    case ListingLineRole::kOpener:
      CheckOpener(number, line);
      // Resets the per-description state after the opener check, so the next kDescription line is
      // treated as the first one.
      first_description_line_ = true;
      row_end_taken_ = 0;
      swallowing_ = false;
      break;
    case ListingLineRole::kDescription:
      if (number != 0) CheckDescription(number, line);
      first_description_line_ = false;
      break;
    case ListingLineRole::kRowEnd:
      // The reader takes this line only as the end of the description, so an anchor on it never
      // starts a row.
      if (TextFind(kAnchorMarker, line) > 0) {
        Warn(number, "anchor-on-row-end",
             "this line ends the description of the row of line " + Decimal(row_line_) +
                 " and holds an anchor, which is not looked at: its row is lost");
      }
      // Passing false means held tags-only warnings are emitted, because the description ended
      // properly.
      EndDescription(number, false);
      break;
    case ListingLineRole::kDropped:
      // Here the page's last line is dropped because no row end came.
      if (number != 0) {
        CheckRowTag(number, line);
        std::string message = "no \"<TR>\" line ends the description of the row of line " +
                              Decimal(row_line_) +
                              ": it runs to the end of the page, and the page's last line, this "
                              "one, is lost";
        // The tags-only lines are folded into this one message instead of getting warnings of
        // their own; EndDescription(…, true) then discards them.
        if (!tags_only_shown_.empty()) {
          message +=
              "; the page's closing tags stand in the description, and the results show "
              "them as ";
          for (std::size_t i = 0; i < tags_only_shown_.size(); ++i) {
            // Joins the quoted texts as "a", "b" and "c": a comma between items, and "and" before
            // the last.
            if (i > 0) message += i + 1 == tags_only_shown_.size() ? " and " : ", ";
            message += Quoted(tags_only_shown_[i]);
          }
        }
        Warn(number, "unended-description", std::move(message));
      }
      EndDescription(number, true);
      break;
  }
}

void PitfallObserver::RowRead(const ListingRow& row) {
  // Fills in the row that the latest kAnchor line pushed, with the reader's target, date and size
  // texts for the later whole-row checks.
  RowLines& lines = rows_.back();
  lines.target.assign(row.target);
  lines.date_text.assign(row.date);
  lines.size_text.assign(row.size);
}

void PitfallObserver::Finish() {
  // When no table line was seen, the head never ended, so the misspelled markers held back from
  // the head become relevant and are moved in.
  if (!saw_table_) {
    Warn(0, "no-table",
         "no line holds \"<TABLE\": the search reads all " + Decimal(last_line_) +
             " lines as the head of the page and finds no row");
    // Every marker that would count once the head ends, named in this run.
    for (ListingWarning& warning : head_markers_) warnings_.push_back(std::move(warning));
  }
  // Cleared in either case, so a repeated Finish cannot add them twice.
  head_markers_.clear();
  for (const RowLines& row : rows_) {
    if (!row.cells_on_anchor_line) continue;
    // Counts anchor lines beyond the rows the reader started. For example, 10 anchor lines and 4
    // rows give 6 lost rows; the guard keeps the subtraction from wrapping below zero.
    const std::size_t lost = anchor_lines_ > rows_.size() ? anchor_lines_ - rows_.size() : 0;
    Warn(row.anchor, "row-on-one-line",
         "this line holds a whole row, its cells one after another: the search reads a row from "
         "lines of their own (the anchor, then the date, the size and \"<TD ALIGN=LEFT\" each "
         "on a line of its own, then the description lines and a \"<TR>\" line), so it takes "
         "the lines after this one for the row's cells, and " +
             Decimal(lost) + " of the page's " + Decimal(anchor_lines_) +
             " rows are lost; put each cell on a line of its own");
    // Only the first row with cells on its anchor line is warned of, because the loss count
    // already covers the whole page.
    break;
  }
}

void PitfallObserver::CheckLineFeeds(std::size_t number, std::string_view line) {
  const std::size_t feeds = FeedsIn(line);
  if (feeds == 0) return;
  Warn(number, "line-feed",
       "this line holds " + Decimal(feeds) + (feeds == 1 ? " line feed" : " line feeds") +
           " without a carriage return: the search reads them as part of one line, lines " +
           Decimal(number) + " to " + Decimal(number + feeds - (line.back() == '\n' ? 1 : 0)) +
           " of the page (lines must end in CR LF)");
}

void PitfallObserver::CheckHeadMarkers(std::size_t number, std::string_view line) {
  // A head line that holds the exact table marker is one the reader still kept in the head, so it
  // is warned of at once.
  if (TextFind(kTableMarker, line) > 0) {
    Warn(number, "marker",
         "the \"<TABLE\" of this \"<BASE HREF\" line stands before the line's first double "
         "quote, so the head of the page does not end here");
  } else if (TagOtherwise(line, kTableMarker, "<table")) {
    Warn(number, "marker",
         "the table tag is not written \"<TABLE\" in upper case, so the head of the page "
         "does not end here");
  }
  // Misspelled row markers in the head are only noted here; Finish emits them only if the head
  // never ends.
  auto note = [this, number](std::string_view message) {
    head_markers_.push_back(ListingWarning{number, "marker", std::string(message)});
  };
  if (AnchorOtherwise(line)) note(kAnchorOtherwise);
  if (OpenerOtherwise(line)) note(kOpenerOtherwise);
  if (RowTagOtherwise(line)) note(kRowTagOtherwise);
}

void PitfallObserver::CheckSkippedMarkers(std::size_t number, std::string_view line) {
  if (AnchorOtherwise(line)) {
    Warn(number, "marker", std::string(kAnchorOtherwise));
    // Lines after a misspelled anchor belong to a row the search does not see; the flag stays set
    // until a real anchor clears it.
    in_unseen_row_ = true;
  } else if (in_unseen_row_) {
    // The lines of a row the search does not see: their markers would count
    // once its anchor is mended, so they are named in this run too.
    if (OpenerOtherwise(line)) Warn(number, "marker", std::string(kOpenerOtherwise));
    if (RowTagOtherwise(line)) Warn(number, "marker", std::string(kRowTagOtherwise));
  }
}

void PitfallObserver::CheckNoOpener(std::size_t number, std::string_view line) {
  // A number of 0 means the page ended before this row's opener, so the warning points at the
  // row's anchor line.
  if (number == 0) {
    Warn(row_line_, "no-opener",
         "the page ends before the description opener \"<TD ALIGN=LEFT\" of this row: it has "
         "no description");
    return;
  }
  if (OpenerOtherwise(line)) {
    Warn(number, "marker",
         "the description opener is not written exactly \"<TD ALIGN=LEFT\": the row of "
         "line " +
             Decimal(row_line_) + " gets no description, and this line is consumed");
    return;
  }
  RowLines& row = rows_.back();
  // If the size line held the exact opener, the real size line is missing: the opener was taken as
  // the size, and this line was taken as the opener.
  if (row.size != 0 && TextFind(kOpenerMarker, row.size_line) > 0) {
    // The size line is missing: the opener stands where the size belongs.
    row.size_missing = true;
    Warn(row.size, "no-size",
         "the row of line " + Decimal(row_line_) +
             " has no size line: this line, its description opener, is read as the size (the "
             "row shows Size \"\"), and the next line as the opener, so the row gets no "
             "description; put the size on a line of its own after the date line, as "
             "\"<TD ALIGN=RIGHT>12345\"");
    return;
  }
  std::string message = "the row of line " + Decimal(row_line_) +
                        " has no description opener \"<TD ALIGN=LEFT\" on its fourth line: it "
                        "gets no description, and this line is consumed";
  // Adds a note about a lost row when the line consumed as the opener is itself an anchor line.
  if (TextFind(kAnchorMarker, line) > 0) message += "; it holds an anchor, so its row is lost";
  Warn(number, "no-opener", std::move(message));
}

void PitfallObserver::CheckOpener(std::size_t number, std::string_view line) {
  if (number == 0) return;
  const std::string text = TextOutsideTags(line);
  // An opener line that is all tags, or only blanks outside them, needs no warning.
  if (text.empty()) return;
  Warn(number, "opener-text",
       "the text " + Quoted(text) + " on the description opener line is not part of the " +
           "description of the row of line " + Decimal(row_line_) +
           ": the results never show it and a search never finds it; put it on a line of its "
           "own after \"<TD ALIGN=LEFT>\"");
}

void PitfallObserver::CheckDescription(std::size_t number, std::string_view line) {
  std::size_t high = 0;
  unsigned char first = 0;
  for (char c : line) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 127) {
      // Counts every byte from 127 up and remembers only the first. For example, two such bytes
      // starting with 233 are reported as "2 bytes … (the first 0xE9)".
      if (high++ == 0) first = byte;
    }
  }
  if (high > 0) {
    Warn(number, "byte-127-255",
         "this description line holds " + Decimal(high) + (high == 1 ? " byte" : " bytes") +
             " from 127 to 255 (the first " + Hex2(first) +
             "), which the search drops: words with them are never found, and the results "
             "show the line without them");
  }
  if (TextFind(kAnchorMarker, line) > 0) {
    Warn(number, "anchor-in-description",
         "this line holds an anchor, but it lies in the description of the row of line " +
             Decimal(row_line_) +
             ", which no \"<TR>\" line has ended: the search takes it as description text, so "
             "its row is never found; end every description with a \"<TR>\" line");
    // From here on, the description has taken in another row's lines, so markup warnings for this
    // description are suppressed.
    swallowing_ = true;
    return;
  }
  if (first_description_line_ && TextFind(kRowEndMarker, line) > 0) {
    // The first line after the opener is taken whatever it holds.
    row_end_taken_ = number;
    row_end_shown_ = AsShown(line);
    return;
  }
  // On later lines, a misspelled row tag is warned of by CheckRowTag and also marks the
  // description as overrunning.
  if (!first_description_line_ && RowTagOtherwise(line)) {
    CheckRowTag(number, line);
    swallowing_ = true;
    return;
  }
  // The lines of a row swallowed into this description are warned of as such.
  if (swallowing_ || row_end_taken_ != 0) return;
  // A line with no "<" or ">" has no markup to report.
  if (line.find_first_of("<>") == std::string_view::npos) return;
  const std::string shown = AsShown(line);
  if (TextOutsideTags(line).empty()) {
    // Closing tags of the page itself, when the description runs to its end,
    // are part of that one pitfall.
    tags_only_shown_.push_back(shown);
    tags_only_.push_back(ListingWarning{
        number, "markup",
        "this line holds only tags (" + Quoted(TextTrim(line)) +
            "), which the search keeps as a description line without their angle brackets: "
            "the results show " +
            Quoted(shown) +
            " in the description; remove the line (the description ends at the next \"<TR>\" "
            "line)"});
  } else {
    Warn(number, "markup",
         "the search keeps markup in a description as text and drops only its angle "
         "brackets: the results show this line as " +
             Quoted(shown) +
             "; remove the tags (and write \"&lt;\" or \"&gt;\" for a \"<\" or \">\" meant as "
             "text)");
  }
}

void PitfallObserver::CheckRowTag(std::size_t number, std::string_view line) {
  // Only a misspelled row tag gets this warning; an exact "<TR>" would have ended the description.
  if (!RowTagOtherwise(line)) return;
  Warn(number, "marker",
       "the row tag is not written \"<TR>\" (upper case, no attributes): the description of "
       "the row of line " +
           Decimal(row_line_) + " does not end here");
}

void PitfallObserver::EndDescription(std::size_t number, bool page_ended) {
  if (!page_ended) {
    // On a proper end, the held tags-only warnings are emitted. When the page ended, the kDropped
    // message has already named them, so they are only cleared.
    for (ListingWarning& warning : tags_only_) warnings_.push_back(std::move(warning));
  }
  tags_only_.clear();
  tags_only_shown_.clear();
  if (row_end_taken_ == 0) return;
  std::string until = page_ended || number == 0 ? std::string("the end of the page")
                                                : "the next \"<TR>\" line, line " + Decimal(number);
  Warn(row_end_taken_, "row-end-first",
       "this \"<TR>\" line comes right after the description opener of the row of line " +
           Decimal(row_line_) + ", so the search takes it as that row's first description line " +
           "(the results show " + Quoted(row_end_shown_) + ") and the description runs on to " +
           until + "; write at least one description line before the \"<TR>\"");
  // Cleared so that the next description starts without a pending row-end warning.
  row_end_taken_ = 0;
}

bool CheckAnchorTarget(const RowLines& lines, const TFileObj* entry,
                       std::vector<ListingWarning>& warnings) {
  // A matching target means no quote came before the anchor, so there is no warning and the result
  // is false.
  if (lines.target == lines.anchor_href) return false;
  // The result details are added only when the caller has an entry for the row.
  const std::string shown = entry == nullptr ? std::string()
                                             : " (the results show Name " + Quoted(entry->Name) +
                                                   ", Date " + Quoted(entry->Date) + ", Size " +
                                                   Quoted(entry->Size) + ")";
  warnings.push_back(ListingWarning{
      lines.anchor, "quote-before-anchor",
      "a double quote stands before the anchor on this line: the search takes a row's link "
      "target from between the line's first two double quotes, here " +
          Quoted(lines.target) + ", not the anchor's own " + Quoted(lines.anchor_href) + shown +
          "; write no double quote before \"<A HREF=\" on the line (begin the line with the "
          "anchor)"});
  return true;
}

bool CheckRowTexts(const RowLines& lines, const TFileObj& entry, std::string_view link,
                   bool link_reaches_file, std::vector<ListingWarning>& warnings) {
  bool warned = false;
  const struct {
    std::size_t number;
    const std::string& text;
    const char* what;
  } cells[] = {{lines.date, lines.date_text, "date"}, {lines.size, lines.size_text, "size"}};
  for (const auto& cell : cells) {
    // A cell number of 0 means the row had no such line, so there is nothing to check.
    if (cell.number == 0) continue;
    const std::string_view text = cell.text;
    const bool markup = text.find('<') != std::string_view::npos;
    // Here a "/" anywhere counts, including the one in a closing tag such as "</TD>", because the
    // reader takes the Name from after the last "/" of its joined texts.
    const bool slash = text.find('/') != std::string_view::npos;
    if (!markup && !slash) continue;
    const std::string shown = " the results show Name " + Quoted(entry.Name) + ", Date " +
                              Quoted(entry.Date) + ", Size " + Quoted(entry.Size);
    const std::string slash_effect =
        ": the search takes a row's Name from after the last \"/\" of its target, date and size, "
        "so" +
        shown + " and link the row to " + Quoted(link) +
        (link_reaches_file ? "" : ", which reaches no file");
    if (markup) {
      warnings.push_back(ListingWarning{
          cell.number, "cell-markup",
          std::string("the ") + cell.what + " line holds markup after the " + cell.what + " (" +
              Quoted(text) + "), which the search keeps in the row's texts" +
              (slash ? slash_effect : ", and the results page writes them as they stand:" + shown) +
              "; end the line with the " + cell.what +
              " itself (no closing tags on the date and size lines)"});
    }
    // A "/" of the cell's own text, beside markup or not, is a pitfall of its own.
    if (TextOutsideTags(text).find('/') != std::string::npos) {
      warnings.push_back(ListingWarning{
          cell.number, "cell-slash",
          std::string("the ") + cell.what + " " + Quoted(markup ? TextOutsideTags(text) : text) +
              " is written with \"/\"" + slash_effect +
              (lines.date == cell.number ? "; write the date without \"/\" (e.g. 11-12-2023)"
                                         : "; write the size as a plain number")});
    }
    // True for any "/" in either cell, even one inside tags, since that still moves the Name.
    warned = warned || slash;
  }
  return warned;
}

void CheckEndMarker(std::size_t returns_before, std::uint64_t after,
                    std::vector<ListingWarning>& warnings) {
  // A byte 26 at the very end hides nothing, so there is no warning.
  if (after == 0) return;
  // Every carriage return ends one line of the page.
  warnings.push_back(ListingWarning{
      returns_before + 1, "byte-26",
      "a byte 26 stands here: the search reads nothing after it, and " + std::to_string(after) +
          (after == 1 ? " byte is" : " bytes are") + " never read"});
}

}  // namespace areasearch
