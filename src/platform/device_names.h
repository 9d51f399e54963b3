#ifndef AREASEARCH_PLATFORM_DEVICE_NAMES_H_
#define AREASEARCH_PLATFORM_DEVICE_NAMES_H_

#include <string_view>

namespace areasearch {

// True when Windows would open a device instead of a file for this path: a
// last component that is a reserved device name (CON, PRN, AUX, NUL, COM0 to
// COM9, LPT0 to LPT9, CONIN$, CONOUT$, with any extension, trailing blanks or
// a stream suffix, in any letter case), or a path in the device namespaces
// "\\.\" and "\\?\". Such names exist in every directory, so a visitor could
// otherwise make the program open a serial port and hang. Pure text logic, so
// that it is tested on every platform; only the Windows half acts on it.
bool NamesDevice(std::string_view path);

}  // namespace areasearch

#endif  // AREASEARCH_PLATFORM_DEVICE_NAMES_H_
