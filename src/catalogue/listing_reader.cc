#include "catalogue/listing_reader.h"

#include <cstdint>
#include <limits>
#include <string>

#include "catalogue/listing_reader_bounds.h"
#include "text/text.h"

namespace areasearch {
namespace {

// The reader's check sites, beside kOpenListing.
constexpr CheckSite kListingAtEnd{0x00402020};
constexpr CheckSite kReadListingLine{0x00402030};
constexpr CheckSite kCloseListing{0x00402040};

// The text between a line's first and second double quote.
std::string_view AnchorTarget(std::string_view line) {
  line.remove_prefix(TextFind("\"", line));
  const auto second = static_cast<std::ptrdiff_t>(TextFind("\"", line));
  return TextSlice(line, 1, second - 1);
}

// Everything after a line's first ">", or the whole line.
std::string_view CellText(std::string_view line) {
  const auto after = static_cast<std::ptrdiff_t>(TextFind(">", line));
  return TextSlice(line, after + 1, static_cast<std::ptrdiff_t>(line.size()));
}

}  // namespace

// One pass over a listing page. Of HTML it knows only five upper-case
// markers, found anywhere within a line. The grammar is read one line at a
// time through ReadLine; where whole lines wait in the block, the lines
// between rows and a description's lines before its row end are taken many
// at once from the block's marks, with the same result. With kObserved, the
// observer is told of every line as the grammar takes it; the code is
// compiled once without, so that a search pays nothing for the reports.
template <bool kObserved>
class ListingReader final {
 public:
  ListingReader(TextIo& io, EntrySink& sink, ListingObserver* observer)
      : io_(io),
        sink_(sink),
        observer_(observer),
        probe_(sink.Probe()),
        bounded_(sink.BoundsRows()),
        description_room_(bounded_ ? kBoundedDescriptionBytes
                                   : std::numeric_limits<std::size_t>::max()),
        description_lines_(bounded_ ? kBoundedDescriptionLines
                                    : std::numeric_limits<std::size_t>::max()) {}

  // After an error AtEnd is true, so that every loop ends at once.
  ListingRead Read(ListingFile& file) {
    io_.StartReading(file_, file);
    TextIo::MarkProbe(file_, probe_);
    ReadHead();
    while (!AtEndAfterLine()) {
      const bool anchor_next = SkipLinesWithoutAnchor();
      const std::string_view line = ReadLine(anchor_room_);
      if (anchor_next || LineHolds(kAnchorMarker, WholeLineFacts::kAnchor)) {
        Report(ListingLineRole::kAnchor);
        ReadRow(line);
      } else {
        Report(ListingLineRole::kSkipped);
      }
    }
    io_.CloseTextFile(file_);
    io_.CheckAt(kCloseListing);
    return ListingRead{rows_, io_.TakeFailure()};
  }

 private:
  LineBlock& block() { return file_.block(); }

  bool AtEnd() {
    const bool at_end = io_.AtEnd(file_);
    io_.CheckAt(kListingAtEnd);
    return at_end;
  }

  // AtEnd right after a ReadLine: a whole line is never the page's last.
  bool AtEndAfterLine() { return !in_place_ && AtEnd(); }

  // Reads the next line into line_, and gives it: a view into the block when
  // it is a whole line there, else collected into `room`. The view given is
  // the one to copy: a copy of line_ right after its two halves were stored
  // would wait for the stores.
  [[gnu::always_inline]] std::string_view ReadLine(std::string& room) {
    if (kObserved) line_number_ = AtEnd() ? 0 : ++lines_read_;
    std::string_view line;
    in_place_ = block().NextLine(line);
    if (!in_place_) {
      CollectLine(room);
      return line_;
    }
    line_ = line;
    return line;
  }
  // Before a read that refills the block, the row read so far is copied out
  // of it. For a sink of bounded rows, a long line keeps its first bytes, and
  // what the grammar asks of it is learnt from all of them.
  [[gnu::noinline]] void CollectLine(std::string& room) {
    if (in_row_) KeepRowOutsideBlock();
    if (bounded_) {
      facts_.Start();
      io_.CollectLineKeeping(file_, room, kBoundedLineBytes, facts_);
      cut_ = facts_.size() > kBoundedLineBytes;
      if (cut_) facts_.FitKeptPart(room);
      line_ = room;
    } else {
      line_ = io_.ReadLineView(file_, room);
    }
    io_.CheckAt(kReadListingLine);
  }

  // Whether line_ holds `marker`, which begins with "<" and is `which`.
  bool LineHolds(std::string_view marker, WholeLineFacts::Marker which) {
    if (!in_place_) return cut_ ? facts_.Holds(which) : TextFind(marker, line_) > 0;
    const std::size_t end = block().EndOf(line_);
    return block().FindMarker(block().BeginOf(line_), end, marker) != end;
  }

  void Report(ListingLineRole role) {
    if (kObserved) observer_->LineRead(line_number_, role, line_);
  }

  // Tells the observer of the whole lines [from, to) of the block.
  void ReportLines(std::size_t from, std::size_t to, ListingLineRole role) {
    for (std::size_t at = from; at < to;) {
      const std::size_t line_end = block().NextLineEnd(at, to);
      observer_->LineRead(++lines_read_, role,
                          std::string_view(block().data() + at, line_end - at));
      at = block().PastLineEnd(line_end);
    }
  }

  // The head runs up to and including the first line holding "<TABLE"; on a
  // "<BASE HREF" line only the part after its first double quote counts.
  void ReadHead() {
    while (!AtEnd()) {
      ReadLine(anchor_room_);
      sink_.TakeHeadLine(line_);
      if (EndsHead()) {
        Report(ListingLineRole::kTable);
        return;
      }
      Report(ListingLineRole::kHead);
    }
  }

  // Whether line_, a line of the head, ends it.
  bool EndsHead() const {
    if (!in_place_ && cut_) return facts_.EndsHead();
    std::string_view line = line_;
    if (TextFind(kBaseMarker, line) > 0) line.remove_prefix(TextFind("\"", line));
    return TextFind(kTableMarker, line) > 0;
  }

  // Passes over the whole lines waiting in the block before the next one
  // that holds an anchor; returns true when there is one, the next line.
  bool SkipLinesWithoutAnchor() {
    const std::size_t from = block().position();
    const std::size_t end = block().whole_lines_end();
    const std::size_t anchor = block().FindMarker(from, end, kAnchorMarker);
    const std::size_t to = anchor == end ? end : block().LineStart(from, anchor);
    if (kObserved) ReportLines(from, to, ListingLineRole::kSkipped);
    block().SkipTo(to);
    return anchor != end;
  }

  // `anchor_line`, the last line read, holds an anchor; the row's lines
  // follow it: three cells, the opener, a first description line that is
  // never a row end, and the lines up to the one that is.
  [[gnu::always_inline]] void ReadRow(std::string_view anchor_line) {
    in_row_ = true;
    anchor_line_ = anchor_line;
    date_line_ = std::string_view();
    size_line_ = std::string_view();
    description_.Clear(&block(), description_room_, description_lines_);
    const std::string_view date_line = ReadLine(date_room_);
    Report(ListingLineRole::kDate);
    date_line_ = date_line;
    const std::string_view size_line = ReadLine(size_room_);
    Report(ListingLineRole::kSize);
    size_line_ = size_line;
    ReadLine(line_room_);
    if (!LineHolds(kOpenerMarker, WholeLineFacts::kOpener)) {
      Report(ListingLineRole::kNoOpener);
      EndRow();
      return;
    }
    Report(ListingLineRole::kOpener);
    ReadLine(line_room_);
    for (;;) {
      Report(ListingLineRole::kDescription);
      TakeDescriptionLine();
      const bool row_end_next = TakeWaitingDescriptionLines();
      ReadLine(line_room_);
      if (row_end_next || LineHolds(kRowEndMarker, WholeLineFacts::kRowEnd)) {
        Report(ListingLineRole::kRowEnd);
        break;
      }
      if (AtEndAfterLine()) {
        Report(ListingLineRole::kDropped);
        break;
      }
    }
    EndRow();
  }

  void TakeDescriptionLine() {
    if (in_place_ && description_.in_block()) {
      description_.AddRun(block().BeginOf(line_), block().position());
    } else {
      description_.AddOwned(line_);
    }
  }

  // Takes the whole lines waiting in the block before the next one that
  // holds a row end into the description; returns true when there is one,
  // the next line.
  bool TakeWaitingDescriptionLines() {
    const std::size_t from = block().position();
    const std::size_t end = block().whole_lines_end();
    if (from == end) return false;
    const std::size_t row_end = block().FindMarker(from, end, kRowEndMarker);
    const std::size_t stop = row_end == end ? end : block().LineStart(from, row_end);
    if (stop == from) return row_end != end;
    if (kObserved) ReportLines(from, stop, ListingLineRole::kDescription);
    if (description_.in_block()) {
      description_.AddRun(from, stop);
    } else if (!description_.full()) {
      for (std::size_t at = from; at < stop;) {
        const std::size_t line_end = block().NextLineEnd(at, stop);
        description_.AddOwned(std::string_view(block().data() + at, line_end - at));
        at = block().PastLineEnd(line_end);
      }
    }
    block().SkipTo(stop);
    return row_end != end;
  }

  // Copies the lines of the row read so far that lie in the block.
  void KeepRowOutsideBlock() {
    Keep(anchor_line_, anchor_room_);
    Keep(date_line_, date_room_);
    Keep(size_line_, size_room_);
    description_.Own();
  }
  static void Keep(std::string_view& line, std::string& room) {
    if (line.data() == room.data()) return;
    room.assign(line);
    line = room;
  }

  // Counts the row and hands it to the sink, unless the sink's probe says
  // that it cannot want it. Most rows of a rare probe are passed over by one
  // compare with the next mark of the block.
  [[gnu::always_inline]] void EndRow() {
    ++rows_;
    in_row_ = false;
    if (kObserved) observer_->RowRead(MakeRow());
    if (probe_ != nullptr && description_.in_block()) {
      if (probe_->any_of) {
        // One range that holds the anchor line and the run, which is [0, 0)
        // when empty.
        if (anchor_line_.data() != anchor_room_.data()) {
          const std::size_t anchor_end = block().EndOf(anchor_line_);
          const std::size_t end =
              description_.run_end() > anchor_end ? description_.run_end() : anchor_end;
          if (NoMarkIn(block().BeginOf(anchor_line_), end)) return;
        }
      } else if (NoMarkIn(description_.run_begin(), description_.run_end())) {
        return;
      }
    }
    HandOverIfWanted();
  }
  [[gnu::noinline]] void HandOverIfWanted() {
    if (probe_ == nullptr || !description_.in_block()) {
      HandOverRow();
    } else if (probe_->any_of ? RowHoldsMark() : RunMayHold()) {
      HandOverRow();
    }
  }

  // Whether the block's marks show no probe byte in [begin, end): by the
  // first mark at or past the last place looked from, which moves on only
  // when a row reaches it, so that each word of marks is looked at about
  // once.
  bool NoMarkIn(std::size_t begin, std::size_t end) {
    const LineBlock& block = file_block();
    if (next_mark_ < begin || begin < marks_from_ || marks_takes_ != block.takes()) {
      marks_from_ = begin;
      marks_takes_ = block.takes();
      next_mark_ = NextMark(block.probe_marks(), begin, block.marked_end());
    }
    return next_mark_ >= end;
  }
  ListingRow MakeRow() {
    return ListingRow{anchor_line_, AnchorTarget(anchor_line_), CellText(date_line_),
                      CellText(size_line_), description_};
  }
  void HandOverRow() {
    ListingRow row = MakeRow();
    sink_.TakeRow(row);
  }

  // For a probe of a set: whether the anchor line or the description holds a
  // byte of it, by a look at the block's marks; a row with a line outside the
  // block is taken to hold one.
  bool RowHoldsMark() const {
    const LineBlock& block = file_block();
    if (anchor_line_.data() == anchor_room_.data()) return true;
    const std::uint64_t* const marks = block.probe_marks();
    return MarksIn(marks, block.BeginOf(anchor_line_), block.EndOf(anchor_line_)) ||
           MarksIn(marks, description_.run_begin(), description_.run_end());
  }

  // Whether the description's run of the block may hold what the probe
  // stands for: the probe's first byte is marked, and the second is looked
  // for at its offset in the line as cleaned.
  bool RunMayHold() const {
    const std::size_t begin = description_.run_begin();
    const std::size_t end = description_.run_end();
    const std::uint64_t* const marks = file_block().probe_marks();
    if (!MarksIn(marks, begin, end)) return false;
    for (std::size_t at = NextMark(marks, begin, end); at < end;
         at = NextMark(marks, at + 1, end)) {
      if (CleanedPairAt(at, begin, end)) return true;
    }
    return false;
  }

  // Whether the probe's second byte stands at its offset from the first byte
  // at `at` in the run's line as cleaned: markup bytes are passed over, and
  // the line's ends (its carriage return, the line feed after one, the
  // run's ends) are not crossed.
  bool CleanedPairAt(std::size_t at, std::size_t begin, std::size_t end) const {
    const char* const data = file_block().data();
    const std::ptrdiff_t offset = probe_->second_offset;
    std::size_t left = static_cast<std::size_t>(offset < 0 ? -offset : offset);
    std::size_t place = at;
    while (left > 0) {
      if (offset > 0) {
        if (++place >= end) return false;
      } else {
        if (place == begin) return false;
        --place;
      }
      const char c = data[place];
      if (c == kCarriageReturn ||
          (c == kLineFeed && place > begin && data[place - 1] == kCarriageReturn)) {
        return false;
      }
      if (!IsMarkupByte(c)) --left;
    }
    return static_cast<char>(data[place] | probe_->second_fold) == probe_->second;
  }
  const LineBlock& file_block() const { return *description_.block(); }

  static constexpr char kLineFeed = 10;
  static constexpr char kCarriageReturn = 13;

  TextIo& io_;
  TTextFile file_{TTextFile::Role::kNamedFile};
  EntrySink& sink_;
  ListingObserver* const observer_;
  // What the sink's rows must hold, marked in every block; or nullptr.
  const ByteProbe* const probe_;
  // Whether the sink wants rows in bounded room; then the facts of the last line
  // collected, and whether it was cut.
  const bool bounded_;
  const std::size_t description_room_;
  const std::size_t description_lines_;
  WholeLineFacts facts_;
  bool cut_ = false;
  // No probe byte lies in [marks_from_, next_mark_) of the block as taken
  // for the marks_takes_-th time.
  std::size_t marks_from_ = 0;
  std::size_t next_mark_ = 0;
  std::size_t marks_takes_ = 0;
  std::size_t rows_ = 0;
  std::size_t lines_read_ = 0;
  std::size_t line_number_ = 0;
  // The last line read, and whether it lies in the block.
  std::string_view line_;
  bool in_place_ = false;
  // The row being read: its first three lines, each in the block or in its
  // room, and its description.
  bool in_row_ = false;
  std::string_view anchor_line_;
  std::string_view date_line_;
  std::string_view size_line_;
  RowDescription description_;
  std::string anchor_room_;
  std::string date_room_;
  std::string size_room_;
  std::string line_room_;
};

ListingRead ReadListing(TextIo& io, ListingFile& file, EntrySink& sink, ListingObserver* observer) {
  if (observer != nullptr) return ListingReader<true>(io, sink, observer).Read(file);
  return ListingReader<false>(io, sink, nullptr).Read(file);
}

ListingRead LoadAllFiles(TextIo& io, ListingFile& file, TFileObjList& list,
                         ListingObserver* observer) {
  class AppendEveryRow final : public EntrySink {
   public:
    explicit AppendEveryRow(TFileObjList& list) : list_(list) {}
    void TakeRow(ListingRow& row) override {
      const RowTexts texts = classic_.Texts(row);
      classic_.CleanDescription(row.description);
      list_.Append(texts.LinkDir, texts.Name, texts.Date, texts.Size, classic_.Lines());
    }

   private:
    TFileObjList& list_;
    ClassicRow classic_;
  } append(list);
  return ReadListing(io, file, append, observer);
}

}  // namespace areasearch
