#include "catalogue/listing_reader.h"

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
      : io_(io), sink_(sink), observer_(observer) {}

  // Gives the number of rows handed to the sink.
  std::size_t LoadListing(std::string_view path) {
    if (!io_.FileIsThere(path)) {
      std::string note(path);
      note += " not found";
      io_.TellOperator(note);
      return 0;
    }
    io_.OpenTextFile(file_, path);
    io_.IoCheck(kOpenListing);
    SkipHead();
    while (!AtEnd()) {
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

  // The current line holds an anchor; the row's lines follow it.
  void ReadAnchorRow() {
    // The target lies between the line's first and second double quote.
    std::string_view rest = line_;
    rest.remove_prefix(TextFind("\"", rest));
    const auto second = static_cast<std::ptrdiff_t>(TextFind("\"", rest));
    joined_.assign(TextSlice(rest, 1, second - 1));
    joined_ += ' ';
    ReadCellText(ListingLineRole::kDate);
    joined_ += ' ';
    ReadCellText(ListingLineRole::kSize);
    ReadDescription();
    sink_.TakeEntry(joined_, desc_);
    ++rows_;
  }

  // Appends to joined_ everything after the first ">" of the next line.
  void ReadCellText(ListingLineRole role) {
    ReadCurrentLine();
    ReportLineRole(role);
    const auto after = static_cast<std::ptrdiff_t>(TextFind(">", line_));
    joined_ += TextSlice(line_, after + 1, static_cast<std::ptrdiff_t>(line_.size()));
  }

  // Fills desc_ with the row's description lines; leaves it empty when the
  // row has none.
  void ReadDescription() {
    desc_.Clear();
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
      if (markup) {
        // As StripMarkup: the markup bytes left out, then trimmed.
        stripped_.clear();
        TextIo::AppendWithoutMarkupBytes(file_, line_, stripped_);
        desc_.AddStored(TextTrim(stripped_), false);
      } else if (file_.line_in_place() && !desc_.stored_) {
        desc_.AddAsRead(line_);
      } else {
        desc_.AddStored(line_, true);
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

  TextIo& io_;
  TTextFile file_{TTextFile::Role::kNamedFile};
  EntrySink& sink_;
  ListingObserver* observer_;
  std::size_t rows_ = 0;
  std::size_t lines_read_ = 0;
  std::size_t line_number_ = 0;
  // The current line, replaced by every read: a view into the file's buffer
  // or into line_room_, whose room is reused.
  std::string_view line_;
  std::string line_room_;
  std::string joined_;
  RowDescription desc_;
  // Room for a description line with markup bytes left out.
  std::string stripped_;
};

void RowDescription::Store() {
  stored_ = true;
  for (std::string_view line : as_read_) lines_.Append(TextTrim(line));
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
