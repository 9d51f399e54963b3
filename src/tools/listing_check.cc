/*
 * Checks one listing page by running the program's own listing reader over it and turning what the
 * reader does into warnings and rows. CheckListing first makes the existence test, then wraps the
 * system Platform in CheckingPlatform. That wrapper records the listing's bytes, counts those left
 * unread at close, collects notes and failure text, and turns ExitProcess into a RunEnded
 * exception. PitfallObserver receives each line with the role the reader gave it and adds warnings
 * to the report as the read goes on; after the read, the end-marker check and the row copy fill in
 * the rest. CheckExitCode, FormatCheckText and FormatCheckJson then render a list of such reports.
 */
#include "tools/listing_check.h"

#include <array>
#include <optional>
#include <utility>

#include "catalogue/file_obj.h"
#include "catalogue/listing_reader.h"
#include "text/text.h"
#include "text/text_io.h"

namespace areasearch {
namespace {

// The limits of the existence test that every search makes first.
constexpr std::size_t kMaxPath = 259;
// The existence test accepts years of the file's local time of last change from kFirstYear to
// kLastYear, both ends included.
constexpr int kFirstYear = 1980;
constexpr int kLastYear = 2107;

// CheckEndMarker counts every byte after this one as never read.
constexpr char kEndMarker = 26;

bool Holds(std::string_view line, std::string_view marker) {
  return line.find(marker) != std::string_view::npos;
}

// These are the blanks that LooseMatchAt skips: blank, tab, LF, CR and FF; the vertical tab is not
// among them.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Matches `pattern` at `at`, letters in any case. In the pattern a blank
// stands for one or more blanks, "~" for any run of blanks and "'" for an
// optional quote. Gives the end of the match, or npos.
std::size_t LooseMatchAt(std::string_view line, std::size_t at, std::string_view pattern) {
  // Only the line's bytes go through LowerByte, so the pattern's letters must be lower case. For
  // example "<a href~=~" matches "<A  HREF = " up to the blank after "=", but not "<AHREF=",
  // because the pattern's blank needs at least one blank in the line.
  for (char p : pattern) {
    if (p == ' ' || p == '~') {
      std::size_t start = at;
      while (at < line.size() && IsBlank(line[at])) ++at;
      // A "~" accepts zero blanks; a blank in the pattern fails when no blank was skipped.
      if (p == ' ' && at == start) return std::string_view::npos;
    } else if (p == '\'') {
      // The quote is optional, so its absence never fails the match; either quote character is
      // taken.
      if (at < line.size() && (line[at] == '"' || line[at] == '\'')) ++at;
    } else {
      if (at >= line.size() || LowerByte(line[at]) != p) return std::string_view::npos;
      ++at;
    }
  }
  // The result is the position just past the last matched byte, which may equal line.size().
  return at;
}

// True when the line holds the marker's tag as HTML allows it to be written
// (any letter case, other spacing or quoting) without holding the exact
// marker that the reader looks for.
bool SpelledOtherwise(std::string_view line, std::string_view exact, std::string_view loose) {
  // A line that holds the exact marker anywhere is never flagged, even if it also holds a loosely
  // written copy.
  if (Holds(line, exact)) return false;
  // The loose pattern is tried at every '<' in the line, so a later tag can match when an earlier
  // one does not.
  for (std::size_t at = line.find('<'); at != std::string_view::npos; at = line.find('<', at + 1)) {
    if (LooseMatchAt(line, at, loose) != std::string_view::npos) return true;
  }
  return false;
}

// As SpelledOtherwise, for a tag written without attributes in its marker:
// the tag's name must end where the line ends, at ">" or at a blank.
bool TagOtherwise(std::string_view line, std::string_view exact, std::string_view tag) {
  if (Holds(line, exact)) return false;
  for (std::size_t at = line.find('<'); at != std::string_view::npos; at = line.find('<', at + 1)) {
    std::size_t end = LooseMatchAt(line, at, tag);
    if (end == std::string_view::npos) continue;
    // The name must stop at a boundary, so with tag "<tr" a line holding "<tr class=x>" matches
    // while "<track" does not.
    if (end == line.size() || line[end] == '>' || IsBlank(line[end])) return true;
  }
  return false;
}

std::string Decimal(std::size_t n) { return std::to_string(n); }

// Gives two upper-case hex digits after "0x"; for example byte 200 gives "0xC8".
std::string Hex2(unsigned char byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex = "0x";
  hex += kDigits[byte >> 4];
  hex += kDigits[byte & 15];
  return hex;
}

// Thrown where the program would end its run: the page could not be read.
struct RunEnded {
  // This is the code handed to ExitProcess; CheckListing catches the throw without looking at it.
  int code;
};

// The system's platform, as the reader sees it, with what a check needs on
// top: the bytes the reader was given, what the page holds after them, and
// a failure report that ends the check of one page instead of the process.
class CheckingPlatform final : public Platform {
 public:
  // Calls that the check does not need to watch are handed on to `base_`, which must outlive this
  // object.
  explicit CheckingPlatform(Platform& base) : base_(base) {}

  OpenResult OpenForReading(std::string_view path) override {
    OpenResult opened = base_.OpenForReading(path);
    // Only a successful open is recorded, and each one replaces the last, so the handle watched is
    // that of the most recently opened file.
    if (opened.error == 0) listing_ = opened.handle;
    return opened;
  }
  ReadResult ReadFile(Handle handle, char* buffer, std::size_t size) override {
    ReadResult read = base_.ReadFile(handle, buffer, size);
    // Bytes read from the watched file are appended to `given` in read order; a failed read adds
    // nothing.
    if (handle == listing_ && read.error == 0) given.append(buffer, read.count);
    return read;
  }
  int CloseFile(Handle handle) override {
    // Before the watched file is closed, the rest of it is read to the end and counted in
    // `unread`, so CheckEndMarker can tell how many bytes lie beyond what the reader took. A read
    // error stops the count early.
    if (handle == listing_) {
      // What lies behind the point where the reader stopped.
      char buffer[4096];
      for (;;) {
        ReadResult read = base_.ReadFile(handle, buffer, sizeof buffer);
        if (read.error != 0 || read.count == 0) break;
        unread += read.count;
      }
      // Clearing the handle means no later call is taken as a read of the listing until a new file
      // is opened.
      listing_ = -1;
    }
    return base_.CloseFile(handle);
  }
  ReadResult ReadStandardInput(char* buffer, std::size_t size) override {
    return base_.ReadStandardInput(buffer, size);
  }
  OutputKind StandardOutputKind() override { return base_.StandardOutputKind(); }
  int WriteStandardOutput(const char* bytes, std::size_t size) override {
    return base_.WriteStandardOutput(bytes, size);
  }
  int FlushStandardOutput() override { return base_.FlushStandardOutput(); }
  std::optional<FoundEntry> FindFirst(std::string_view path) override {
    return base_.FindFirst(path);
  }
  std::string EnvironmentValue(const char* name) override { return base_.EnvironmentValue(name); }
  std::size_t ExecutableName(char* out, std::size_t capacity) override {
    return base_.ExecutableName(out, capacity);
  }
  // The reader notes a page that its existence test did not find.
  void ShowNote(std::string_view text) override { notes.emplace_back(text); }
  // Drops the report's first line and keeps what follows it; a report of a single line is kept
  // whole.
  void ShowFailure(std::string_view, std::string_view report) override {
    std::size_t line_end = report.find('\n');
    failure.assign(line_end == std::string_view::npos ? report : report.substr(line_end + 1));
  }
  // Throwing here means a page the reader cannot read ends only its own check; CheckListing
  // catches the exception around LoadAllFiles.
  [[noreturn]] void ExitProcess(int code) override { throw RunEnded{code}; }

  // Together, `given` and `unread` cover the whole listing file: the bytes the reader read plus
  // the bytes left after it stopped.
  std::string given;
  std::size_t unread = 0;
  // ShowNote and ShowFailure fill these; CheckListing uses only the first note and the failure
  // text.
  std::vector<std::string> notes;
  std::string failure;

 private:
  Platform& base_;
  // Holds -1 while no file is watched.
  Handle listing_ = -1;
};

// Turns what the reader made of each line into warnings.
class PitfallObserver final : public ListingObserver {
 public:
  // Warnings are appended to a vector owned by the caller, which must outlive the observer.
  explicit PitfallObserver(std::vector<ListingWarning>& warnings) : warnings_(warnings) {}

  void LineRead(std::size_t number, ListingLineRole role, std::string_view line) override {
    // A line number of 0 stands for the end of the page: it updates neither the last line number
    // nor the line-feed check, and the role cases below give it their own handling.
    if (number != 0) {
      last_line_ = number;
      CheckLineFeeds(number, line);
    }
    switch (role) {
      case ListingLineRole::kHead:
        // An exact table marker on a line the reader kept in the head gets its own warning; a
        // loosely written table tag is checked only when the exact one is absent.
        if (Holds(line, kTableMarker)) {
          Warn(number, "marker",
               "the \"<TABLE\" of this \"<BASE HREF\" line stands before the line's first double "
               "quote, so the head of the page does not end here");
        } else if (TagOtherwise(line, kTableMarker, "<table")) {
          Warn(number, "marker",
               "the table tag is not written \"<TABLE\" in upper case, so the head of the page "
               "does not end here");
        }
        break;
      case ListingLineRole::kTable:
        // Any table line counts, so CheckListing warns of a missing table only when no line got
        // this role.
        saw_table_ = true;
        if (Holds(line, kAnchorMarker)) {
          Warn(number, "anchor-in-head",
               "this line ends the head of the page and holds an anchor: its row is lost");
        }
        break;
      case ListingLineRole::kSkipped:
        if (SpelledOtherwise(line, kAnchorMarker, "<a href~=~")) {
          Warn(number, "marker",
               "the anchor is not written <A HREF=\" (upper case, one blank, a double quote): "
               "the search does not see it, and skips the row it starts");
        }
        break;
      case ListingLineRole::kAnchor:
        // Remembers the anchor line so that later warnings about this row's description can name
        // it, and records it for CheckListing to pair with the row at the same index.
        row_line_ = number;
        anchor_lines.push_back(number);
        break;
      case ListingLineRole::kNoOpener:
        CheckNoOpener(number, line);
        break;
      case ListingLineRole::kOpener:
        // The next description line is the first after the opener, which CheckDescription treats
        // differently.
        first_description_line_ = true;
        break;
      case ListingLineRole::kDescription:
        // A description line numbered 0 only clears the first-line flag.
        if (number != 0) CheckDescription(number, line);
        first_description_line_ = false;
        break;
      case ListingLineRole::kRowEnd:
        if (Holds(line, kAnchorMarker)) {
          Warn(number, "anchor-on-row-end",
               "this line ends the description of the row of line " + Decimal(row_line_) +
                   " and holds an anchor, which is not looked at: its row is lost");
        }
        break;
      case ListingLineRole::kDropped:
        // A dropped line numbered 0 gives no warning.
        if (number != 0) {
          CheckRowTag(number, line);
          Warn(number, "unended-description",
               "no \"<TR>\" line ends the description of the row of line " + Decimal(row_line_) +
                   ": it runs to the end of the page, and the page's last line, this one, is lost");
        }
        break;
      case ListingLineRole::kDate:
      // Date and size lines are not checked.
      case ListingLineRole::kSize:
        break;
    }
  }

  bool saw_table() const { return saw_table_; }
  std::size_t last_line() const { return last_line_; }

  std::vector<std::size_t> anchor_lines;

 private:
  // Warnings are appended in the order the reader reports lines.
  void Warn(std::size_t line, std::string_view kind, std::string message) {
    warnings_.push_back(ListingWarning{line, std::string(kind), std::move(message)});
  }

  void CheckLineFeeds(std::size_t number, std::string_view line) {
    std::size_t feeds = 0;
    // Each LF inside one reported line is counted; for example "a\nb\nc" gives 2 and the plural
    // wording.
    for (char c : line) feeds += c == '\n' ? 1 : 0;
    if (feeds == 0) return;
    Warn(number, "line-feed",
         "this line holds " + Decimal(feeds) + (feeds == 1 ? " line feed" : " line feeds") +
             " without a carriage return: the search reads them as part of one line (lines must "
             "end in CR LF)");
  }

  void CheckNoOpener(std::size_t number, std::string_view line) {
    // Number 0 means the page ended while the row still waited for its opener, so the warning is
    // placed on the row's anchor line instead.
    if (number == 0) {
      Warn(row_line_, "no-opener",
           "the page ends before the description opener \"<TD ALIGN=LEFT\" of this row: it has "
           "no description");
      return;
    }
    // A loosely written opener gets only the marker warning, even when the line also holds an
    // anchor.
    if (SpelledOtherwise(line, kOpenerMarker, "<td align~=~'left")) {
      Warn(number, "marker",
           "the description opener is not written exactly \"<TD ALIGN=LEFT\": the row of "
           "line " +
               Decimal(row_line_) + " gets no description, and this line is consumed");
      return;
    }
    std::string message = "the row of line " + Decimal(row_line_) +
                          " has no description opener \"<TD ALIGN=LEFT\" on its fourth line: it "
                          "gets no description, and this line is consumed";
    // The consumed line's anchor is lost along with it, which the message adds.
    if (Holds(line, kAnchorMarker)) message += "; it holds an anchor, so its row is lost";
    Warn(number, "no-opener", std::move(message));
  }

  void CheckDescription(std::size_t number, std::string_view line) {
    std::size_t high = 0;
    unsigned char first = 0;
    for (char c : line) {
      auto byte = static_cast<unsigned char>(c);
      // Byte 127 counts along with 128 to 255. `high` counts every such byte, while `first` keeps
      // only the first one, for the message.
      if (byte >= 127) {
        if (high++ == 0) first = byte;
      }
    }
    if (high > 0) {
      Warn(number, "byte-127-255",
           "this description line holds " + Decimal(high) + (high == 1 ? " byte" : " bytes") +
               " from 127 to 255 (the first " + Hex2(first) +
               "), which the search drops: words with them are never found");
    }
    // The first line after the opener is taken whatever it holds.
    if (!first_description_line_) CheckRowTag(number, line);
  }

  void CheckRowTag(std::size_t number, std::string_view line) {
    // No warning is given when the line holds the exact row marker, or holds no row tag in any
    // spelling.
    if (!TagOtherwise(line, kRowEndMarker, "<tr")) return;
    Warn(number, "marker",
         "the row tag is not written \"<TR>\" (upper case, no attributes): the description of "
         "the row of line " +
             Decimal(row_line_) + " does not end here");
  }

  std::vector<ListingWarning>& warnings_;
  bool saw_table_ = false;
  bool first_description_line_ = false;
  std::size_t row_line_ = 0;
  std::size_t last_line_ = 0;
};

// A byte 26 ends the readable page; it matters when something follows it.
void CheckEndMarker(const CheckingPlatform& platform, std::vector<ListingWarning>& warnings) {
  // Only the bytes the reader was given are searched, so a marker in the unread part is not seen.
  std::string_view given = platform.given;
  std::size_t at = given.find(kEndMarker);
  if (at == std::string_view::npos) return;
  // The bytes after the marker are the rest of `given` past it plus every byte left unread at
  // close. For example, a marker at offset 90 of 100 given bytes, with 50 unread, gives 9 + 50 =
  // 59.
  std::size_t after = given.size() - at - 1 + platform.unread;
  // A marker that is the very last byte of the file gives no warning.
  if (after == 0) return;
  // Every carriage return ends one line of the page.
  std::size_t line = 1;
  for (std::size_t i = 0; i < at; ++i) line += given[i] == '\r' ? 1 : 0;
  warnings.push_back(ListingWarning{
      line, "byte-26",
      "a byte 26 stands here: the search reads nothing after it, and " + Decimal(after) +
          (after == 1 ? " byte is" : " bytes are") + " never read"});
}

// The existence test that every search makes before it reads the page.
// Gives false when the search refuses the page or it cannot be read at all.
bool PassesExistenceTest(Platform& platform, std::string_view path, ListingReport& report) {
  std::optional<Platform::FoundEntry> entry = platform.FindFirst(path);
  if (!entry) {
    report.readable = false;
    report.error = "no file stands at this path";
    return false;
  }
  // A missing or directory path makes the page unreadable. A path that is too long or a year out
  // of range only adds a whole-page warning, and both are checked so that each gets its own
  // warning.
  if (entry->is_directory) {
    report.readable = false;
    report.error = "this path names a directory";
    return false;
  }
  bool passes = true;
  if (path.size() > kMaxPath) {
    report.warnings.push_back(
        ListingWarning{0, "path-length",
                       "the path is " + Decimal(path.size()) +
                           " bytes long: the search refuses paths longer than " +
                           Decimal(kMaxPath) + " bytes, so it never reads this page"});
    passes = false;
  }
  if (entry->local_year < kFirstYear || entry->local_year > kLastYear) {
    report.warnings.push_back(ListingWarning{
        0, "file-time",
        "the page's time of last change lies in the year " + std::to_string(entry->local_year) +
            ", outside 1980 to 2107: the search refuses the page (give it a current time, e.g. "
            "with touch)"});
    passes = false;
  }
  // False makes CheckListing return the report as it stands, still readable but with these
  // warnings, without running the reader.
  return passes;
}

// Writes text in double quotes for the text report. Quote and backslash get a backslash, and bytes
// below 32 or from 127 up become \x with two upper-case hex digits, so a tab becomes \x09.
void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 32 || byte >= 127) {
      out += "\\x";
      out += Hex2(byte).substr(2);
    } else {
      out += c;
    }
  }
  out += '"';
}

void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += '"';
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 32 || byte == 127) {
      out += "\\u00";
      out += kDigits[byte >> 4];
      out += kDigits[byte & 15];
    } else if (byte >= 128) {
      // U+0080 to U+00FF in UTF-8.
      out += static_cast<char>(0xC0 | (byte >> 6));
      // With the line above, byte 233 gives 0xC3 from 0xC0 | (233 >> 6), then 0xA9 from 0x80 |
      // (233 & 0x3F).
      out += static_cast<char>(0x80 | (byte & 0x3F));
    } else {
      out += c;
    }
  }
  out += '"';
}

// The texts of a row, by their names, in the order they are shown.
std::array<std::pair<std::string_view, std::string_view>, 4> NamedTexts(const CheckedRow& row) {
  // Text and JSON output both take the four texts from here, so they share the order Name, Date,
  // Size, LinkDir.
  return {{{"Name", row.Name}, {"Date", row.Date}, {"Size", row.Size}, {"LinkDir", row.LinkDir}}};
}

// A JSON array of one line per item, at the depth of a page's fields.
template <typename Item, typename Write>
void AppendJsonArray(std::string& out, const std::vector<Item>& items, Write write) {
  // An empty list gives "[]"; otherwise each item starts on its own line after eight blanks, and
  // the closing bracket follows six blanks.
  out += '[';
  for (std::size_t i = 0; i < items.size(); ++i) {
    out += i == 0 ? "\n        " : ",\n        ";
    write(out, items[i]);
  }
  out += items.empty() ? "]" : "\n      ]";
}

}  // namespace

ListingReport CheckListing(Platform& system, std::string_view path) {
  ListingReport report;
  report.path.assign(path);
  // Every step below goes through the checking platform, so its records of bytes, notes and
  // failure cover the whole check.
  CheckingPlatform platform(system);
  // A path that fails the existence test is never read, so its report has no rows.
  if (!PassesExistenceTest(platform, path, report)) return report;

  TextIo io(platform);
  TTextFile listing_file(TTextFile::Role::kNamedFile);
  TFileObjList entries;
  PitfallObserver observer(report.warnings);
  try {
    // The reader reports each line to the observer as it goes, which fills report.warnings and the
    // anchor line list, and it fills `entries` with the rows.
    LoadAllFiles(io, listing_file, entries, path, &observer);
  } catch (const RunEnded&) {
    // When the run ends, the warnings gathered so far are dropped and only the error remains; the
    // error leaves out the failure report's first line.
    report.readable = false;
    report.error = platform.failure.empty() ? "the page cannot be read" : platform.failure;
    report.warnings.clear();
    return report;
  }
  // After a note the report ends here, without the table, end-marker and row results.
  if (!platform.notes.empty()) {
    // The file is there, yet the search's own test refused it: an allowed
    // root that does not hold it, or a page that vanished meanwhile.
    report.warnings.push_back(ListingWarning{
        0, "refused", "the search does not take this page: \"" + platform.notes.front() + "\""});
    return report;
  }
  // Checked only after a full read, using the number of the last numbered line.
  if (!observer.saw_table()) {
    report.warnings.push_back(ListingWarning{
        0, "no-table",
        "no line holds \"<TABLE\": the search reads all " + Decimal(observer.last_line()) +
            " lines as the head of the page and finds no row"});
  }
  CheckEndMarker(platform, report.warnings);

  for (std::size_t i = 0; i < entries.Count(); ++i) {
    const TFileObj& entry = entries.Object(i);
    CheckedRow row;
    row.line = i < observer.anchor_lines.size() ? observer.anchor_lines[i] : 0;
    row.Name = entry.Name;
    row.Date = entry.Date;
    row.Size = entry.Size;
    row.LinkDir = entry.LinkDir;
    // Only the number of description lines is kept, not their text.
    row.description_lines = entry.Desc.Count();
    report.rows.push_back(std::move(row));
  }
  return report;
}

int CheckExitCode(const std::vector<ListingReport>& reports) {
  int code = 0;
  for (const ListingReport& report : reports) {
    // The first unreadable page decides the code at once; otherwise a warning in any page gives 1.
    if (!report.readable) return 2;
    if (!report.warnings.empty()) code = 1;
  }
  return code;
}

std::string FormatCheckText(const std::vector<ListingReport>& reports) {
  std::string out;
  for (const ListingReport& report : reports) {
    if (!report.readable) {
      // An unreadable page gets one error line and nothing else.
      out += report.path + ": error: " + report.error + "\n";
      continue;
    }
    std::size_t n = report.rows.size();
    out += report.path + ": " + Decimal(n) + (n == 1 ? " row\n" : " rows\n");
    for (const CheckedRow& row : report.rows) {
      // Each row line reads like: page:12: row: Name "x", Date "y", Size "z", LinkDir "w", 3
      // description lines.
      out += report.path + ":" + Decimal(row.line) + ": row: ";
      for (const auto& [name, value] : NamedTexts(row)) {
        out += name;
        out += ' ';
        AppendQuoted(out, value);
        out += ", ";
      }
      out += Decimal(row.description_lines) +
             (row.description_lines == 1 ? " description line\n" : " description lines\n");
    }
    for (const ListingWarning& warning : report.warnings) {
      out += report.path;
      if (warning.line != 0) out += ":" + Decimal(warning.line);
      out += ": warning: " + warning.message + "\n";
    }
  }
  return out;
}

std::string FormatCheckJson(const std::vector<ListingReport>& reports) {
  std::string out = "{\n  \"pages\": [";
  for (std::size_t p = 0; p < reports.size(); ++p) {
    const ListingReport& report = reports[p];
    out += p == 0 ? "\n" : ",\n";
    out += "    {\n      \"path\": ";
    AppendJsonString(out, report.path);
    out += ",\n      \"readable\": ";
    out += report.readable ? "true" : "false";
    // The "error" field appears only for unreadable pages; "row_count", "rows" and "warnings" are
    // always written.
    if (!report.readable) {
      out += ",\n      \"error\": ";
      AppendJsonString(out, report.error);
    }
    out += ",\n      \"row_count\": " + Decimal(report.rows.size());
    out += ",\n      \"rows\": ";
    AppendJsonArray(out, report.rows, [](std::string& item, const CheckedRow& row) {
      item += "{\"line\": " + Decimal(row.line);
      for (const auto& [name, value] : NamedTexts(row)) {
        item += ", \"";
        item += name;
        item += "\": ";
        AppendJsonString(item, value);
      }
      item += ", \"description_lines\": " + Decimal(row.description_lines) + "}";
    });
    out += ",\n      \"warnings\": ";
    AppendJsonArray(out, report.warnings, [](std::string& item, const ListingWarning& warning) {
      item += "{\"line\": " + Decimal(warning.line) + ", \"kind\": ";
      AppendJsonString(item, warning.kind);
      item += ", \"message\": ";
      AppendJsonString(item, warning.message);
      item += "}";
    });
    out += "\n    }";
  }
  // An empty list of reports gives "pages": [] on one line.
  out += reports.empty() ? "],\n" : "\n  ],\n";
  // The exit code is written last, computed from the same reports.
  out += "  \"exit_code\": " + std::to_string(CheckExitCode(reports)) + "\n}\n";
  return out;
}

}  // namespace areasearch
