#ifndef AREASEARCH_PLATFORM_FINAL_NAME_WINDOWS_H_
#define AREASEARCH_PLATFORM_FINAL_NAME_WINDOWS_H_

// Windows only: included by the Windows halves of the platform and of the
// tools' directory seam.
#include <windows.h>

#include <optional>
#include <string>

namespace areasearch {

// The final name of an open file or directory, links and reparse points
// resolved ("\\?\C:\..."), or nothing.
inline std::optional<std::string> FinalName(HANDLE handle) {
  constexpr DWORD kFlags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
  std::string name(MAX_PATH + 1, '\0');
  DWORD size =
      GetFinalPathNameByHandleA(handle, name.data(), static_cast<DWORD>(name.size()), kFlags);
  if (size >= name.size()) {
    name.resize(size);
    size = GetFinalPathNameByHandleA(handle, name.data(), size, kFlags);
  }
  if (size == 0 || size >= name.size()) return std::nullopt;
  name.resize(size);
  return name;
}

}  // namespace areasearch

#endif  // AREASEARCH_PLATFORM_FINAL_NAME_WINDOWS_H_
