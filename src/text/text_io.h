#ifndef AREASEARCH_TEXT_TEXT_IO_H_
#define AREASEARCH_TEXT_TEXT_IO_H_

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "platform/access_policy.h"
#include "platform/platform.h"
#include "text/byte_marks.h"
#include "text/failure.h"
#include "text/text.h"
#include "text/text_file.h"

namespace areasearch {

// Sees every piece of a line that TextIo::CollectLineKeeping collects, kept or not.
class LinePieceSink {
 public:
  virtual ~LinePieceSink() = default;
  virtual void TakePiece(std::string_view piece) = 0;
};

// The process's text files and the state around them: standard input and
// output, a listing being read, the pending input/output error and the
// console switch. Every text-file operation may set the pending error; the
// caller runs CheckAt right after it. Once an error is pending, nothing more
// is read or written: the first error met at a check site stays until
// TakeFailure. TextIo never ends the process; the drivers do.
//
// Standard input is read and standard output written through `platform`: in
// the program that is the AccessPolicy, which ends standard input with the
// request. A listing is read through the ListingFile the policy opened.
class TextIo final {
 public:
  explicit TextIo(Platform& platform);
  TextIo(const TextIo&) = delete;
  TextIo& operator=(const TextIo&) = delete;

  TTextFile& StandardInput() { return standard_input_; }

  // Where a failure report goes: standard output when on, else the platform's
  // start-up report.
  void TurnOnConsoleSwitch() { console_switch_ = true; }
  bool console_switch() const { return console_switch_; }

  // Starts reading `listing` line by line as `file`; the listing must
  // outlive the reading, and CloseTextFile closes it.
  void StartReading(TTextFile& file, ListingFile& listing);
  // Replaces `line` with the next line of the file, without its line end.
  void ReadLine(TTextFile& file, std::string& line) {
    const std::string_view view = ReadLineView(file, line);
    if (view.data() != line.data()) line.assign(view);
  }
  // The same line, as a view: into the file's block when it is a whole line
  // there (LineBlock), else into `room`, where the line is then collected.
  // The view stays valid until the next read of a line from the file: an
  // AtEnd in between answers from the block.
  // WARNING: this is performance-critical; please benchmark any changes.
  std::string_view ReadLineView(TTextFile& file, std::string& room) {
    std::string_view line;
    if (file.block_.NextLine(line)) return line;
    CollectLine(file, room);
    return room;
  }
  // Collects the next line, as ReadLineView does one that is not whole in the block, but
  // keeps only its first `keep` bytes in `room`; `pieces` is shown every byte of the line in
  // order, kept or not. The room taken does not grow with the line.
  void CollectLineKeeping(TTextFile& file, std::string& room, std::size_t keep,
                          LinePieceSink& pieces);
  // From the next block on, the probe's bytes are marked too; the probe must
  // outlive the file's reading.
  static void MarkProbe(TTextFile& file, const ByteProbe* probe) { file.probe_ = probe; }

  bool AtEnd(TTextFile& file) {
    // Most often a byte is waiting in the block; it is the end marker
    // exactly when it is the first one there.
    if (file.mode_ == TTextFile::Mode::kInput && !file.block_.empty()) {
      return file.block_.AtEndMarker();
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
  // Whether each line goes to the system as soon as it is written (a
  // console); known once the first line was written.
  bool EachLineAtOnce() const { return standard_output_.flush_each_line_; }
  // Writes `text`, whole lines each ended by CR LF, as EmitText writes them
  // when not EachLineAtOnce(); there, as one line.
  void EmitLines(std::string_view text);

  // One line for the operator on standard error, which a web server keeps in
  // its error log: why a request was refused or got the search-error page.
  // Every byte outside printable ASCII, which a visitor may have sent, is
  // written as \xNN.
  void TellOperator(std::string_view line);

  // Notes the pending error, if any, as met at `site`; the first one noted
  // stays until TakeFailure.
  void CheckAt(CheckSite site) {
    if (pending_error_ != 0 && !failure_) failure_ = IoError{pending_error_, site};
  }
  // True when an error was noted at a check site.
  bool failed() const { return static_cast<bool>(failure_); }
  // The error noted, if any; from then on reading and writing go on.
  IoError TakeFailure() {
    pending_error_ = 0;
    return std::exchange(failure_, IoError{});
  }

  // Closes standard input and hands every byte of standard output to the
  // system: at the end of the run. Returns 0, or the error number of the
  // write or hand-over that failed.
  int FinishOutput();

  // Extra methods, for tests.

  // The error the last operation left, 0 when none.
  int PendingErrorForTesting() const { return pending_error_; }

 private:
  static constexpr char kCarriageReturn = 13;
  static constexpr char kLineFeed = 10;

  // Reads the next line into `line` step by step, across buffer fills.
  void CollectLine(TTextFile& file, std::string& line);
  // Moves past the line end that ends a collected line: a carriage return and one line feed
  // after it.
  void SkipLineEnd(TTextFile& file);
  // One read from the platform into the empty block, whose bytes are then
  // marked. False when the read failed; at the end of the data the buffer
  // holds the end marker.
  bool Fill(TTextFile& file);
  // Makes room in `line`, a line longer than a block being collected, for
  // `more` bytes: room that grows with what the line holds.
  void GrowLongLine(const TTextFile& file, std::string& line, std::size_t more);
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

  Platform& platform_;
  TTextFile standard_input_{TTextFile::Role::kStandardInput};
  TTextFile standard_output_{TTextFile::Role::kStandardOutput};
  int pending_error_ = 0;
  IoError failure_;
  bool console_switch_ = false;
};

}  // namespace areasearch

#endif  // AREASEARCH_TEXT_TEXT_IO_H_
