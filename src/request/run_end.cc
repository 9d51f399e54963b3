// The failure report and the end of the process.
#include "request/run_end.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "text/text.h"

namespace areasearch {
namespace {

constexpr std::size_t kMaxModuleName = 63;

// Small fixed-capacity text: the failure report is built without the heap,
// because it must also be written when memory has run out.
template <std::size_t kCapacity>
class FixedText {
 public:
  void Add(std::string_view bytes) {
    std::size_t n = std::min(bytes.size(), sizeof data_ - size_);
    std::memcpy(data_ + size_, bytes.data(), n);
    size_ += n;
  }
  void AddDecimal(std::int32_t n) {
    char room[11];
    Add(IntText(n, room));
  }
  // Every byte outside printable ASCII as \xNN, as in every operator's line.
  void AddEscaped(std::string_view bytes) {
    for (char c : bytes) {
      if (ShownAsIs(c)) {
        Add(std::string_view(&c, 1));
      } else {
        char escaped[4];
        EscapedByte(c, escaped);
        Add(std::string_view(escaped, sizeof escaped));
      }
    }
  }
  void AddHex8(std::uint32_t n) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char hex[8];
    for (int i = 7; i >= 0; --i, n >>= 4) hex[i] = kDigits[n & 15];
    Add(std::string_view(hex, 8));
  }
  char* tail() { return data_ + size_; }
  std::size_t room() const { return sizeof data_ - size_; }
  void Grow(std::size_t n) { size_ += n; }
  std::string_view view() const { return std::string_view(data_, size_); }

 private:
  char data_[kCapacity];
  std::size_t size_ = 0;
};

// The report: two lines, the class and site, then the message.
using ReportText = FixedText<256>;
// The operator's line: room for a listing path of 259 bytes, every one of
// them escaped.
using OperatorLine = FixedText<1280>;

template <typename Text>
void AddIoMessage(Text& text, int error) {
  const std::string_view words = IoErrorWords(error);
  if (!words.empty()) {
    text.Add(words);
    return;
  }
  text.Add("I/O error ");
  text.AddDecimal(error);
}

}  // namespace

void ReportIoError(Platform& platform, TextIo& io, IoError error, const FailureContext& context) {
  ReportText message;
  AddIoMessage(message, error.number);
  ReportFailure(platform, io, Failure{"EInOutError", message.view(), error.site}, context);
}

void ReportFailure(Platform& platform, TextIo& io, const Failure& failure,
                   const FailureContext& context) {
  // The error that led here is reported now; the report itself is written.
  io.TakeFailure();
  ReportText report;
  report.Add("Exception ");
  report.Add(failure.class_name);
  report.Add(" in module ");
  std::size_t name_size =
      platform.ExecutableName(report.tail(), std::min(report.room(), kMaxModuleName));
  report.Grow(name_size);
  report.Add(" at ");
  report.AddHex8(failure.site.number);
  report.Add(".\n");
  report.Add(failure.message);
  if (!failure.message.empty() && failure.message.back() != '.') report.Add(".");
  if (io.console_switch()) {
    // A failure while the report is written is not reported again.
    if (!context.answer_in_place) {
      io.EmitLine(report.view());
    } else {
      for (std::string_view rest = *context.answer_in_place; !rest.empty();) {
        const std::size_t end = rest.find("\r\n");
        if (end == std::string_view::npos) break;
        io.EmitLine(rest.substr(0, end));
        rest.remove_prefix(end + 2);
      }
    }
    // The visitor's page says little; the error log says what failed and
    // where, and names the listing in hand.
    OperatorLine line;
    line.Add("failure report ");
    line.Add(failure.class_name);
    line.Add(" at ");
    line.AddHex8(failure.site.number);
    line.Add(": ");
    line.AddEscaped(failure.message);
    if (!context.listing.empty()) {
      line.Add("; listing ");
      line.AddEscaped(context.listing);
    }
    platform.ShowNote(line.view());
  } else {
    platform.ShowFailure("Application Error", report.view());
  }
  EndProcess(platform, io, 1);
}

void EndProcess(Platform& platform, TextIo& io, int code) {
  const int error = io.FinishOutput();
  // The page did not reach the server whole: never let that pass as
  // success, nor go unsaid to the operator.
  if (error != 0 && code == 0) {
    code = 1;
    OperatorLine line;
    line.Add("output failed when the run ended: ");
    AddIoMessage(line, error);
    platform.ShowNote(line.view());
  }
  platform.ExitProcess(code);
  std::abort();  // ExitProcess never returns; this keeps the promise visible.
}

}  // namespace areasearch
