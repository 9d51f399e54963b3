#ifndef AREASEARCH_TESTS_SUPPORT_EXPECTED_PAGES_H_
#define AREASEARCH_TESTS_SUPPORT_EXPECTED_PAGES_H_

#include <initializer_list>
#include <string>
#include <string_view>

// The bytes the program must answer with, built here independently of the
// program's own page writers, for tests and fuzz targets alike.
namespace areasearch::expected {

inline std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) text.append(line).append("\r\n");
  return text;
}

// A value from the form as a page must show it.
inline std::string Entities(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

inline const std::string kHeader = "Content-type: text/html\r\n\r\n";

inline const std::string kErrorPage = Lines({
    "<html>",
    "<body BGCOLOR=\"Silver\">",
    "<Font color=\"Red\">",
    "<br><br>",
    "<h2>",
    "<BlockQuote>",
    "An unrecoverable search error has occurred!<Br><Br>",
    "Unable to complete your search.<Br><Br>",
    "Please click your \"Back\" button<Br><br>",
    "</BlockQuote>",
    "</h2>",
    "</Font>",
    "</body>",
    "</html>",
});

// Target and title as the form gave them; they are marked up here.
inline std::string NotFoundPage(std::string_view target, std::string_view title) {
  return Lines({
      "<html>",
      "<head>",
      "<Title>Search Results</Title>",
      "<Script Language=\"JavaScript\">",
      "function nav(x) {",
      "history.go(x);",
      "}",
      "</Script>",
      "</Head>",
      "<body BGCOLOR=\"Silver\">",
      "<Font color=\"Blue\">",
      "<br><br>",
      "<h2>",
      "<Center>",
      "Search target = " + Entities(target),
      "<Font color=\"Red\"><br><Br>Target not found<Br></Font>",
      "<Form>",
      "<Input Type=\"Button\" Value=\"Return to " + Entities(title) + "\" OnClick=nav(-1)>",
      "</Form>",
      "</Center>",
      "</h2>",
      "</Font>",
      "</Body>",
      "</Html>",
  });
}

// The 28 head lines of a results page; the three texts from the form are
// marked up here, the count is written as given.
inline std::string ResultsHead(std::string_view title, std::string_view base,
                               std::string_view target, std::string_view count) {
  const std::string t = Entities(title);
  return Lines({
      "<HTML>",
      "<HEAD>",
      "<TITLE>",
      t,
      "</TITLE>",
      "<BASE HREF=\"" + Entities(base) + "\">",
      "<Script Language=\"JavaScript\">",
      "function nav(x) {",
      "history.go(x);",
      "}",
      "</Script>",
      "</HEAD>",
      "<Form>",
      "<Center>",
      "<FONT COLOR=\"Blue\" Size=4>",
      "Searched " + t + " for \"" + Entities(target) + "\"<Br><Br>",
      "<Input Type=\"Button\" Value=\"Return to " + t + "\" OnClick=nav(-1)>",
      "</Center>",
      "</Form>",
      "<Hr>Found " + std::string(count) + " matching file descriptions<Br><Br>",
      "</Font>",
      "<TABLE CELLPADDING=4 BORDER ALIGN=LEFT>",
      "<TR>",
      "<TH><FONT COLOR=\"Blue\">Name</FONT>",
      "<TH><FONT COLOR=\"Blue\">Date</FONT>",
      "<TH><FONT COLOR=\"Blue\">Size</FONT>",
      "<TH><FONT COLOR=\"Blue\">File Description</FONT>",
      "<TR>",
  });
}

inline const std::string kResultsTail = Lines({"</TABLE>", "</BODY>", "</HTML>"});

// A fixture row in the listing format, found by the target "chess" and by
// '"quote"'.
inline const std::string kChessRow = Lines({
    "<A HREF=\"games/chess.zip\" >chess.zip</A>",
    "<TD ALIGN=CENTER>12-01-97",
    "<TD ALIGN=RIGHT>123456",
    "<TD ALIGN=LEFT>",
    "Chess for two players",
    "a \"quote\" inside",
    "<TR>",
});
inline const std::string kChessListing = "<TABLE>\r\n" + kChessRow;

// The row that a results page writes for kChessRow; the link base is the
// composed listing path up to its first ".", marked up here.
inline std::string ChessResultRow(std::string_view link_base) {
  return Lines({"<TD ALIGN=LEFT>",
                "<A HREF=\"" + Entities(link_base) + "/chess.zip\" >chess.zip</A>",
                "<TD ALIGN=CENTER>12-01-97", "<TD ALIGN=RIGHT>123456", "<TD ALIGN=LEFT>",
                "Chess for two players", "a \"quote\" inside", "<TR>"});
}

// The failure report of an input/output failure, as the last thing written.
inline std::string IoReport(std::string_view location, std::string_view message) {
  return "Exception EInOutError in module areasearch at " + std::string(location) + ".\n" +
         std::string(message) + ".\r\n";
}

inline const std::string kOutOfMemoryReport =
    "Exception EOutOfMemory in module areasearch at 00405010.\nOut of memory.\r\n";

}  // namespace areasearch::expected

#endif  // AREASEARCH_TESTS_SUPPORT_EXPECTED_PAGES_H_
