/*
 * Builds a random listing page for the reader tests, every choice drawn from `next`, which must
 * return a value below its argument since results index kWords and kLineEnds directly. The page
 * opens with the base and table lines, then gives each row an anchor, a date line, a size line, an
 * opener and a description.
 */
#ifndef AREASEARCH_TESTS_SUPPORT_RANDOM_LISTING_H_
#define AREASEARCH_TESTS_SUPPORT_RANDOM_LISTING_H_

#include <cstdint>
#include <functional>
#include <string>

namespace areasearch::testing {

// A page of random rows, made of the pieces that matter to the reader: rows
// that end or run on, markers anywhere within a line, lines with markup and
// bytes above 127, every kind of line end, long lines, an end marker.
inline std::string RandomPage(const std::function<std::uint32_t(std::uint32_t)>& next) {
  static const char* const kWords[] = {"zip",
                                       "ZIP",
                                       "Zip",
                                       "quixotic",
                                       "QUIXOTIC",
                                       "q",
                                       "x",
                                       "tool",
                                       "caf\xe9",
                                       "<B>zip</B>",
                                       "qui<x",
                                       "<TR>",
                                       "<A HREF=\"in/desc\">",
                                       "  ",
                                       "\n",
                                       "\x7f",
                                       "zi",
                                       "p",
                                       "archive"};
  // Three of the five entries are "\r\n", so CRLF comes up 3 times in 5; after "\r\n\n" the second
  // line feed starts the next line.
  static const char* const kLineEnds[] = {"\r\n", "\r\n", "\r\n", "\r", "\r\n\n"};
  auto line_end = [&] { return std::string(kLineEnds[next(5)]); };
  auto words = [&](std::uint32_t most) {
    std::string text;
    // Between 0 and `most` words; after each word, one time in three no space follows, so pieces
    // like "zi" and "p" can join into "zip".
    for (std::uint32_t i = next(most + 1); i > 0; --i) {
      text += kWords[next(sizeof kWords / sizeof kWords[0])];
      text += next(3) == 0 ? "" : " ";
    }
    return text;
  };
  std::string page = "<HTML>\r\n<BASE HREF=\"http://x/\">\r\n<TABLE>\r\n";
  // From 100 to 699 rows.
  const std::uint32_t rows = 100 + next(600);
  for (std::uint32_t row = 0; row < rows; ++row) {
    // One row in four has an extra line before its anchor line.
    if (next(4) == 0) page += "<TD ALIGN=LEFT>" + line_end();
    // One anchor line in eight has text before "<A HREF", so the marker sits inside the line, not
    // at its start.
    page += (next(8) == 0 ? "x " : "") + std::string("<A HREF=\"d/f") + std::to_string(row) +
            ".zip\">f" + std::to_string(row) + "</A>" + line_end();
    page += "<TD ALIGN=CENTER>01-02-03" + line_end() + "<TD ALIGN=RIGHT>" +
            std::to_string(next(99999)) + line_end();
    // The opener line is mostly "<TD ALIGN=LEFT>", sometimes a bare "<TD>", sometimes the marker
    // with text on both sides.
    page += next(10) == 0 ? "<TD>" : next(10) == 0 ? "a <TD ALIGN=LEFT> b" : "<TD ALIGN=LEFT>";
    page += line_end();
    for (std::uint32_t line = next(9); line > 0; --line) {
      const std::uint32_t kind = next(40);
      // Kind 0, 1 in 40, is a line of up to 2999 'w'; kind 1 puts a byte above 127 right before
      // "zip".
      page += kind == 0   ? std::string(next(3000), 'w') + " zip"
              : kind == 1 ? std::string(next(300), 'm') + "\xe9zip" + std::string(next(100), 'n')
                          : words(12);
      page += line_end();
    }
    const std::uint32_t end = next(12);
    // When end is 0, 1 time in 12, the row has no closing line, so its description runs on into
    // the next row.
    page += end == 0 ? "" : end == 1 ? "</TD><TR>" + line_end() : "<TR>" + line_end();
  }
  // One page in four has byte 26 followed by an anchor, which must yield no row because the data
  // ends at byte 26.
  if (next(4) == 0) page += std::string(1, 26) + "<A HREF=\"after/end\">";
  return page;
}

}  // namespace areasearch::testing

#endif  // AREASEARCH_TESTS_SUPPORT_RANDOM_LISTING_H_
