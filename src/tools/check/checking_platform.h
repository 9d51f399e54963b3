#ifndef AREASEARCH_TOOLS_CHECK_CHECKING_PLATFORM_H_
#define AREASEARCH_TOOLS_CHECK_CHECKING_PLATFORM_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform_wrapper.h"

namespace areasearch {

// Thrown where the program would end its run: the page could not be read.
struct RunEnded {
  int code;
};

// The system's platform, as the reader sees it, with what a check needs on
// top: the bytes the reader was given, how many the page holds after them,
// the notes, and a failure report that ends the check of one page instead of
// the process.
class CheckingPlatform final : public PlatformWrapper {
 public:
  explicit CheckingPlatform(Platform& target) : PlatformWrapper(target) {}

  OpenResult OpenForReading(std::string_view path) override;
  OpenResult OpenBeneath(std::string_view root, std::string_view below) override;
  ReadResult ReadFile(Handle handle, char* buffer, std::size_t size) override;
  int CloseFile(Handle handle) override;
  void ShowNote(std::string_view text) override { notes.emplace_back(text); }
  void ShowFailure(std::string_view title, std::string_view report) override;
  [[noreturn]] void ExitProcess(int code) override { throw RunEnded{code}; }

  std::string given;
  std::size_t unread = 0;
  std::vector<std::string> notes;
  // The failure report without its first line, which names the location.
  std::string failure;

 private:
  Handle listing_ = -1;
};

}  // namespace areasearch

#endif  // AREASEARCH_TOOLS_CHECK_CHECKING_PLATFORM_H_
