#ifndef AREASEARCH_TOOLS_CHECK_CHECKING_PLATFORM_H_
#define AREASEARCH_TOOLS_CHECK_CHECKING_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform_wrapper.h"

namespace areasearch {

// Thrown where the program would end its run: the page could not be read.
struct RunEnded {
  int code;
};

// Thrown when the reader has been given more of a page than a check reads.
struct PageTooLarge {};

// The system's platform, as the reader sees it, with what a check needs on
// top: what the reader was given of the page (counted as it passes, not
// kept), how many bytes the page holds after them, the notes, and a failure
// report that ends the check of one page instead of the process.
class CheckingPlatform final : public PlatformWrapper {
 public:
  explicit CheckingPlatform(Platform& target) : PlatformWrapper(target) {}

  OpenResult OpenForReading(std::string_view path) override;
  OpenResult OpenBeneath(std::string_view root, std::string_view below) override;
  ReadResult ReadFile(Handle handle, char* buffer, std::size_t size) override;
  // Throws PageTooLarge for a page larger than a check reads, before the
  // reader makes room for it.
  std::uint64_t FileSize(Handle handle) override;
  int CloseFile(Handle handle) override;
  void ShowNote(std::string_view text) override { notes.emplace_back(text); }
  void ShowFailure(std::string_view title, std::string_view report) override;
  [[noreturn]] void ExitProcess(int code) override { throw RunEnded{code}; }

  // The most bytes of one page that a check reads: its reports and the
  // reader's entries grow with the page.
  static constexpr std::uint64_t kMaxPageBytes = std::uint64_t{64} << 20;

  // Bytes the reader was given, and the first byte 26 among them: its offset
  // and the carriage returns before it.
  std::uint64_t given = 0;
  std::optional<std::uint64_t> end_marker_at;
  std::size_t returns_before_end_marker = 0;
  std::uint64_t unread = 0;
  // The error number of the last open that failed, 0 when none did.
  int open_error = 0;
  std::vector<std::string> notes;
  // The failure report without its first line, which names the location.
  std::string failure;

 private:
  Handle listing_ = -1;
};

}  // namespace areasearch

#endif  // AREASEARCH_TOOLS_CHECK_CHECKING_PLATFORM_H_
