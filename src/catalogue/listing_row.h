#ifndef AREASEARCH_CATALOGUE_LISTING_ROW_H_
#define AREASEARCH_CATALOGUE_LISTING_ROW_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "text/byte_marks.h"
#include "text/line_block.h"

namespace areasearch {

// The markers of a listing page: exact bytes, upper case as shown, found
// anywhere within a line.
inline constexpr std::string_view kTableMarker = "<TABLE";
inline constexpr std::string_view kBaseMarker = "<BASE HREF";
inline constexpr std::string_view kAnchorMarker = "<A HREF=\"";
inline constexpr std::string_view kOpenerMarker = "<TD ALIGN=LEFT";
inline constexpr std::string_view kRowEndMarker = "<TR>";

template <bool kObserved>
class ListingReader;

// A row's description lines as the page holds them: no line end, not
// trimmed, markup kept.
// They lie either in the reader's block, one run of whole lines split into
// lines on first use, or in storage of their own.
class RowDescription final {
 public:
  RowDescription() = default;
  RowDescription(const RowDescription&) = delete;
  RowDescription& operator=(const RowDescription&) = delete;

  std::size_t size() const { return Split().size(); }
  bool empty() const { return block_ == nullptr ? owned_ends_.empty() : begin_ == end_; }
  std::string_view operator[](std::size_t i) const { return Split()[i]; }
  std::vector<std::string_view>::const_iterator begin() const { return Split().begin(); }
  std::vector<std::string_view>::const_iterator end() const { return Split().end(); }

  // When the lines lie in the reader's block: the block, and the run of
  // whole lines [run_begin(), run_end()) of it that holds them, each line
  // with its line end. nullptr when they lie in storage of their own.
  const LineBlock* block() const { return block_; }
  std::size_t run_begin() const { return begin_; }
  std::size_t run_end() const { return end_; }
  // Whether the lines given are every line of the run: false only where the run in the
  // block holds more lines than a bounded sink keeps.
  bool KeepsWholeRun() const;

 private:
  template <bool kObserved>
  friend class ListingReader;

  // Starts the lines of a row, in `block` until Own. At most `lines` lines are kept, and in
  // storage of their own only while each line's bytes and one more stay within `room` in
  // all; the lines from the first that does not fit on are dropped.
  void Clear(const LineBlock* block, std::size_t room, std::size_t lines) {
    block_ = block;
    room_ = room;
    lines_left_ = lines;
    begin_ = end_ = 0;
    if (!owned_ends_.empty()) {
      owned_.clear();
      owned_ends_.clear();
    }
    split_ = false;
  }
  // Adds whole lines [begin, end) of the block, with their line ends, which
  // follow the lines added so far; only while the lines lie in the block.
  void AddRun(std::size_t begin, std::size_t end) {
    if (begin_ == end_) begin_ = begin;
    end_ = end;
    split_ = false;
  }
  bool in_block() const { return block_ != nullptr; }
  // Whether no more line can be kept: the lines lie in storage of their own, and a line was
  // dropped.
  bool full() const { return block_ == nullptr && lines_left_ == 0; }
  // Adds a line, copied into storage of their own, where the lines are from
  // then on.
  void AddOwned(std::string_view line) {
    if (block_ != nullptr) Own();
    block_ = nullptr;
    Append(line);
  }
  void Append(std::string_view line) {
    if (line.size() >= room_ || lines_left_ == 0) {
      room_ = 0;
      lines_left_ = 0;
      return;
    }
    room_ -= line.size() + 1;
    --lines_left_;
    owned_.append(line);
    owned_ends_.push_back(owned_.size());
    split_ = false;
  }
  // Copies the lines into storage of their own, before the block they lie
  // in is refilled; a row without lines yet stays in the block.
  void Own();
  const std::vector<std::string_view>& Split() const;

  const LineBlock* block_ = nullptr;
  std::size_t room_ = static_cast<std::size_t>(-1);
  std::size_t lines_left_ = static_cast<std::size_t>(-1);
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::string owned_;
  std::vector<std::size_t> owned_ends_;
  mutable bool split_ = false;
  mutable std::vector<std::string_view> lines_;
};

// One row of a listing page, before any cleaning. Every view is
// valid only during the sink's TakeRow call.
struct ListingRow {
  // The whole line that started the row, without its line end.
  std::string_view anchor_line;
  // The anchor line's text between its first and second double quote.
  std::string_view target;
  // The date line after its first ">" (the whole line when it has none).
  std::string_view date;
  // The size line, taken the same way.
  std::string_view size;
  // Empty when the row's fourth line lacked "<TD ALIGN=LEFT".
  RowDescription& description;
};

// Receives a listing page's rows one at a time, in page order.
class EntrySink {
 public:
  virtual ~EntrySink() = default;
  // Every line of the page's head, unchanged, up to and including the line
  // that ended it (the "<TABLE" line). The default does nothing.
  virtual void TakeHeadLine(std::string_view /*line*/) {}
  virtual void TakeRow(ListingRow& row) = 0;
  // Two bytes that every row the sink wants holds in its description as
  // cleaned (ClassicRow), as a search's target does: the reader may then
  // leave out rows that cannot hold them. nullptr (the default): the sink
  // is given every row.
  virtual const ByteProbe* Probe() const { return nullptr; }
  // Whether the sink is given rows in bounded room (listing_reader_bounds.h): a line gives
  // its first bytes, a description its first lines. The grammar still reads every byte of
  // every line. False (the default): every line and row is given whole.
  virtual bool BoundsRows() const { return false; }
};

// What the reader made of one line of the page.
enum class ListingLineRole {
  kHead,         // a line of the head, before the "<TABLE" line
  kTable,        // the line that ended the head
  kSkipped,      // a body line without an anchor, between rows
  kAnchor,       // the line that started a row
  kDate,         // the row's second line
  kSize,         // the row's third line
  kOpener,       // the row's fourth line, with "<TD ALIGN=LEFT": a description follows
  kNoOpener,     // the row's fourth line, without it: consumed, and the row has no description
  kDescription,  // taken into the description (its text before cleaning)
  kRowEnd,       // the "<TR>" line that ended a description
  kDropped,      // read when the page ended inside a description; not taken
};

// Sees every line the reader reads and what it made of it, for tools that
// show a site operator how a page reads. It changes nothing that is read.
class ListingObserver {
 public:
  virtual ~ListingObserver() = default;
  // `number` counts the lines of the page from 1; a read after the end of the
  // page, which gives the empty text, has the number 0.
  virtual void LineRead(std::size_t number, ListingLineRole role, std::string_view line) = 0;
  // Every row as the reader took it apart (its target and cells), after its
  // last line and before any sink sees it, whether or not the sink is
  // handed it. The default does nothing.
  virtual void RowRead(const ListingRow& /*row*/) {}
};

}  // namespace areasearch

#endif  // AREASEARCH_CATALOGUE_LISTING_ROW_H_
