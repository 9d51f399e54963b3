// Site search for returning visitors at the process boundary: dates in each area's order,
// sorted answers, since, the Atom feed and conditional answers.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "support/fixture_dir.h"
#include "support/run_program.h"

namespace areasearch::testing {
namespace {

// One row of a listing page. All four fields are raw text and are pasted into the page without
// escaping, so a test can put entities, tags or percent-escapes straight into the HTML.
struct Row {
  std::string name;
  std::string date;
  std::string size;
  std::string description;
};

// Builds a listing page with uppercase tags and CRLF line ends. Each Row becomes a TR whose first
// cell links the name to itself, followed by the date (centred), the size (right) and the
// description. After the rows comes one empty TR before the table closes.
std::string Listing(const std::vector<Row>& rows) {
  std::string page = "<HTML>\r\n<TABLE>\r\n";
  for (const Row& row : rows) {
    page += "<TR>\r\n<TD ALIGN=LEFT>\r\n<A HREF=\"" + row.name + "\">" + row.name + "</A>\r\n";
    page += "<TD ALIGN=CENTER>" + row.date + "\r\n<TD ALIGN=RIGHT>" + row.size + "\r\n";
    page += "<TD ALIGN=LEFT>\r\n" + row.description + "\r\n";
  }
  return page + "<TR>\r\n</TABLE>\r\n";
}

// Three areas, one in each date order; every name holds "zip".
const std::vector<Row> kYmdRows = {
    {"a1.zip", "1997-03-14", "1K", "one"},        {"a2.zip", "97/03/15", "2048", "two"},
    {"a3.zip", "14 Mar 1997", "1.5 MB", "three"}, {"a4.zip", "1997-02-29", "x", "no day"},
    {"a5.zip", "March 16, 1997", "3 kb", "five"}, {"a6.zip", "", "", "empty"},
};
// The dmy area's rows. ReadsDatesInEachAreasOrder expects b1 to fall on the same day as a1. It
// expects b2, written year first, to get no day at all. It expects b3's two-digit year 79 to read
// as 2079.
const std::vector<Row> kDmyRows = {
    {"b1.zip", "14.03.1997", "1024", "same day as a1"},
    {"b2.zip", "1997-03-14", "5", "ymd in a dmy area"},
    {"b3.zip", "31/12/79", "1.5M", "year 2079"},
};
// The mdy area's rows. The tests expect 03-14-97 to read as 1997-03-14 and c2's full 1980 to stay
// as written. They expect c3, written day first, to get no day.
const std::vector<Row> kMdyRows = {
    {"c1.zip", "03-14-97", "1024", "same day again"},
    {"c2.zip", "12/31/1980", "999", "old"},
    {"c3.zip", "14.03.1997", "1 G", "dmy in an mdy area"},
};

// The site title holds <, & and quotes so the Atom test can check that they are escaped. The
// address is what makes a feed possible; plain.conf, which has none, gets a 404. Each "key =
// value" applies to the section above it, so "lang = de" belongs to area dmy. Area ymd sets no
// dates line.
const std::string kSiteFile =
    "title = Returning <&> \"visitors\"\n"
    "address = https://files.example.org\n"
    "[area ymd]\ntitle = Y & M\nlisting = areas/ymd.htm\nurl = /areas/ymd.htm\n"
    "[area dmy]\ntitle = D\nlisting = areas/dmy.htm\nurl = /areas/dmy.htm\ndates = dmy\n"
    "lang = de\n"
    "[area mdy]\ntitle = M\nlisting = areas/mdy.htm\nurl = /areas/mdy.htm\ndates = mdy\n";

// Returns everything after the first CRLF CRLF, which separates the CGI headers from the body.
// Output without that blank line yields "", so every find() on it misses and the EXPECT_NE checks
// fail.
std::string Body(const ProgramResult& result) {
  const std::size_t at = result.stdout_bytes.find("\r\n\r\n");
  return at == std::string::npos ? "" : result.stdout_bytes.substr(at + 4);
}

// Scans header lines from the start of the output up to the blank line and returns the value of
// the first line that begins with exactly "name: ". The match is case-sensitive and needs one
// space after the colon. Returns "" when no header matches.
std::string HeaderValue(const ProgramResult& result, std::string_view name) {
  const std::string& out = result.stdout_bytes;
  const std::size_t end = out.find("\r\n\r\n");
  std::size_t at = 0;
  while (at < end) {
    const std::size_t line_end = out.find("\r\n", at);
    const std::string_view line(out.data() + at, line_end - at);
    if (line.starts_with(std::string(name) + ": ")) {
      return std::string(line.substr(name.size() + 2));
    }
    at = line_end + 2;
  }
  return "";
}

// "name day" for each result of a JSON answer, in order.
std::vector<std::string> NamesAndDays(const std::string& json) {
  std::vector<std::string> out;
  // The pattern only matches results whose fields come in the order name, url, date, day,
  // separated by ", " with one space after each colon. The url must hold no comma. A result shaped
  // any other way is skipped without notice, so the callers' list comparisons are what catch it.
  static const std::regex kResult(
      "\"name\": \"([^\"]*)\", \"url\": [^,]*, \"date\": \"[^\"]*\", \"day\": (null|\"[^\"]*\")");
  for (auto it = std::sregex_iterator(json.begin(), json.end(), kResult);
       it != std::sregex_iterator(); ++it) {
    // Group 2 is either the bare word null or a quoted string. The quotes are cut off, so "day":
    // "1997-03-14" becomes 1997-03-14, while null stays as the word null.
    std::string day = (*it)[2];
    if (day != "null") day = day.substr(1, day.size() - 2);
    out.push_back(std::string((*it)[1]) + " " + day);
  }
  return out;
}

// Gives the UTC calendar day days_back days before now, as YYYY-MM-DD. system_clock counts UTC,
// floor cuts off the time of day, and the subtraction is in whole days, so Today(30) is exactly 30
// calendar days before Today(0). This matches the TZ=UTC that Get hands to the program.
std::string Today(int days_back) {
  const auto now = std::chrono::system_clock::now();
  const auto day = std::chrono::floor<std::chrono::days>(now) - std::chrono::days(days_back);
  const std::chrono::year_month_day ymd{day};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
  return text;
}

// Every test starts from a fresh FixtureDir holding the three listings and site.conf. A test may
// overwrite any of them, or add other site files, before calling Get.
class VisitorAnswers : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("areas/ymd.htm", Listing(kYmdRows));
    dir_.Write("areas/dmy.htm", Listing(kDmyRows));
    dir_.Write("areas/mdy.htm", Listing(kMdyRows));
    dir_.Write("site.conf", kSiteFile);
  }

  // Runs the program once as a CGI GET in the fixture directory. The query goes in QUERY_STRING
  // with no leading '?'. Entries in extra are assigned over the defaults, so {"AREASEARCH_SITE",
  // "plain.conf"} replaces the site file, and any other name is added.
  ProgramResult Get(std::string query, std::map<std::string, std::string> extra = {}) {
    ProgramRequest run;
    run.program = AREASEARCH_EXE;
    run.working_directory = dir_.path();
    run.environment = {{"TZ", "UTC"},
                       {"REQUEST_METHOD", "GET"},
                       {"QUERY_STRING", std::move(query)},
                       {"SCRIPT_NAME", "/cgi-bin/areasearch"},
                       {"AREASEARCH_SITE", "site.conf"},
                       {"AREASEARCH_ROOT", "areas"}};
    for (auto& [name, value] : extra) run.environment[name] = value;
    return RunProgram(run);
  }

  // The program's working directory. The relative paths in the site files and in AREASEARCH_SITE
  // and AREASEARCH_ROOT resolve against it.
  FixtureDir dir_;
};

// "zip" matches all twelve rows, listed in site-file order and then page order. a4 names 29
// February of a non-leap year and a6 is empty, so both get null. The year-first text in the dmy
// area and the day-first text in the mdy area also give null: each area's order applies even where
// another reading would work. "97/03/15" in the ymd area reads as 1997.
TEST_F(VisitorAnswers, ReadsDatesInEachAreasOrder) {
  const ProgramResult result = Get("q=zip&format=json");
  EXPECT_EQ(NamesAndDays(Body(result)),
            (std::vector<std::string>{"a1.zip 1997-03-14", "a2.zip 1997-03-15", "a3.zip 1997-03-14",
                                      "a4.zip null", "a5.zip 1997-03-16", "a6.zip null",
                                      "b1.zip 1997-03-14", "b2.zip null", "b3.zip 2079-12-31",
                                      "c1.zip 1997-03-14", "c2.zip 1980-12-31", "c3.zip null"}));
}

// Under sort=new, b3 (2079) comes first, then the 16th and the 15th. The four rows of 1997-03-14
// follow in file then page order (a1, a3, b1, c1), then 1980. Undated rows come last, in page
// order. Under sort=size, rows that tie keep the same order, as a1, b1, c1 do. The unreadable "x"
// and the empty size come last. With two areas chosen, only ymd and mdy rows appear, sorted by
// name.
TEST_F(VisitorAnswers, SortsEachWayWithTiesInFileAndPageOrder) {
  const struct {
    std::string query;
    std::vector<std::string> names;
  } kCases[] = {
      {"q=zip&sort=page&format=json",
       {"a1.zip", "a2.zip", "a3.zip", "a4.zip", "a5.zip", "a6.zip", "b1.zip", "b2.zip", "b3.zip",
        "c1.zip", "c2.zip", "c3.zip"}},
      {"q=zip&sort=new&format=json",
       {"b3.zip", "a5.zip", "a2.zip", "a1.zip", "a3.zip", "b1.zip", "c1.zip", "c2.zip", "a4.zip",
        "a6.zip", "b2.zip", "c3.zip"}},
      {"q=zip&sort=size&format=json",
       {"c3.zip", "a3.zip", "b3.zip", "a5.zip", "a2.zip", "a1.zip", "b1.zip", "c1.zip", "c2.zip",
        "b2.zip", "a4.zip", "a6.zip"}},
      {"q=zip&sort=name&area=mdy&area=ymd&format=json",
       {"a1.zip", "a2.zip", "a3.zip", "a4.zip", "a5.zip", "a6.zip", "c1.zip", "c2.zip", "c3.zip"}},
  };
  for (const auto& c : kCases) {
    const ProgramResult result = Get(c.query);
    std::vector<std::string> names;
    for (const std::string& item : NamesAndDays(Body(result))) {
      names.push_back(item.substr(0, item.find(' ')));
    }
    EXPECT_EQ(names, c.names) << c.query;
    // Checks that the JSON echoes the sort value, taken from between "sort=" and the next '&'. For
    // "q=zip&sort=new&format=json", "sort=" starts at 6 and the next '&' is at 14, so the length
    // is 14 - 6 - 5 = 3, giving "new".
    EXPECT_NE(Body(result).find("\"sort\": \"" +
                                c.query.substr(c.query.find("sort=") + 5,
                                               c.query.find('&', c.query.find("sort=")) -
                                                   c.query.find("sort=") - 5) +
                                "\""),
              std::string::npos)
        << c.query;
  }
}

// A since day keeps rows dated that day or later: since=1997-03-15 keeps the 15th, the 16th and
// 2079. Undated rows never pass. In the last case, since=1997-03-14 drops c2 from 1980, and the
// four rows of the 14th keep page order under sort=new.
TEST_F(VisitorAnswers, SinceAtTheDaysEdges) {
  const struct {
    std::string query;
    std::vector<std::string> names;
  } kCases[] = {
      {"since=1997-03-15&format=json", {"a2.zip", "a5.zip", "b3.zip"}},
      {"since=1997-03-16&format=json", {"a5.zip", "b3.zip"}},
      {"since=1997-03-17&format=json", {"b3.zip"}},
      {"since=2079-12-31&format=json", {"b3.zip"}},
      {"since=2080-01-01&format=json", {}},
      {"q=a&since=1997-03-14&sort=new&format=json",
       {"b3.zip", "a5.zip", "a2.zip", "a1.zip", "a3.zip", "b1.zip", "c1.zip"}},
  };
  for (const auto& c : kCases) {
    std::vector<std::string> names;
    for (const std::string& item : NamesAndDays(Body(Get(c.query)))) {
      names.push_back(item.substr(0, item.find(' ')));
    }
    EXPECT_EQ(names, c.names) << c.query;
  }
  // Counted back from today, in UTC: a row of today and one of 30 days ago pass, one of 31
  // days ago does not. Run again when the day turned meanwhile.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::string today = Today(0);
    // The ymd listing is rewritten from the clock. area=ymd keeps the other two areas out of the
    // answer.
    dir_.Write("areas/ymd.htm", Listing({{"new.zip", Today(0), "1", "today"},
                                         {"edge.zip", Today(30), "1", "30 days ago"},
                                         {"old.zip", Today(31), "1", "31 days ago"}}));
    const ProgramResult result = Get("since=30d&sort=new&area=ymd&format=json");
    // If the day turned between building the rows and reading the answer, the expected days no
    // longer match, so the loop tries again. The break after the checks ends it.
    if (Today(0) != today) continue;
    EXPECT_EQ(NamesAndDays(Body(result)),
              (std::vector<std::string>{"new.zip " + Today(0), "edge.zip " + Today(30)}));
    // The answer gives the resolved day for "30d", not the text "30d".
    EXPECT_NE(Body(result).find("\"since\": \"" + Today(30) + "\""), std::string::npos);
    const ProgramResult page = Get("since=30d&sort=new&area=ymd");
    EXPECT_NE(Body(page).find("<p class=\"since\">Counting from " + Today(30) +
                              " (UTC): files dated that day or later.</p>"),
              std::string::npos);
    break;
  }
}

// Each refusal is a 400 with exactly one stderr line. sort=date is not one of the four sorts.
// 1997-02-29 is not a real day. 36501d is one past the 36500d limit. page=101 is refused only
// under a sort other than page.
TEST_F(VisitorAnswers, RefusesBadSortsAndSincesAndPagesPast100UnderASort) {
  const struct {
    std::string query;
    std::string line;
  } kCases[] = {
      {"q=a&sort=date", "site search: request refused: sort is not page, new, name or size\n"},
      {"q=a&since=1997-02-29",
       "site search: request refused: since is not a day as YYYY-MM-DD or 1d to 36500d\n"},
      {"q=a&since=36501d",
       "site search: request refused: since is not a day as YYYY-MM-DD or 1d to 36500d\n"},
      {"q=a&sort=new&page=101", "site search: request refused: page is past 100 under a sort\n"},
  };
  for (const auto& c : kCases) {
    const ProgramResult result = Get(c.query);
    EXPECT_TRUE(result.stdout_bytes.starts_with("Status: 400 Bad Request\r\n")) << c.query;
    EXPECT_EQ(result.stderr_bytes, c.line);
  }
  // These two show the edges: page 100 under sort=new is still answered, and sort=page does not
  // limit pages.
  EXPECT_TRUE(Get("q=a&sort=new&page=100").stdout_bytes.starts_with("Content-Type:"));
  EXPECT_TRUE(Get("q=a&sort=page&page=101").stdout_bytes.starts_with("Content-Type:"));
}

TEST_F(VisitorAnswers, SortedPageIsOneTableWithAnAreaColumn) {
  // All three dmy names hold "b". Newest first gives b3 (2079), then b1 (1997), then b2, which has
  // no day. The date cell shows the text as written, and the file link resolves against the area's
  // url, so b3.zip lands under /areas/.
  const std::string body = Body(Get("q=b&sort=new&area=dmy"));
  // The names are marked inside their links; the area's language is not the page's.
  EXPECT_NE(body.find("<tr lang=\"de\"><td class=\"area\"><a href=\"/areas/dmy.htm\">D</a></td>"
                      "<td class=\"name\"><a href=\"/areas/b3.zip\"><mark>b</mark>3.zip</a></td>"
                      "<td class=\"date\">31/12/79</td>"),
            std::string::npos)
      << body;
  EXPECT_NE(body.find("<caption>3 files for &#8220;b&#8221;, newest first</caption>"),
            std::string::npos);
  EXPECT_LT(body.find("b3.zip"), body.find("b1.zip"));
  EXPECT_LT(body.find("b1.zip"), body.find("b2.zip"));
}

TEST_F(VisitorAnswers, AtomFeed) {
  // The name is percent-encoded and the description holds an entity and tags. The second row's
  // date cannot be read.
  dir_.Write("areas/mdy.htm",
             Listing({{"x%26y.zip", "01/02/2003", "1", "Tom &amp; Jerry <B>bold</B>"},
                      {"no-date.zip", "soon", "1", "left out"}}));
  // The feed leaves out the undated row. Its title shows the name decoded and escaped, while its
  // link keeps the encoding. The summary loses its tags but keeps the entity escaped once. The
  // entry id is the link plus '#' and the day. The feed's updated time is that day at midnight
  // UTC. The self link is the address, SCRIPT_NAME and the query as sent, and the alternate link
  // asks for the HTML page with sort=new and no format.
  const ProgramResult result = Get("q=zip&area=mdy&sort=name&format=atom");
  EXPECT_TRUE(result.stdout_bytes.starts_with(
      "Content-Type: application/atom+xml; charset=utf-8\r\n"
      "X-Content-Type-Options: nosniff\r\nReferrer-Policy: same-origin\r\n"
      "Cache-Control: no-cache\r\nLast-Modified: "))
      << result.stdout_bytes;
  EXPECT_EQ(
      Body(result),
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
      "<feed xmlns=\"http://www.w3.org/2005/Atom\">\r\n"
      "<title>Returning &lt;&amp;&gt; &quot;visitors&quot;: zip</title>\r\n"
      "<id>https://files.example.org/cgi-bin/areasearch?q=zip&amp;area=mdy&amp;sort=name&amp;"
      "format=atom</id>\r\n"
      "<link rel=\"self\" type=\"application/atom+xml\" "
      "href=\"https://files.example.org/cgi-bin/areasearch?q=zip&amp;area=mdy&amp;sort=name&amp;"
      "format=atom\"/>\r\n"
      "<link rel=\"alternate\" type=\"text/html\" "
      "href=\"https://files.example.org/cgi-bin/areasearch?q=zip&amp;area=mdy&amp;sort=new\"/>"
      "\r\n"
      "<updated>2003-01-02T00:00:00Z</updated>\r\n"
      "<author><name>Returning &lt;&amp;&gt; &quot;visitors&quot;</name></author>\r\n"
      "<entry>\r\n"
      "<title>x&amp;y.zip</title>\r\n"
      "<link href=\"https://files.example.org/areas/x%26y.zip\"/>\r\n"
      "<id>https://files.example.org/areas/x%26y.zip#2003-01-02</id>\r\n"
      "<updated>2003-01-02T00:00:00Z</updated>\r\n"
      "<summary>Tom &amp; Jerry bold</summary>\r\n"
      "<category term=\"mdy\" label=\"M\"/>\r\n"
      "</entry>\r\n"
      "</feed>\r\n");
  // Without an address there is no feed.
  dir_.Write("plain.conf", "title = P\n[area a]\ntitle = A\nlisting = areas/ymd.htm\nurl = /a\n");
  // plain.conf sets no address, so an Atom request gets a 404 and one stderr line rather than a
  // feed.
  const ProgramResult plain = Get("q=zip&format=atom", {{"AREASEARCH_SITE", "plain.conf"}});
  EXPECT_TRUE(plain.stdout_bytes.starts_with("Status: 404 Not Found\r\n"));
  EXPECT_EQ(plain.stderr_bytes, "site search: no Atom feed: the site file sets no address\n");
}

TEST_F(VisitorAnswers, AnswersNotModifiedUntilAListingChanges) {
  // The newest of the four times is ymd.htm's 1100000000 seconds, which is the Last-Modified value
  // checked below. The ETag is weak.
  dir_.SetModified("site.conf", 1000000000);
  dir_.SetModified("areas/ymd.htm", 1100000000);
  dir_.SetModified("areas/dmy.htm", 1000000000);
  dir_.SetModified("areas/mdy.htm", 1000000000);
  const ProgramResult first = Get("q=zip");
  const std::string etag = HeaderValue(first, "ETag");
  EXPECT_EQ(HeaderValue(first, "Last-Modified"), "Tue, 09 Nov 2004 11:33:20 GMT");
  ASSERT_TRUE(etag.starts_with("W/\"")) << first.stdout_bytes;
  // A 304 carries the same caching headers as a full answer, with no Content-Type and an empty
  // body.
  const std::string not_modified =
      "Status: 304 Not Modified\r\nX-Content-Type-Options: nosniff\r\n"
      "Referrer-Policy: same-origin\r\nCache-Control: no-cache\r\n"
      "Last-Modified: Tue, 09 Nov 2004 11:33:20 GMT\r\nETag: " +
      etag + "\r\n\r\n";
  EXPECT_EQ(Get("q=zip", {{"HTTP_IF_NONE_MATCH", etag}}).stdout_bytes, not_modified);
  EXPECT_EQ(
      Get("q=zip", {{"HTTP_IF_MODIFIED_SINCE", "Tue, 09 Nov 2004 11:33:20 GMT"}}).stdout_bytes,
      not_modified);
  // Another query, an older date: the whole answer.
  EXPECT_NE(HeaderValue(Get("q=zap", {{"HTTP_IF_NONE_MATCH", etag}}), "ETag"), etag);
  // A date one second older than Last-Modified gives a full answer.
  EXPECT_TRUE(Get("q=zip", {{"HTTP_IF_MODIFIED_SINCE", "Tue, 09 Nov 2004 11:33:19 GMT"}})
                  .stdout_bytes.starts_with("Content-Type: text/html"));
  // A listing's time changed, then its size.
  dir_.SetModified("areas/dmy.htm", 1000000001);
  const ProgramResult touched = Get("q=zip", {{"HTTP_IF_NONE_MATCH", etag}});
  EXPECT_TRUE(touched.stdout_bytes.starts_with("Content-Type: text/html")) << touched.stdout_bytes;
  const std::string touched_tag = HeaderValue(touched, "ETag");
  EXPECT_NE(touched_tag, etag);
  // Same time, one more line in the file: the tag changes with the listing's size as well.
  dir_.Write("areas/dmy.htm", Listing(kDmyRows) + "\r\n");
  dir_.SetModified("areas/dmy.htm", 1000000001);
  const ProgramResult grown = Get("q=zip", {{"HTTP_IF_NONE_MATCH", touched_tag}});
  EXPECT_TRUE(grown.stdout_bytes.starts_with("Content-Type: text/html"));
  // Counted back from today: only the tag can give a 304.
  const ProgramResult by_day = Get("since=30d");
  EXPECT_TRUE(Get("since=30d", {{"HTTP_IF_NONE_MATCH", HeaderValue(by_day, "ETag")}})
                  .stdout_bytes.starts_with("Status: 304"));
  EXPECT_TRUE(Get("since=30d", {{"HTTP_IF_MODIFIED_SINCE", "Tue, 09 Nov 2004 11:33:20 GMT"}})
                  .stdout_bytes.starts_with("Content-Type: text/html"));
}

TEST_F(VisitorAnswers, RefusalsKeepTheQuery) {
  // Each query is refused for a different reason: an unknown parameter, page 0, an unknown format
  // or a repeated q. Every refusal page still shows the decoded, escaped query in its title and
  // refills the search box with it.
  for (const std::string query :
       {"q=caf%C3%A9+%3Cb%3E&in=x", "q=caf%C3%A9+%3Cb%3E&page=0", "q=caf%C3%A9+%3Cb%3E&format=xml",
        "q=caf%C3%A9+%3Cb%3E&q=other"}) {
    const std::string body = Body(Get(query));
    EXPECT_NE(body.find("<title>caf\xC3\xA9 &lt;b&gt; \xE2\x80\x93 The search could not be read"),
              std::string::npos)
        << query << body;
    EXPECT_NE(body.find("value=\"caf\xC3\xA9 &lt;b&gt;\""), std::string::npos) << query;
  }
  // A 501-character query is still put back into the box whole.
  const std::string long_q = "q=" + std::string(501, 'x');
  EXPECT_NE(Body(Get(long_q)).find("value=\"" + std::string(501, 'x') + "\""), std::string::npos);
}

TEST_F(VisitorAnswers, SeveralAreasStayChosen) {
  // The first area given takes the selected first option, labelled with the count. The others ride
  // along in hidden inputs, so sending the form again keeps both areas, in the order they were
  // given.
  const std::string body = Body(Get("q=zip&area=mdy&area=ymd"));
  EXPECT_NE(body.find("<select id=\"area\" name=\"area\">\r\n"
                      "<option value=\"mdy\" selected>these 2 areas</option>\r\n"
                      "<option value=\"all\">All areas</option>\r\n"
                      "<option value=\"ymd\">Y &amp; M</option>\r\n"
                      "<option value=\"dmy\">D</option>\r\n"
                      "<option value=\"mdy\">M</option>\r\n"
                      "</select>\r\n"
                      "<input type=\"hidden\" name=\"area\" value=\"ymd\">\r\n"),
            std::string::npos)
      << body;
}

TEST_F(VisitorAnswers, NoMatchNamesEachTermOnItsOwn) {
  // With no file holding all three terms, each term is counted on its own within the area. The
  // quoted phrase stays one term. Terms with matches link to a search for just that term that
  // keeps the area, and a term with no file gets no link. The last link searches all areas by
  // dropping area.
  const std::string body = Body(Get("q=one+%22no+day%22+nowhere&area=ymd"));
  EXPECT_NE(body.find("<p>No file holds all of these together. On their own:</p>\r\n"
                      "<ul class=\"terms\">\r\n"
                      "<li><a href=\"?q=one&amp;area=ymd\">one</a>: 1 file</li>\r\n"
                      "<li><a href=\"?q=%22no+day%22&amp;area=ymd\">&#8220;no day&#8221;</a>: "
                      "1 file</li>\r\n"
                      "<li>nowhere: no file</li>\r\n"
                      "</ul>\r\n"
                      "<p>Try fewer words, another area, or check the spelling.</p>\r\n"
                      "<p><a href=\"?q=one+%22no+day%22+nowhere\">Search all areas</a></p>\r\n"),
            std::string::npos)
      << body;
}

TEST_F(VisitorAnswers, MoreThanThreeAreasPassedOverFoldAway) {
  // Five areas point at listings that are never written, so none of them can be searched. They are
  // folded into one details element, listed by title.
  std::string site = "title = S\n";
  for (int i = 0; i < 5; ++i) {
    site += "[area a" + std::to_string(i) + "]\ntitle = Missing " + std::to_string(i) +
            "\nlisting = areas/none" + std::to_string(i) + ".htm\nurl = /x\n";
  }
  site += "[area ymd]\ntitle = Y\nlisting = areas/ymd.htm\nurl = /areas/ymd.htm\n";
  dir_.Write("many.conf", site);
  const std::string body = Body(Get("q=zip", {{"AREASEARCH_SITE", "many.conf"}}));
  EXPECT_NE(body.find("<details>\r\n<summary>5 areas could not be searched</summary>\r\n<ul>\r\n"
                      "<li>Missing 0</li>\r\n"),
            std::string::npos)
      << body;
}

TEST_F(VisitorAnswers, PagingSaysWhereThePageStands) {
  std::vector<Row> rows;
  // Names run f0.zip to f249.zip. The dmy and mdy rows also match "zip", so there are 256 results:
  // 250 + 3 + 3. Pages hold 100 results, so page 2 shows results 101 to 200 of 3 pages, all from
  // ymd. The link to page 1 carries no page parameter. The top nav lists Next first, while the
  // bottom nav keeps First, Previous, Next, Last.
  for (int i = 0; i < 250; ++i) {
    std::string name = std::to_string(i);
    name.insert(0, 1, 'f').append(".zip");
    rows.push_back({name, "2000-01-01", "1", "x"});
  }
  dir_.Write("areas/ymd.htm", Listing(rows));
  const std::string body = Body(Get("q=zip&page=2"));
  const std::string nav_top =
      "<nav class=\"pages\" aria-label=\"Result pages\">\r\n"
      "<p>Results 101\xE2\x80\x93"
      "200 of 256 (page 2 of 3)</p>\r\n"
      "<ul><li><a rel=\"next\" href=\"?q=zip&amp;page=3\">Next page</a></li>"
      "<li><a href=\"?q=zip\">First page</a></li>"
      "<li><a rel=\"prev\" href=\"?q=zip\">Previous page</a></li>"
      "<li><a href=\"?q=zip&amp;page=3\">Last page</a></li></ul>\r\n</nav>\r\n";
  const std::size_t top = body.find(nav_top);
  EXPECT_NE(top, std::string::npos) << body;
  EXPECT_LT(top, body.find("<table>"));
  EXPECT_NE(body.find("<caption>100 of 250 files in Y &amp; M for &#8220;zip&#8221;</caption>"),
            std::string::npos);
  EXPECT_NE(body.find("<nav class=\"pages\" aria-label=\"Result pages, again\">\r\n"
                      "<p>Results 101\xE2\x80\x93"
                      "200 of 256 (page 2 of 3)</p>\r\n"
                      "<ul><li><a href=\"?q=zip\">First page</a></li>"
                      "<li><a rel=\"prev\" href=\"?q=zip\">Previous page</a></li>"
                      "<li><a rel=\"next\" href=\"?q=zip&amp;page=3\">Next page</a></li>"
                      "<li><a href=\"?q=zip&amp;page=3\">Last page</a></li></ul>"),
            std::string::npos);
}

TEST_F(VisitorAnswers, SortedPagesPastTheFirstHundred) {
  std::vector<Row> rows;
  // Row i is named f(1000+i).zip and has size i. Largest first, page 3 holds sizes 49 down to 0,
  // that is 50 rows from f1049 to f1000.
  for (int i = 0; i < 250; ++i) {
    std::string name = std::to_string(1000 + i);
    name.insert(0, 1, 'f').append(".zip");
    rows.push_back({name, "2000-01-01", std::to_string(i), "x"});
  }
  dir_.Write("areas/ymd.htm", Listing(rows));
  const std::string body = Body(Get("q=zip&area=ymd&sort=size&page=2"));
  EXPECT_NE(body.find("<caption>100 of 250 files for &#8220;zip&#8221;, largest first</caption>"),
            std::string::npos)
      << body;
  // Largest first: page 2 holds sizes 149 down to 50.
  EXPECT_LT(body.find(">f1149."), body.find(">f1050."));
  EXPECT_EQ(body.find(">f1150."), std::string::npos);
  EXPECT_EQ(body.find(">f1049."), std::string::npos);
  const std::string json = Body(Get("q=zip&area=ymd&sort=size&page=3&format=json"));
  const std::vector<std::string> names = NamesAndDays(json);
  ASSERT_EQ(names.size(), 50u);
  EXPECT_EQ(names.front(), "f1049.zip 2000-01-01");
  EXPECT_EQ(names.back(), "f1000.zip 2000-01-01");
}

TEST_F(VisitorAnswers, SearchPageLinksWhatsNewAndPagesCarryTheirLanguage) {
  // A site file with a language and an address. The empty query gives the bare search page.
  dir_.Write("lang.conf",
             "title = S\nlang = pt-BR\naddress = http://h\n[area ymd]\ntitle = Y\n"
             "listing = areas/ymd.htm\nurl = /y\n");
  const std::string body = Body(Get("", {{"AREASEARCH_SITE", "lang.conf"}}));
  // The page's html element carries the site's language. Its feed link and its "new" link both ask
  // for since=30d sorted newest first.
  EXPECT_NE(body.find("<html lang=\"pt-BR\">"), std::string::npos);
  EXPECT_NE(body.find("<link rel=\"alternate\" type=\"application/atom+xml\" title=\"S feed\" "
                      "href=\"?since=30d&amp;sort=new&amp;format=atom\">"),
            std::string::npos);
  EXPECT_NE(body.find("<p class=\"new\"><a href=\"?since=30d&amp;sort=new\">New in the last 30 "
                      "days</a></p>"),
            std::string::npos);
}

// An error page offers the site's what's-new feed: its own query has none.
TEST_F(VisitorAnswers, ErrorPagesLinkTheWhatsNewFeed) {
  dir_.Write("feed.conf",
             "title = S\naddress = http://h\n[area ymd]\ntitle = Y\nlisting = areas/ymd.htm\n"
             "url = /y\n");
  // A bad sort and an unknown area each give an error page, and both must still link the site-wide
  // feed.
  for (const char* query : {"q=zip&sort=odd", "q=zip&area=nope"}) {
    SCOPED_TRACE(query);
    const std::string body = Body(Get(query, {{"AREASEARCH_SITE", "feed.conf"}}));
    EXPECT_NE(body.find("<link rel=\"alternate\" type=\"application/atom+xml\" title=\"S feed\" "
                        "href=\"?since=30d&amp;sort=new&amp;format=atom\">"),
              std::string::npos)
        << body;
  }
}

}  // namespace
}  // namespace areasearch::testing
