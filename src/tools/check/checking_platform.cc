/*
 * Passes every call through to the wrapped platform while watching one handle, the last page
 * opened without error. ReadFile counts the bytes handed back on that handle into `given`, and
 * notes the offset of the first end marker and the carriage returns before it. After the marker
 * the scan stops, but `given` keeps growing. CloseFile, once a marker was seen, reads the rest of
 * the file into `unread` before forgetting the handle.
 */
#include "tools/check/checking_platform.h"

#include "text/text_file.h"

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
  // Reads on other handles, and failed reads, leave the counters untouched.
  if (handle != listing_ || read.error != 0) return read;
  for (std::size_t i = 0; i < read.count && !end_marker_at; ++i) {
    if (buffer[i] == TTextFile::kEndMarker) {
      // The offset spans reads: with 100 bytes given before and the marker at index 5, it is 105.
      end_marker_at = given + i;
    } else if (buffer[i] == '\r') {
      ++returns_before_end_marker;
    }
  }
  given += read.count;
  return read;
}

int CheckingPlatform::CloseFile(Handle handle) {
  if (handle == listing_ && end_marker_at) {
    // What lies behind the point where the reader stopped, at the byte 26.
    char buffer[4096];
    for (;;) {
      ReadResult read = target().ReadFile(handle, buffer, sizeof buffer);
      if (read.error != 0 || read.count == 0) break;
      unread += read.count;
    }
  }
  if (handle == listing_) listing_ = -1;
  return target().CloseFile(handle);
}

}  // namespace areasearch
