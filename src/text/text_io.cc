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
    int error = platform_.CloseFile(file.handle_);
    if (error != 0) SetError(error);
    // A failed close is still about that file.
    if (error == 0) file_in_hand_.clear();
    file.handle_ = -1;
  }
  file.block_.Clear();
  file.end_ = 0;
  file.mode_ = TTextFile::Mode::kClosed;
}

void TextIo::TellOperator(std::string_view line) { platform_.ShowNote(EscapeForLog(line)); }

}  // namespace areasearch
