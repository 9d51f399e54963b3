#include "platform/device_names.h"

#include <cstddef>

namespace areasearch {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool SameLetters(std::string_view name, std::string_view upper) {
  if (name.size() != upper.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (Upper(name[i]) != upper[i]) return false;
  }
  return true;
}

// The digits of COMn and LPTn, with the superscripts one, two and three of
// the ANSI code page, which Windows also reserves.
bool IsDeviceDigit(char c) {
  auto byte = static_cast<unsigned char>(c);
  return (c >= '0' && c <= '9') || byte == 0xB9 || byte == 0xB2 || byte == 0xB3;
}

bool IsReservedName(std::string_view name) {
  for (std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (SameLetters(name, device)) return true;
  }
  if (name.size() == 4 && IsDeviceDigit(name[3])) {
    std::string_view stem = name.substr(0, 3);
    return SameLetters(stem, "COM") || SameLetters(stem, "LPT");
  }
  return false;
}

}  // namespace

bool NamesDevice(std::string_view path) {
  if (path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) &&
      (path[2] == '.' || path[2] == '?') && IsSeparator(path[3])) {
    return true;
  }
  std::size_t start = path.find_last_of("\\/");
  start = start == std::string_view::npos ? 0 : start + 1;
  // "C:NUL" names the device as well.
  if (start == 0 && path.size() >= 2 && path[1] == ':') start = 2;
  std::string_view name = path.substr(start);
  // The device name ends at an extension or a stream suffix; blanks before
  // it do not count.
  name = name.substr(0, name.find_first_of(".:"));
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return IsReservedName(name);
}

bool HasColonPastDrive(std::string_view path) {
  std::size_t colon = path.find(':');
  if (colon == 1 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    colon = path.find(':', 2);
  }
  return colon != std::string_view::npos;
}

}  // namespace areasearch
