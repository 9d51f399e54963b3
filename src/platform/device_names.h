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

// True when the path holds a ":" other than the one of a leading drive
// ("C:"). Windows reads such a colon as the start of a stream name, and it
// removes ".." segments as text before it looks at the disk, so a directory
// text that exists nowhere, such as "javascript:alert(1).x\..", would still
// lead to a real listing and reach the results page as the start of every
// link. No file name on Windows holds a colon, so such a path names no file.
bool HasColonPastDrive(std::string_view path);

}  // namespace areasearch

#endif  // AREASEARCH_PLATFORM_DEVICE_NAMES_H_
