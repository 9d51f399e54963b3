/*
 * Checks NamesDevice and HasColonPastDrive against tables of paths. Each table is walked in a loop
 * that streams the path into the failure message, so a failing case names itself.
 */
#include "platform/device_names.h"

#include <gtest/gtest.h>

#include <string>

namespace areasearch {
namespace {

TEST(NamesDeviceTest, ReservedLastComponentsNameDevices) {
  static const char* const kDevices[] = {
      "CON",
      "con",
      "Con.htm",
      "areas\\nul",
      "areas\\NUL.txt.gz",
      "C:\\web\\aux",
      "C:\\web\\PRN",
      "areas/COM1",
      "areas\\com9",
      "areas\\LPT1.htm",
      "areas\\Lpt9",
      "areas\\COM0",
      "areas\\LPT0",
      "areas\\con ",
      "areas\\CON  .htm",
      "areas\\CON.",
      "areas\\nul:",
      "areas\\COM1:9600",
      "C:NUL",
      "areas\\conin$",
      "areas\\CONOUT$",
      "areas\\COM\xB9",
      "areas\\lpt\xB3",
  };
  for (const char* path : kDevices) EXPECT_TRUE(NamesDevice(path)) << path;
}

TEST(NamesDeviceTest, DeviceNamespacesNameDevices) {
  static const char* const kDevices[] = {
      "\\\\.\\COM1", "\\\\.\\PhysicalDrive0", "\\\\?\\C:\\web\\games.htm",
      "//./pipe/x",  "\\\\.\\pipe\\listing",
  };
  for (const char* path : kDevices) EXPECT_TRUE(NamesDevice(path)) << path;
}

// A reserved word counts only as the whole last component: "a.con" cuts to "a", ".con" cuts to an
// empty name, "CON\\games.htm" ends in "games", and "\\\\server" is not a device namespace because
// its third character is 's'.
TEST(NamesDeviceTest, OrdinaryNamesAreFiles) {
  static const char* const kFiles[] = {
      "",
      "games.htm",
      "areas\\games.htm",
      "areas\\CONSOLE",
      "areas\\COM10",
      "areas\\LPT",
      "areas\\COMA",
      "areas\\xcon",
      "areas\\con_list",
      "areas\\NULL.htm",
      "CON\\games.htm",
      "nul\\x",
      "areas\\.con",
      "areas\\COM\xB4",
      "\\\\server\\share\\a.htm",
      "areas\\",
      "C:",
      "areas\\a.con",
  };
  for (const char* path : kFiles) EXPECT_FALSE(NamesDevice(path)) << path;
}

// Built with an explicit length of 5, the string keeps its zero byte, so the name "CON\0x" matches
// no device; a plain C string would end at "CON".
TEST(NamesDeviceTest, ByteZeroIsNotSkipped) { EXPECT_FALSE(NamesDevice(std::string("CON\0x", 5))); }

// "1:\\x" is refused because only a letter makes a drive; in "C::x" the search from index 2 finds
// the second colon.
TEST(HasColonPastDriveTest, OnlyTheDrivesColonIsAllowed) {
  static const struct {
    std::string_view path;
    bool refused;
  } cases[] = {
      {"C:\\web\\areas\\utils.htm", false},
      {"c:utils.htm", false},
      {"areas\\utils.htm", false},
      {"\\utils.htm", false},
      {"javascript:alert(1).x\\..\\areas\\utils.htm", true},
      {"C:\\web\\utils.htm:secret", true},
      {"C:\\web\\utils.htm::$DATA", true},
      {"1:\\x", true},
      {"C::x", true},
      {":", true},
  };
  for (const auto& c : cases) EXPECT_EQ(HasColonPastDrive(c.path), c.refused) << c.path;
}

}  // namespace
}  // namespace areasearch
