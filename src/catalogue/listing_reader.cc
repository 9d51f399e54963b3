#include "catalogue/listing_reader.h"

#include <cstring>
#include <utility>

#include "text/text.h"

namespace areasearch {
namespace {

// The reader's check sites.
constexpr CheckSite kOpenListing{0x00402010};
constexpr CheckSite kListingAtEnd{0x00402020};
constexpr CheckSite kReadListingLine{0x00402030};
constexpr CheckSite kCloseListing{0x00402040};

}  // namespace

// One pass over a listing page. Of HTML it knows only five upper-case
// markers, found anywhere within a line.
class ListingReader final {
 public:
  ListingReader(TextIo& io, EntrySink& sink, ListingObserver* observer)
      : io_(io),
        sink_(sink),
        observer_(observer),
        in_bulk_(observer == nullptr),
        probe_(in_bulk_ ? sink.Probe() : nullptr) {}

  // Gives the number of rows of the page; with a probe, the sink may have
  // been handed fewer.
  std::size_t LoadListing(std::string_view path) {
    if (!io_.FileIsThere(path)) {
      std::string note(path);
      note += " not found";
      io_.TellOperator(note);
      return 0;
    }
    io_.OpenTextFile(file_, path);
    io_.IoCheck(kOpenListing);
    TextIo::MarkProbe(file_, probe_);
    SkipHead();
    while (!AtEnd()) {
      // The waiting lines end before the data does, so a line is still to
      // come after them.
      if (in_bulk_) {
        while (ReadRowInPlace(SkipToAnchorLine())) {
        }
      }
      ReadCurrentLine();
      if (LineHolds(kAnchorMarker)) {
        ReportLineRole(ListingLineRole::kAnchor);
        ReadAnchorRow();
      } else {
        ReportLineRole(ListingLineRole::kSkipped);
      }
    }
    io_.CloseTextFile(file_);
    io_.IoCheck(kCloseListing);
    return rows_;
  }

 private:
  bool AtEnd() {
    bool at_end = io_.AtEnd(file_);
    io_.IoCheck(kListingAtEnd);
    return at_end;
  }

  void ReadCurrentLine() {
    if (observer_ != nullptr) NumberNextLine();
    line_ = io_.ReadLineView(file_, line_room_);
    io_.IoCheck(kReadListingLine);
  }

  // Whether the current line, as read, holds the marker.
  bool LineHolds(std::string_view marker) const { return TextIo::LineHolds(file_, line_, marker); }

  // The head runs up to and including the first line holding "<TABLE"; on a
  // "<BASE HREF" line only the part after its first double quote counts.
  void SkipHead() {
    while (!AtEnd()) {
      ReadCurrentLine();
      std::string_view line = line_;
      if (TextHolds(line, kBaseMarker)) line.remove_prefix(TextFind("\"", line));
      if (TextHolds(line, kTableMarker)) {
        ReportLineRole(ListingLineRole::kTable);
        return;
      }
      ReportLineRole(ListingLineRole::kHead);
    }
  }

  // Without an observer, whole lines waiting in the buffer are taken many at
  // once from the marks made when the block was read: the lines between rows
  // are passed over, and a description's lines up to its row end make one
  // span of the buffer, which is split into lines only for a row handed to
  // the sink.

  // The first position from `from` to the end of the waiting lines where
  // `marker` begins and ends, or their end. A marker holds no line end, so
  // one that would run past them crosses the end of its line.
  static std::size_t FindMarker(const WaitingLines& lines, std::size_t from,
                                std::string_view marker) {
    return TextIo::FindMarkerIn(lines, from, lines.end, marker);
  }

  // Where the line after the carriage return at `line_end` of the waiting
  // lines starts: a line end there is whole, its line feed too.
  static std::size_t PastLineEnd(const WaitingLines& lines, std::size_t line_end) {
    return lines.data[line_end + 1] == kLineFeed ? line_end + 2 : line_end + 1;
  }

  // The waiting line that holds position `at`, from `begin`, its start: its
  // bytes up to its carriage return, and where the next line starts. False
  // when its end does not wait in the buffer.
  static bool WaitingLine(const WaitingLines& lines, std::size_t begin, std::size_t at,
                          std::string_view& line, std::size_t& next) {
    const std::size_t line_end = NextMark<&ByteMarks::line_ends>(lines.marks, at, lines.end);
    if (line_end == lines.end) return false;
    line = std::string_view(lines.data + begin, line_end - begin);
    next = PastLineEnd(lines, line_end);
    return true;
  }

  // The start of the waiting line that holds the "<" at `at`.
  static std::size_t LineStart(const WaitingLines& lines, std::size_t at) {
    const std::size_t line_end = PreviousMark<&ByteMarks::line_ends>(lines.marks, lines.begin, at);
    // The byte at `at` is a "<", so a line feed after the carriage return
    // lies before it.
    return line_end == at ? lines.begin : PastLineEnd(lines, line_end);
  }

  // Passes over the waiting lines before the next one that holds an anchor;
  // gives where the anchor begins, or the end of the waiting lines.
  std::size_t SkipToAnchorLine() {
    const WaitingLines lines = TextIo::LinesWaiting(file_);
    const std::size_t anchor = FindMarker(lines, lines.begin, kAnchorMarker);
    TextIo::SkipWaitingLines(file_, anchor == lines.end ? lines.end : LineStart(lines, anchor));
    return anchor;
  }

  // Reads the row whose anchor begins at `anchor` of the waiting lines, its
  // first line, when every line of it waits there up to its row end; else
  // consumes nothing and gives false. The row's lines are taken as one read
  // at a time would take them: three cells, the opener, a first description
  // line that is never a row end, and the lines up to the one that is.
  bool ReadRowInPlace(std::size_t anchor) {
    const WaitingLines lines = TextIo::LinesWaiting(file_);
    if (anchor == lines.end) return false;
    std::string_view anchor_line, date_line, size_line, fourth_line, first_line;
    std::size_t date_begin, size_begin, fourth_begin, first_begin, rest_begin;
    if (!WaitingLine(lines, lines.begin, anchor, anchor_line, date_begin) ||
        !WaitingLine(lines, date_begin, date_begin, date_line, size_begin) ||
        !WaitingLine(lines, size_begin, size_begin, size_line, fourth_begin) ||
        !WaitingLine(lines, fourth_begin, fourth_begin, fourth_line, first_begin)) {
      return false;
    }
    const std::size_t fourth_end = fourth_begin + fourth_line.size();
    const bool opener =
        TextIo::FindMarkerIn(lines, fourth_begin, fourth_end, kOpenerMarker) != fourth_end;
    std::size_t row_end = first_begin;
    std::size_t next = first_begin;
    if (opener) {
      if (!WaitingLine(lines, first_begin, first_begin, first_line, rest_begin)) return false;
      const std::size_t marker = FindMarker(lines, rest_begin, kRowEndMarker);
      std::string_view row_end_line;
      if (marker == lines.end) return false;
      row_end = LineStart(lines, marker);
      if (!WaitingLine(lines, row_end, marker, row_end_line, next)) return false;
    }
    StartDescription();
    if (opener) AddToSpan(first_begin, row_end);
    EndRow([&] {
      joined_.assign(AnchorTarget(anchor_line));
      joined_ += ' ';
      joined_ += CellText(date_line);
      joined_ += ' ';
      joined_ += CellText(size_line);
    });
    TextIo::SkipWaitingLines(file_, next);
    return true;
  }

  void StartDescription() {
    desc_.Clear();
    hand_over_ = probe_ == nullptr;
  }

  // Counts the row whose description was just read and hands it to the sink,
  // its texts joined first by `join`, unless the sink's probe says it cannot
  // want it.
  template <typename Join>
  void EndRow(Join join) {
    ++rows_;
    if (hand_over_ || SpanMayHold()) {
      join();
      FlushSpan();
      sink_.TakeEntry(joined_, desc_);
    }
    span_begin_ = span_end_ = 0;
  }

  // What a row keeps of its anchor line: the text between the line's first
  // and second double quote.
  static std::string_view AnchorTarget(std::string_view line) {
    line.remove_prefix(TextFind("\"", line));
    const auto second = static_cast<std::ptrdiff_t>(TextFind("\"", line));
    return TextSlice(line, 1, second - 1);
  }

  // What a row keeps of a date or size line: everything after its first ">".
  static std::string_view CellText(std::string_view line) {
    const auto after = static_cast<std::ptrdiff_t>(TextFind(">", line));
    return TextSlice(line, after + 1, static_cast<std::ptrdiff_t>(line.size()));
  }

  // Takes the waiting lines before the next one that holds a row end into
  // the description's span.
  void TakeWaitingDescriptionLines() {
    const WaitingLines lines = TextIo::LinesWaiting(file_);
    if (lines.begin == lines.end) return;
    const std::size_t row_end = FindMarker(lines, lines.begin, kRowEndMarker);
    const std::size_t stop = row_end == lines.end ? lines.end : LineStart(lines, row_end);
    if (stop == lines.begin) return;
    AddToSpan(lines.begin, stop);
    TextIo::SkipWaitingLines(file_, stop);
  }

  void AddToSpan(std::size_t begin, std::size_t end) {
    if (span_begin_ != span_end_ && span_end_ != begin) FlushSpan();
    if (span_begin_ == span_end_) span_begin_ = begin;
    span_end_ = end;
  }

  // Whether the span may hold what the sink's probe stands for: a line
  // without markup bytes holds the probe's pair as marked; a line with them
  // is looked at as cleaned, where the second byte stands that many kept
  // bytes away from the first.
  bool SpanMayHold() const {
    if (span_begin_ == span_end_) return false;
    const WaitingLines lines = TextIo::LinesWaiting(file_);
    if (!TextIo::HoldsMarkupIn(lines, span_begin_, span_end_)) {
      return MarksIn<&ByteMarks::probe_pairs>(lines.marks, span_begin_, span_end_) != 0;
    }
    for (std::size_t at = NextMark<&ByteMarks::probe_first>(lines.marks, span_begin_, span_end_);
         at < span_end_; at = NextMark<&ByteMarks::probe_first>(lines.marks, at + 1, span_end_)) {
      if (CleanedPairAt(lines, at)) return true;
    }
    return false;
  }

  // Whether the probe's second byte stands at its offset from the first byte
  // at `at` in the span's line as cleaned: markup bytes are passed over, and
  // the line's ends (its carriage return, the line feed after one, the
  // span's ends) are not crossed.
  bool CleanedPairAt(const WaitingLines& lines, std::size_t at) const {
    const std::ptrdiff_t offset = probe_->second_offset;
    std::size_t left = static_cast<std::size_t>(offset < 0 ? -offset : offset);
    std::size_t place = at;
    while (left > 0) {
      if (offset > 0) {
        if (++place >= span_end_) return false;
      } else {
        if (place == span_begin_) return false;
        --place;
      }
      const char c = lines.data[place];
      if (c == kCarriageReturn ||
          (c == kLineFeed && place > span_begin_ && lines.data[place - 1] == kCarriageReturn)) {
        return false;
      }
      if (!IsMarkupByte(c)) --left;
    }
    return static_cast<char>(lines.data[place] | probe_->second_fold) == probe_->second;
  }

  // Splits the span into the description's lines, each as one read at a
  // time would have taken it.
  void FlushSpan() {
    const WaitingLines lines = TextIo::LinesWaiting(file_);
    // Most spans hold no markup byte at all: then no line needs a look.
    const bool markup = TextIo::HoldsMarkupIn(lines, span_begin_, span_end_);
    for (std::size_t at = span_begin_; at < span_end_;) {
      const std::size_t line_end = NextMark<&ByteMarks::line_ends>(lines.marks, at, span_end_);
      if (markup && TextIo::HoldsMarkupIn(lines, at, line_end)) {
        desc_.AddStoredWith(line_end - at, [&](char* to) {
          return TextIo::CopyWithoutMarkupIn(lines, at, line_end, to);
        });
      } else {
        TakeLineAsRead(std::string_view(lines.data + at, line_end - at), true);
      }
      at = PastLineEnd(lines, line_end);
    }
    span_begin_ = span_end_ = 0;
  }

  // A description line without markup bytes.
  void TakeLineAsRead(std::string_view line, bool in_place) {
    if (in_place && !desc_.stored_) {
      desc_.AddAsRead(line);
    } else {
      desc_.AddStored(line);
    }
  }

  // The current line holds an anchor; the row's lines follow it.
  void ReadAnchorRow() {
    joined_.assign(AnchorTarget(line_));
    joined_ += ' ';
    ReadCellText(ListingLineRole::kDate);
    joined_ += ' ';
    ReadCellText(ListingLineRole::kSize);
    ReadDescription();
    // The texts were joined as their lines were read.
    EndRow([] {});
  }

  // Appends to joined_ everything after the first ">" of the next line.
  void ReadCellText(ListingLineRole role) {
    ReadCurrentLine();
    ReportLineRole(role);
    joined_ += CellText(line_);
  }

  // Fills desc_ with the row's description lines; leaves it empty when the
  // row has none.
  void ReadDescription() {
    StartDescription();
    ReadCurrentLine();
    if (!LineHolds(kOpenerMarker)) {
      ReportLineRole(ListingLineRole::kNoOpener);
      return;
    }
    ReportLineRole(ListingLineRole::kOpener);
    ReadDescriptionLine();
    bool markup = TextIo::LineHoldsMarkupBytes(file_, line_);
    for (;;) {
      ReportLineRole(ListingLineRole::kDescription);
      if (in_bulk_ && file_.line_in_place()) {
        AddToSpan(TextIo::LineBegin(file_), TextIo::LinesWaiting(file_).begin);
        TakeWaitingDescriptionLines();
      } else {
        FlushSpan();
        if (markup) {
          // As StripMarkup: the markup bytes left out, then trimmed.
          desc_.AddStoredWith(line_.size(), [&](char* to) {
            return TextIo::CopyLineWithoutMarkupBytes(file_, line_, to);
          });
        } else {
          TakeLineAsRead(line_, file_.line_in_place());
        }
        // The marks did not see this line.
        hand_over_ = true;
      }
      ReadDescriptionLine();
      markup = TextIo::LineHoldsMarkupBytes(file_, line_);
      if (markup && LineHolds(kRowEndMarker)) {
        ReportLineRole(ListingLineRole::kRowEnd);
        break;
      }
      if (AtEnd()) {
        ReportLineRole(ListingLineRole::kDropped);
        break;
      }
    }
  }

  // A read within a description: the lines kept as read are stored before a
  // read that is not in place can reuse the buffer they lie in.
  void ReadDescriptionLine() {
    if (observer_ != nullptr) NumberNextLine();
    if (!io_.ReadLineInPlace(file_, line_)) {
      // The span is split before the line collected next passes over it.
      if (span_begin_ != span_end_) {
        FlushSpan();
        hand_over_ = true;
      }
      if (!desc_.stored_) desc_.Store();
      line_ = io_.ReadLineView(file_, line_room_);
    }
    io_.IoCheck(kReadListingLine);
  }

  // Only with an observer: the end test before a read tells a line of the
  // page from a read past its end. It consumes nothing.
  void NumberNextLine() { line_number_ = AtEnd() ? 0 : ++lines_read_; }

  // Tells the observer, if any, what the current line was taken for.
  void ReportLineRole(ListingLineRole role) {
    if (observer_ != nullptr) observer_->LineRead(line_number_, role, line_);
  }

  static constexpr char kLineFeed = 10;
  static constexpr char kCarriageReturn = 13;

  TextIo& io_;
  TTextFile file_{TTextFile::Role::kNamedFile};
  EntrySink& sink_;
  ListingObserver* observer_;
  // Whether lines may be taken many at once; an observer sees each of them.
  const bool in_bulk_;
  // What the sink's rows must hold, marked in every block; or nullptr.
  const ByteProbe* const probe_;
  // Whether the current row goes to the sink whatever its span holds.
  bool hand_over_ = true;
  // The current row's description lines that still lie in the buffer as one
  // run of whole lines, [span_begin_, span_end_) of it; empty when equal.
  std::size_t span_begin_ = 0;
  std::size_t span_end_ = 0;
  std::size_t rows_ = 0;
  std::size_t lines_read_ = 0;
  std::size_t line_number_ = 0;
  // The current line, replaced by every read: a view into the file's buffer
  // or into line_room_, whose room is reused.
  std::string_view line_;
  std::string line_room_;
  std::string joined_;
  RowDescription desc_;
};

void RowDescription::Store() {
  stored_ = true;
  for (std::string_view line : as_read_) lines_.Append(line);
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

std::size_t ReadListing(TextIo& io, std::string_view path, EntrySink& sink,
                        ListingObserver* observer) {
  return ListingReader(io, sink, observer).LoadListing(path);
}

bool LoadAllFiles(TextIo& io, TFileObjList& list, std::string_view path,
                  ListingObserver* observer) {
  class AppendEveryEntry final : public EntrySink {
   public:
    explicit AppendEveryEntry(TFileObjList& list) : list_(list) {}
    void TakeEntry(std::string_view joined, RowDescription& desc) override {
      const RowTexts row = SplitRowText(joined);
      list_.Append(row.LinkDir, row.Name, row.Date, row.Size, desc.Lines());
    }

   private:
    TFileObjList& list_;
  } append(list);
  ReadListing(io, path, append, observer);
  return list.Count() > 0;
}

}  // namespace areasearch
