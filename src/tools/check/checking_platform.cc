#include "tools/check/checking_platform.h"

#include "text/text_file.h"

namespace areasearch {

Platform::OpenResult CheckingPlatform::OpenForReading(std::string_view path) {
  OpenResult opened = target().OpenForReading(path);
  if (opened.error == 0) listing_ = opened.handle;
  open_error = opened.error;
  return opened;
}

Platform::OpenResult CheckingPlatform::OpenBeneath(std::string_view root, std::string_view below) {
  OpenResult opened = target().OpenBeneath(root, below);
  if (opened.error == 0) listing_ = opened.handle;
  open_error = opened.error;
  return opened;
}

Platform::ReadResult CheckingPlatform::ReadFile(Handle handle, char* buffer, std::size_t size) {
  ReadResult read = target().ReadFile(handle, buffer, size);
  if (handle != listing_ || read.error != 0) return read;
  for (std::size_t i = 0; i < read.count && !end_marker_at; ++i) {
    if (buffer[i] == TTextFile::kEndMarker) {
      end_marker_at = given + i;
    } else if (buffer[i] == '\r') {
      ++returns_before_end_marker;
    }
  }
  given += read.count;
  if (given > kMaxPageBytes) {
    // The check of this page ends here; what lies behind is not counted.
    listing_ = -1;
    throw PageTooLarge{};
  }
  return read;
}

std::uint64_t CheckingPlatform::FileSize(Handle handle) {
  const std::uint64_t size = target().FileSize(handle);
  if (handle == listing_ && size > kMaxPageBytes) {
    listing_ = -1;
    throw PageTooLarge{};
  }
  return size;
}

int CheckingPlatform::CloseFile(Handle handle) {
  if (handle == listing_) {
    // What lies behind the point where the reader stopped.
    char buffer[4096];
    for (;;) {
      ReadResult read = target().ReadFile(handle, buffer, sizeof buffer);
      if (read.error != 0 || read.count == 0) break;
      unread += read.count;
    }
    listing_ = -1;
  }
  return target().CloseFile(handle);
}

void CheckingPlatform::ShowFailure(std::string_view, std::string_view report) {
  std::size_t line_end = report.find('\n');
  failure.assign(line_end == std::string_view::npos ? report : report.substr(line_end + 1));
}

}  // namespace areasearch
