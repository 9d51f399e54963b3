#ifndef AREASEARCH_TOOLS_CHECK_CHECKING_PLATFORM_H_
#define AREASEARCH_TOOLS_CHECK_CHECKING_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform_wrapper.h"

namespace areasearch {

// The system's platform, as the reader sees it, with what a check needs on
// top: what the reader was given of the page (counted as it passes, not
// kept), and how many bytes the page holds after them.
class CheckingPlatform final : public PlatformWrapper {
 public:
  explicit CheckingPlatform(Platform& target) : PlatformWrapper(target) {}

  OpenResult OpenForReading(std::string_view path) override;
  OpenResult OpenBeneath(std::string_view root, std::string_view below) override;
  ReadResult ReadFile(Handle handle, char* buffer, std::size_t size) override;
  int CloseFile(Handle handle) override;

  // The most bytes of one page that a check reads (ListingFile::StopAfter):
  // its reports and the reader's entries grow with the page.
  static constexpr std::uint64_t kMaxPageBytes = std::uint64_t{64} << 20;

  // Bytes the reader was given, and the first byte 26 among them: its offset
  // and the carriage returns before it.
  std::uint64_t given = 0;
  std::optional<std::uint64_t> end_marker_at;
  std::size_t returns_before_end_marker = 0;
  std::uint64_t unread = 0;

 private:
  Handle listing_ = -1;
};

}  // namespace areasearch

#endif  // AREASEARCH_TOOLS_CHECK_CHECKING_PLATFORM_H_
