#ifndef AREASEARCH_TEXT_TEXT_IO_H_
#define AREASEARCH_TEXT_TEXT_IO_H_

#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/access_policy.h"
#include "platform/platform.h"
#include "text/byte_marks.h"
#include "text/failure.h"
#include "text/text.h"
#include "text/text_file.h"

namespace areasearch {

// Whole lines waiting in a file's buffer, bytes [begin, end) of `data`, with
// the marks made when they were read (marks[i / 64] for byte i): for a reader
// that takes many lines at once. Every line in it ends with its line end
// inside it and is followed by at least one more byte before the end of the
// data, so none of them is the last line of the file. Valid until the next
// read from the file that is not in place.
struct WaitingLines {
  const char* data;
  const ByteMarks* marks;
  std::size_t begin;
  std::size_t end;
};

// The process's text files and the state around them: standard input and
// output, the pending input/output error, the console switch. Every text-file
// operation may set the pending error; the caller runs IoCheck right after it.
class TextIo final {
 public:
  explicit TextIo(Platform& platform);
  TextIo(const TextIo&) = delete;
  TextIo& operator=(const TextIo&) = delete;

  Platform& platform() { return platform_; }
  // The rules on what the run may read: the allowed root, the existence
  // test's verdict, the end of the request.
  AccessPolicy& policy() { return policy_; }
  TTextFile& StandardInput() { return standard_input_; }

  // Where a failure report goes: standard output when on, else the platform's
  // start-up report.
  void TurnOnConsoleSwitch() { console_switch_ = true; }
  int pending_error() const { return pending_error_; }

  void OpenTextFile(TTextFile& file, std::string_view path);
  // Replaces `line` with the next line of the file, without its line end.
  void ReadLine(TTextFile& file, std::string& line) {
    const std::string_view view = ReadLineView(file, line);
    if (view.data() != line.data()) line.assign(view);
  }
  // The same line, as a view: into the file's buffer when the whole line, its
  // line end and at least one byte more wait there, else into `room`, where
  // the line is then collected. The view stays valid until the next read of
  // a line from the file: an AtEnd in between answers from the buffer.
  // WARNING: this is performance-critical; please benchmark any changes.
  std::string_view ReadLineView(TTextFile& file, std::string& room) {
    std::string_view line;
    if (ReadLineInPlace(file, line)) return line;
    file.line_in_place_ = false;
    CollectLine(file, room);
    return room;
  }
  // The fast part of ReadLineView: gives the next line as a view into the
  // buffer when it waits there whole, with its line end and one byte more,
  // and false otherwise, when nothing is consumed and nothing is read from
  // the platform. Views of earlier lines stay valid until a read that is not
  // in place.
  bool ReadLineInPlace(TTextFile& file, std::string_view& line) {
    if (file.mode_ != TTextFile::Mode::kInput || file.pos_ >= file.marker_) return false;
    // The line ends at the next carriage return, else at the end marker.
    const std::size_t line_end =
        NextMark<&ByteMarks::line_ends>(file.marks_, file.pos_, file.marker_);
    std::size_t next = line_end;
    if (line_end < file.marker_) {
      ++next;
      if (next < file.end_ && file.data_[next] == kLineFeed) ++next;
    }
    if (next >= file.end_) return false;
    file.line_in_place_ = true;
    file.line_begin_ = file.pos_;
    file.line_end_ = line_end;
    file.pos_ = next;
    line = std::string_view(file.data_ + file.line_begin_, line_end - file.line_begin_);
    return true;
  }
  // About `line`, the last line ReadLineView gave for the file: whether it
  // holds `marker`, which begins with "<", anywhere (TextFind(marker, line) >
  // 0), and whether it holds a markup byte. A line given in place is answered
  // from the marks made when its block was read.
  static bool LineHolds(const TTextFile& file, std::string_view line, std::string_view marker) {
    if (!file.line_in_place_) return TextFind(marker, line) > 0;
    return FindMarkerIn(InBuffer(file), file.line_begin_, file.line_end_, marker) != file.line_end_;
  }
  static bool LineHoldsMarkupBytes(const TTextFile& file, std::string_view line) {
    if (file.line_in_place_) return HoldsMarkupIn(InBuffer(file), file.line_begin_, file.line_end_);
    return HoldsMarkupBytes(line);
  }
  // Copies `line`, the last line ReadLineView gave for the file, without its
  // markup bytes to `to`, which has room for the line and
  // TTextFile::kCopyOverrun bytes more; gives the end of the copy. A line
  // given in place is copied in the runs between the markup bytes its marks
  // show.
  static char* CopyLineWithoutMarkupBytes(const TTextFile& file, std::string_view line, char* to) {
    if (file.line_in_place_) {
      return CopyWithoutMarkupIn(InBuffer(file), file.line_begin_, file.line_end_, to);
    }
    for (char c : line) {
      *to = c;
      to += IsMarkupByte(c) ? 0 : 1;
    }
    return to;
  }
  // Where the last line given in place begins in the buffer, which
  // LinesWaiting describes too.
  static std::size_t LineBegin(const TTextFile& file) { return file.line_begin_; }
  // The whole lines waiting in the buffer from the file's position on; empty
  // when a line crosses the buffer's end or the file is not open for input.
  static WaitingLines LinesWaiting(const TTextFile& file) {
    const std::size_t begin = file.pos_;
    const bool input = file.mode_ == TTextFile::Mode::kInput;
    const std::size_t end = input && file.whole_lines_end_ > begin ? file.whole_lines_end_ : begin;
    return WaitingLines{file.data_, file.marks_, begin, end};
  }
  // Moves the file's position past the waiting lines before `to`, the start
  // of a line within LinesWaiting(file).
  static void SkipWaitingLines(TTextFile& file, std::size_t to) { file.pos_ = to; }
  // From the next block on, the probe's bytes are marked too; the probe must
  // outlive the file's reading.
  static void MarkProbe(TTextFile& file, const ByteProbe* probe) { file.probe_ = probe; }
  // The first position in [from, to) of a block, as LinesWaiting gives it,
  // where `marker` (which begins with "<") begins and ends, or `to`.
  static std::size_t FindMarkerIn(const WaitingLines& lines, std::size_t from, std::size_t to,
                                  std::string_view marker) {
    for (std::size_t at = NextMark<&ByteMarks::tag_starts>(lines.marks, from, to);
         at + marker.size() <= to; at = NextMark<&ByteMarks::tag_starts>(lines.marks, at + 1, to)) {
      if (std::memcmp(lines.data + at + 1, marker.data() + 1, marker.size() - 1) == 0) return at;
    }
    return to;
  }
  // About bytes [begin, end) of a block, as LinesWaiting gives them: whether
  // they hold a markup byte.
  static bool HoldsMarkupIn(const WaitingLines& lines, std::size_t begin, std::size_t end) {
    return MarksIn<&ByteMarks::markup>(lines.marks, begin, end) != 0;
  }
  // Copies bytes [begin, end) of a named file's block without their markup
  // bytes to `to`, which has room for them all and TTextFile::kCopyOverrun
  // bytes more; gives the end of the copy. The runs between markup bytes are
  // short: each goes in whole vectors, which may read and write up to
  // kCopyOverrun bytes past it.
  static char* CopyWithoutMarkupIn(const WaitingLines& lines, std::size_t begin, std::size_t end,
                                   char* to) {
    constexpr std::size_t kStep = TTextFile::kCopyOverrun;
    auto copy_run = [&](std::size_t from, std::size_t stop) {
      for (std::size_t k = from; k < stop; k += kStep)
        std::memcpy(to + (k - from), lines.data + k, kStep);
      to += stop - from;
    };
    if (begin >= end) return to;
    // The markup bytes one after the other, from the words of marks.
    std::size_t word = begin / kBytesPerMarks;
    std::uint64_t bits = lines.marks[word].markup & (~std::uint64_t{0} << (begin % kBytesPerMarks));
    for (std::size_t at = begin;;) {
      while (bits == 0) {
        if (++word * kBytesPerMarks >= end) {
          copy_run(at, end);
          return to;
        }
        bits = lines.marks[word].markup;
      }
      const std::size_t markup =
          word * kBytesPerMarks + static_cast<std::size_t>(std::countr_zero(bits));
      if (markup >= end) {
        copy_run(at, end);
        return to;
      }
      copy_run(at, markup);
      at = markup + 1;
      bits &= bits - 1;
    }
  }

  bool AtEnd(TTextFile& file) {
    // Most often a byte is waiting in the buffer; it is the end marker
    // exactly when it is the first one in the buffer.
    if (file.mode_ == TTextFile::Mode::kInput && file.pos_ != file.end_) {
      return file.pos_ == file.marker_;
    }
    return AtEndOfBuffer(file);
  }
  void CloseTextFile(TTextFile& file);

  // Writes the pieces, joined, and CR LF to standard output.
  void EmitLine(std::initializer_list<std::string_view> pieces);
  void EmitLine(std::string_view text) { EmitLine({text}); }
  // Writes `count` whole lines, each ended by CR LF in `text`, line i just
  // before offset ends[i], as EmitLine would write them one after the other;
  // stops at the first write that fails.
  void EmitText(std::string_view text, const std::size_t* ends, std::size_t count);

  // True when the path names a listing page that the search may read: a
  // regular file, its time of last change within 1980 to 2107 in local time,
  // within the allowed root. AccessPolicy::JudgeListing tells why not.
  bool FileIsThere(std::string_view path) {
    last_test_passed_ = policy_.JudgeListing(path).there();
    return last_test_passed_;
  }
  // Whether the latest FileIsThere gave true.
  bool last_test_passed() const { return last_test_passed_; }

  // One line for the operator on standard error, which a web server keeps in
  // its error log: why a request was refused or got the search-error page.
  // Every byte outside printable ASCII, which a visitor may have sent, is
  // written as \xNN.
  void TellOperator(std::string_view line);

  // Returns when no error is pending; otherwise reports it and ends the run.
  void IoCheck(CheckSite site) {
    if (pending_error_ != 0) ReportPendingError(site);
  }
  // Writes the failure report (to standard output once the console switch
  // is on, and then also one line for the operator on standard error, with
  // the path of the listing in hand) and ends the run with exit code 1.
  [[noreturn]] void ReportFailure(const Failure& failure);
  [[noreturn]] void EndProcess(int code);

 private:
  static constexpr char kCarriageReturn = 13;
  static constexpr char kLineFeed = 10;

  // The file's buffer and marks, as LinesWaiting describes them.
  static WaitingLines InBuffer(const TTextFile& file) {
    return WaitingLines{file.data_, file.marks_, 0, file.end_};
  }
  // Where the whole lines waiting in a freshly filled buffer end.
  static std::size_t WholeLinesEnd(const TTextFile& file);

  // Reads the next line into `line` step by step, across buffer fills.
  void CollectLine(TTextFile& file, std::string& line);
  // One read from the platform into the empty buffer, whose bytes are then
  // marked. False when the read failed; at the end of the data the buffer
  // holds the end marker.
  bool Fill(TTextFile& file);
  // A line that runs on past a whole block gets room for the rest of the
  // file at once, instead of growing step by step to twice its size.
  void MakeRoomForLongLine(const TTextFile& file, std::string& line);
  // AtEnd when the buffer is exhausted or the file is not open for reading.
  bool AtEndOfBuffer(TTextFile& file);
  // The next byte without consuming it, or -1 when a read failed.
  int Peek(TTextFile& file);
  // Opens standard input on first use; false (error 104) for another file
  // that is not open for reading.
  bool ReadyForReading(TTextFile& file);
  // Switches standard output on at its first line; false (error 105) when
  // the platform cannot tell what it is.
  bool ReadyForOutput(TTextFile& out);
  // Hands the buffer of standard output to the platform; false on failure.
  bool Flush(TTextFile& file);
  // Copies bytes into the output buffer, writing it out whenever it is full.
  // False when a write failed: the rest of the bytes are dropped.
  bool Put(TTextFile& file, std::string_view bytes);
  void SetError(int error) { pending_error_ = error; }
  [[noreturn]] void ReportPendingError(CheckSite site);

  Platform& platform_;
  AccessPolicy policy_{platform_};
  bool last_test_passed_ = false;
  TTextFile standard_input_{TTextFile::Role::kStandardInput};
  TTextFile standard_output_{TTextFile::Role::kStandardOutput};
  int pending_error_ = 0;
  bool console_switch_ = false;
  // The path of the named file being opened or open, as opened: the
  // listing a failure report names. Empty when none is in hand.
  std::string file_in_hand_;
};

}  // namespace areasearch

#endif  // AREASEARCH_TEXT_TEXT_IO_H_
