#include "tools/check/checking_platform.h"

namespace areasearch {

Platform::OpenResult CheckingPlatform::OpenForReading(std::string_view path) {
  OpenResult opened = target().OpenForReading(path);
  if (opened.error == 0) listing_ = opened.handle;
  return opened;
}

Platform::OpenResult CheckingPlatform::OpenBeneath(std::string_view root, std::string_view below) {
  OpenResult opened = target().OpenBeneath(root, below);
  if (opened.error == 0) listing_ = opened.handle;
  return opened;
}

Platform::ReadResult CheckingPlatform::ReadFile(Handle handle, char* buffer, std::size_t size) {
  ReadResult read = target().ReadFile(handle, buffer, size);
  if (handle == listing_ && read.error == 0) given.append(buffer, read.count);
  return read;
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
