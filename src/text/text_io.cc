// The text files' shared state, their close, and the notes for the operator.
#include "text/text_io.h"

#include "text/text.h"

namespace areasearch {
namespace {

constexpr int kErrorNotOpen = 103;

}  // namespace

TextIo::TextIo(Platform& platform) : platform_(platform) {}

void TextIo::CloseTextFile(TTextFile& file) {
  if (file.mode_ == TTextFile::Mode::kClosed) {
    if (file.role_ != TTextFile::Role::kStandardInput) SetError(kErrorNotOpen);
    return;
  }
  if (file.mode_ == TTextFile::Mode::kOutput) Flush(file);
  if (file.role_ == TTextFile::Role::kNamedFile) {
    const int error = file.listing_->Close();
    if (error != 0 && pending_error_ == 0) SetError(error);
    file.listing_ = nullptr;
  }
  file.block_.Clear();
  file.end_ = 0;
  file.mode_ = TTextFile::Mode::kClosed;
}

int TextIo::FinishOutput() {
  CloseTextFile(standard_input_);
  int error = 0;
  if (standard_output_.mode_ == TTextFile::Mode::kOutput) {
    // The platform may still hold bytes of earlier writes; they go too.
    const bool flushed = Flush(standard_output_);
    const int handed_over = platform_.FlushStandardOutput();
    if (!(flushed && handed_over == 0)) error = flushed ? handed_over : pending_error_;
  }
  standard_output_.mode_ = TTextFile::Mode::kClosed;
  pending_error_ = 0;
  failure_ = IoError{};
  return error;
}

void TextIo::TellOperator(std::string_view line) { platform_.ShowNote(EscapeForLog(line)); }

}  // namespace areasearch
