#ifndef AREASEARCH_CATALOGUE_LISTING_READER_H_
#define AREASEARCH_CATALOGUE_LISTING_READER_H_

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/file_obj.h"
#include "text/text.h"
#include "text/text_io.h"

namespace areasearch {

// The markers of a listing page: exact bytes, upper case as shown, found
// anywhere within a line.
inline constexpr std::string_view kTableMarker = "<TABLE";
inline constexpr std::string_view kBaseMarker = "<BASE HREF";
inline constexpr std::string_view kAnchorMarker = "<A HREF=\"";
inline constexpr std::string_view kOpenerMarker = "<TD ALIGN=LEFT";
inline constexpr std::string_view kRowEndMarker = "<TR>";

// The four texts of a row, as SplitRowText cuts them from
// target + " " + date + " " + size.
struct RowTexts {
  std::string_view LinkDir;
  std::string_view Name;
  std::string_view Date;
  std::string_view Size;
};
RowTexts SplitRowText(std::string_view joined);

// Leaves out "<", ">" and the bytes 127 to 255, then trims bytes 0 to 32 at
// both ends; in place.
void StripMarkup(std::string& text);
// HoldsMarkupBytes (text/byte_marks.h) tells whether StripMarkup would leave
// out a byte of a text. A text without one also holds no marker, since every
// marker starts with "<".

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
  kDescription,  // taken into the description (the text as read, before StripMarkup)
  kRowEnd,       // the "<TR>" line that ended a description
  kDropped,      // read when the page ended inside a description; not taken
};

// Sees every line the reader reads and what it made of it, for tools that
// show a site operator how a page reads. The program itself passes none.
class ListingObserver {
 public:
  virtual ~ListingObserver() = default;
  // `number` counts the lines of the page from 1; a read after the end of the
  // page, which gives the empty text, has the number 0.
  virtual void LineRead(std::size_t number, ListingLineRole role, std::string_view line) = 0;
};

class ListingReader;

// A row's description as the reader hands it over. Its lines are kept as
// read, views into the page's buffer, as long as they lie there; they are
// cleaned and stored (each through StripMarkup) only when a sink asks for
// them, or before the reader reads past the buffer.
class RowDescription {
 public:
  // The lines as stored, made on first use.
  const TTextList& Lines() {
    if (!stored_) Store();
    return lines_;
  }
  // True when the lines are still as read: then none held a markup byte,
  // LinesAsRead() gives each line trimmed, as it is to be stored, and they
  // lie in the page's bytes in order, a line end between each two.
  bool AsRead() const { return !stored_; }
  const std::vector<std::string_view>& LinesAsRead() const { return as_read_; }

 private:
  friend class ListingReader;

  void Clear() {
    lines_.Clear();
    as_read_.clear();
    stored_ = false;
  }
  // A line without markup bytes, as read; kept trimmed, valid until the next
  // read that is not in place.
  void AddAsRead(std::string_view line) { as_read_.push_back(TextTrim(line)); }
  // A line without markup bytes, stored trimmed.
  void AddStored(std::string_view line) {
    if (!stored_) Store();
    lines_.Append(TextTrim(line));
  }
  // A line stored as `write(to)` writes it, at most `most` bytes from `to`
  // on (and TTextFile::kCopyOverrun more, which it leaves out), giving the
  // end of what it wrote; it is trimmed here.
  template <typename Write>
  void AddStoredWith(std::size_t most, Write write) {
    if (!stored_) Store();
    lines_.AppendWritten(most + TTextFile::kCopyOverrun, [&](char* to) {
      char* end = write(to);
      const std::string_view trimmed =
          TextTrim(std::string_view(to, static_cast<std::size_t>(end - to)));
      if (trimmed.data() != to) std::memmove(to, trimmed.data(), trimmed.size());
      return to + trimmed.size();
    });
  }
  // Stores the lines kept as read.
  void Store();

  TTextList lines_;
  std::vector<std::string_view> as_read_;
  bool stored_ = false;
};

// Receives the rows of a listing page one at a time, in page order, as the
// reader completes them.
class EntrySink {
 public:
  virtual ~EntrySink() = default;
  // `joined` is the row's target, date and size as SplitRowText cuts them,
  // left whole so that only a sink that keeps the row pays for the cut. The
  // text and the lines are the reader's own and are reused for the next
  // row: a sink that keeps an entry copies them.
  virtual void TakeEntry(std::string_view joined, RowDescription& desc) = 0;
  // Two bytes that every row the sink wants holds in its description, as a
  // search's target does; the reader may then leave out rows that cannot hold
  // them. nullptr (the default): every row is handed over. Ignored when the
  // reader has an observer.
  virtual const ByteProbe* Probe() const { return nullptr; }
};

// Reads the listing page at `path` through a text file of its own, handing
// every row to `sink` (or, when the sink has a probe, every row that may hold
// it); gives the number of rows. Input and output failures end the run through
// `io`. An observer, when given, is told of every line; it changes nothing that is read.
std::size_t ReadListing(TextIo& io, std::string_view path, EntrySink& sink,
                        ListingObserver* observer = nullptr);

// Reads the listing page at `path` into `list`, one entry per row, in page
// order. Gives true when the list then holds at least one entry.
bool LoadAllFiles(TextIo& io, TFileObjList& list, std::string_view path,
                  ListingObserver* observer = nullptr);

}  // namespace areasearch

#endif  // AREASEARCH_CATALOGUE_LISTING_READER_H_
