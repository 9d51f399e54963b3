/*
 * Checks RequestedFileName on a table of links, each case naming itself in a failing expectation.
 * The cases cover character references, percent escapes, the "?" and "#" that end the path, and
 * malformed forms that stay as written.
 */
#include "tools/check/requested_file.h"

#include <gtest/gtest.h>

namespace areasearch {
namespace {

TEST(RequestedFileName, DecodesLikeABrowserAndAServer) {
  static const struct {
    const char* name;
    std::string_view link;
    std::string_view file;
  } kCases[] = {
      {"plain", "editor.zip", "editor.zip"},
      {"entity then escape", "R&amp;D%20notes.txt", "R&D notes.txt"},
      {"escaped percent", "100%25.zip", "100%.zip"},
      {"numeric references", "a&#38;b&#x26;c", "a&b&c"},
      {"reference above ASCII as UTF-8", "caf&#233;", "caf\xC3\xA9"},
      {"escaped byte above ASCII", "%E9t%C3%A9", "\xE9t\xC3\xA9"},
      {"lower-case hex", "%2a%2B", "*+"},
      {"query ends the path", "x.zip?download=1", "x.zip"},
      {"fragment ends the path", "x.zip#top", "x.zip"},
      {"escaped hash stays in the name", "a%23b", "a#b"},
      {"bad escape stays", "50%.zip", "50%.zip"},
      {"escape cut at the end", "a%2", "a%2"},
      {"unknown entity stays", "a&nbsp;b", "a&nbsp;b"},
      {"reference without its semicolon", "a&#38b", "a&b"},
      {"lone ampersand", "a&b", "a&b"},
      {"reference of no character", "a&#0;b",
       "a\xEF\xBF\xBD"
       "b"},
      {"no digits: the hash starts a fragment", "a&#;b", "a&"},
  };
  // In "a&#;b" no digits follow "&#", so the "&" stays as written and the "#" then ends the path,
  // leaving "a&". "a%23b" keeps its "#" because escapes are decoded only after the cut.
  for (const auto& c : kCases) {
    EXPECT_EQ(RequestedFileName(c.link), c.file) << c.name;
  }
}

}  // namespace
}  // namespace areasearch
