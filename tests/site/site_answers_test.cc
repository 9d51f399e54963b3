// Site search at the process boundary: the environment and files in, the
// answer's bytes, standard error and exit code out, compared exactly.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "boundary/platform_differences.h"
#include "site/site_style.h"
#include "support/fixture_dir.h"
#include "support/run_program.h"

namespace areasearch::testing {
namespace {

// Runs the area-search program as a child process with a CGI-style environment over a fixture
// directory, then checks its standard output, standard error and exit code against exact expected
// bytes. The SiteSearch fixture writes two listing pages and a site file in SetUp. Get merges
// per-test environment overrides, drops variables marked "<unset>", runs the program and strips
// the Last-Modified and ETag lines from the answer before returning it. Header rebuilds the header
// block each answer should start with, so headers compare byte for byte. Lines is a short name for
// CrLfLines, used for both pages and expected answers. Tests that need another site file or
// listing overwrite files in the fixture directory before calling Get.
std::string Lines(std::initializer_list<std::string_view> lines) { return CrLfLines(lines); }

// A small listing page in the row format: a name with an accent and a "+",
// descriptions with "&", "'" and markup, a BASE HREF in its head.
const std::string kUtilsPage = Lines({
    "<HTML>",
    "<HEAD><TITLE>Utilities</TITLE>",
    "<BASE HREF=\"/files/utils/\">",
    "</HEAD>",
    "<BODY>",
    "<TABLE CELLPADDING=4 BORDER ALIGN=LEFT>",
    "<TR>",
    "<TD ALIGN=LEFT>",
    "<A HREF=\"K%C3%B6ln.zip\" >K\xC3\xB6ln.zip</A>",
    "<TD ALIGN=CENTER>1997-03-01",
    "<TD ALIGN=RIGHT>1234",
    "<TD ALIGN=LEFT>",
    "Maps of K&ouml;ln for <B>C++</B> &amp; friends",
    "  don't   forget",
    "<TR>",
    "<TD ALIGN=LEFT>",
    "<A HREF=\"zip.exe\" >zip.exe</A>",
    "<TD ALIGN=CENTER>1996-01-02",
    "<TD ALIGN=RIGHT>99",
    "<TD ALIGN=LEFT>",
    "rip & tear",
    "<TR>",
    "</TABLE>",
    "</BODY>",
    "</HTML>",
});

// The same listing in windows-1252, without a BASE HREF.
const std::string kDemosPage = Lines({
    "<HTML>",
    "<TABLE>",
    "<TR>",
    "<TD ALIGN=LEFT>",
    "<A HREF=\"zoe.zip\" >zoe.zip</A>",
    "<TD ALIGN=CENTER>1998-05-06",
    "<TD ALIGN=RIGHT>77",
    "<TD ALIGN=LEFT>",
    "Zo\xEB demo",
    "<TR>",
    "</TABLE>",
});

// A top-level title and address, then two [area ...] sections, each with a title, a listing path
// relative to the working directory, and a url. Both listing paths lie under "areas", the root
// that Get passes in AREASEARCH_ROOT, so both areas are searchable. The "&" in the site title is
// why the expected pages show "&amp;".
const std::string kSiteFile =
    "# two areas\n"
    "title = Retro & Co\n"
    "address = https://files.example.org/\n"
    "\n"
    "[area utils]\n"
    "title = Utilities\n"
    "listing = areas/utils.htm\n"
    "url = /areas/utils.htm\n"
    "\n"
    "[area demos]\n"
    "title = Demos\n"
    "listing = areas/demos.htm\n"
    "url = /areas/demos.htm\n";

// Reads SITE_STYLE_FILE whole, in binary mode, so its bytes can be matched against the stylesheet
// inlined between <style> tags. If the file cannot be opened, the stream's buffer yields nothing
// and the result is an empty string.
std::string Stylesheet() {
  std::ifstream in(SITE_STYLE_FILE, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The header block of an answer, as the program writes it.
std::string Header(int status, std::string_view kind, bool noindex = false) {
  // Only 400, 404 and 500 produce a Status line. A 200 answer, or any other value, gets none, so
  // Header(200, ...) starts directly with Content-Type.
  std::string out;
  if (status == 400) out += "Status: 400 Bad Request\r\n";
  if (status == 404) out += "Status: 404 Not Found\r\n";
  if (status == 500) out += "Status: 500 Internal Server Error\r\n";
  // HTML answers carry a Content-Security-Policy that allows only the style whose hash
  // site_style.h declares, and blocks everything else.
  if (kind == "html") {
    out += "Content-Type: text/html; charset=utf-8\r\n";
    out += "Content-Security-Policy: default-src 'none'; style-src 'sha256-" +
           std::string(site::kSiteStyleHash) +
           "'; form-action 'self'; frame-ancestors 'none'; base-uri 'none'\r\n";
  } else if (kind == "json") {
    out += "Content-Type: application/json; charset=utf-8\r\n";
  } else {
    // Any kind other than "html" or "json" is taken as the OpenSearch description type.
    out += "Content-Type: application/opensearchdescription+xml\r\n";
  }
  out += "X-Content-Type-Options: nosniff\r\nReferrer-Policy: same-origin\r\n";
  // Example: Header(404, "json") gives the Status line, the JSON Content-Type, the two fixed
  // lines, "Cache-Control: no-store" and then the blank line. Only 200 gets no-cache.
  out += status == 200 ? "Cache-Control: no-cache\r\n" : "Cache-Control: no-store\r\n";
  // noindex is honoured only for HTML. Header(400, "json", true) would carry no X-Robots-Tag,
  // which is why the JSON cases pass no third argument.
  if (kind == "html" && noindex) out += "X-Robots-Tag: noindex\r\n";
  // The closing blank line is part of the expected block, so a prefix comparison also checks that
  // the header ends exactly there.
  return out + "\r\n";
}

// Fixture that gives each test a fresh directory holding the default site file and listings. It
// runs the program in that directory and keeps the last answer's validators aside.
class SiteSearch : public ::testing::Test {
 protected:
  // Each test starts from these three files. A test that needs another site or listing overwrites
  // one of them with dir_.Write before its first Get.
  void SetUp() override {
    dir_.Write("areas/utils.htm", kUtilsPage);
    dir_.Write("areas/demos.htm", kDemosPage);
    dir_.Write("site.conf", kSiteFile);
  }

  // Runs the program once and returns its result with the validator lines removed from
  // stdout_bytes. The query goes into QUERY_STRING as given, with no encoding added. TZ is fixed
  // to UTC so that any date the program formats does not depend on the host.
  ProgramResult Get(std::string query, std::map<std::string, std::string> extra = {},
                    std::string method = "GET") {
    ProgramRequest run;
    run.program = AREASEARCH_EXE;
    run.working_directory = dir_.path();
    run.environment = {{"TZ", "UTC"},
                       {"REQUEST_METHOD", method},
                       {"QUERY_STRING", std::move(query)},
                       {"AREASEARCH_SITE", "site.conf"},
                       {"AREASEARCH_ROOT", "areas"}};
    // Entries in extra replace the defaults by key, so a test can swap the site file or the root
    // without restating the rest.
    for (auto& [name, value] : extra) run.environment[name] = value;
    // The value "<unset>" removes a variable entirely, which is different from setting it empty.
    // ClassicRequestUnchanged compares exactly those two states. erase returns the following
    // element, so the loop advances only when nothing was erased.
    for (auto it = run.environment.begin(); it != run.environment.end();) {
      it = it->second == "<unset>" ? run.environment.erase(it) : std::next(it);
    }
    // Standard input is never read: a request body here would change nothing.
    run.stdin_bytes = "t=zip&a=A&f=utils.htm&b=%2F&r=areas";
    ProgramResult result = RunProgram(run);
    // Validators can vary between runs, so they are cut out here. After this, whole answers from
    // separate runs can be compared with EXPECT_EQ.
    validators_ = TakeValidators(result.stdout_bytes);
    return result;
  }

  // Takes the Last-Modified and ETag lines out of an answer's header, so that the rest can
  // be compared byte for byte; gives them as they were, in order.
  static std::string TakeValidators(std::string& answer) {
    const std::size_t end = answer.find("\r\n\r\n");
    std::string taken;
    for (const std::string_view name : {"Last-Modified: ", "ETag: "}) {
      const std::size_t at = answer.find("\r\n" + std::string(name));
      // A name that is missing, an answer with no blank line, or a match that lies in the body
      // past the blank line is left alone.
      if (at == std::string::npos || end == std::string::npos || at > end) continue;
      const std::size_t line_end = answer.find("\r\n", at + 2);
      // The substring starts after the leading CR LF and keeps the trailing one. For "A\r\nETag:
      // x\r\nB": at is 1 and line_end is 10, so this takes "ETag: x\r\n".
      taken += answer.substr(at + 2, line_end - at);
      // The erase removes the leading CR LF through the end of the value, leaving the trailing CR
      // LF to join the lines on either side. In the example above, erase(1, 9) leaves "A\r\nB".
      answer.erase(at, line_end - at);
    }
    return taken;
  }

  // The validators of the last answer: "Last-Modified: …\r\nETag: …\r\n", or empty.
  std::string validators_;

  // The program runs with this directory as its working directory, so every relative path in the
  // environment and in the site files resolves inside it.
  FixtureDir dir_;
};

// The header of each answer, with its status: one case per road.
TEST_F(SiteSearch, StatusAndHeaders) {
  // One request per case. Only the header prefix of the answer is checked, because bodies differ
  // between roads.
  struct Case {
    const char* name;
    std::string query;
    std::map<std::string, std::string> extra;
    std::string expected_header;
    std::string expected_err;
  };
  // The length cases sit one past each limit. "q=" plus 4,095 bytes is 4,097 bytes. 501 bytes of q
  // is one over 500. The letters a to q make 17 terms, one over 16. Refusals keep the format that
  // was asked for: format=json turns the 400 and 404 answers into JSON headers.
  const Case cases[] = {
      {"search page", "", {}, Header(200, "html"), ""},
      {"only blanks", "q=+%20%09+", {}, Header(200, "html"), ""},
      {"results", "q=zip", {}, Header(200, "html", true), ""},
      {"no match", "q=nothing", {}, Header(200, "html", true), ""},
      {"json", "q=zip&format=json", {}, Header(200, "json"), ""},
      {"opensearch", "format=opensearch", {}, Header(200, "opensearch"), ""},
      {"query string too long",
       "q=" + std::string(4095, 'a'),
       {},
       Header(400, "html", true),
       "site search: request refused: QUERY_STRING is longer than 4096 bytes\n"},
      {"q too long",
       "q=" + std::string(501, 'a'),
       {},
       Header(400, "html", true),
       "site search: request refused: q is longer than 500 bytes\n"},
      {"q twice",
       "q=a&q=b",
       {},
       Header(400, "html", true),
       "site search: request refused: q, in, page, format, sort or since given twice\n"},
      {"bad in",
       "q=a&in=everything",
       {},
       Header(400, "html", true),
       "site search: request refused: in is not all, desc or name\n"},
      {"page with a leading zero",
       "q=a&page=01",
       {},
       Header(400, "html", true),
       "site search: request refused: page is not 1 to 9 digits without a leading zero\n"},
      {"bad format",
       "q=a&format=xml",
       {},
       Header(400, "html", true),
       "site search: request refused: format is not html, json, opensearch or atom\n"},
      {"too many terms",
       "q=a+b+c+d+e+f+g+h+i+j+k+l+m+n+o+p+q",
       {},
       Header(400, "html", true),
       "site search: request refused: q holds more than 16 words and phrases\n"},
      {"400 in json",
       "format=json&in=x",
       {},
       Header(400, "json"),
       "site search: request refused: in is not all, desc or name\n"},
      {"unknown area",
       "q=a&area=games",
       {},
       Header(404, "html", true),
       "site search: request refused: no area games in the site file\n"},
      {"unknown area beside an empty one",
       "q=a&area=&area=nope",
       {},
       Header(404, "html", true),
       "site search: request refused: no area nope in the site file\n"},
      {"unknown area beside all",
       "q=a&area=nope&area=all",
       {},
       Header(404, "html", true),
       "site search: request refused: no area nope in the site file\n"},
      {"unknown area in json",
       "q=a&area=games&format=json",
       {},
       Header(404, "json"),
       "site search: request refused: no area games in the site file\n"},
      {"opensearch without address",
       "format=opensearch",
       {{"AREASEARCH_SITE", "plain.conf"}},
       Header(404, "html", true),
       "site search: no OpenSearch description: the site file sets no address\n"},
      {"site file missing",
       "q=a",
       {{"AREASEARCH_SITE", "missing.conf"}},
       Header(500, "html", true),
       "site search: missing.conf:0: cannot be opened: no such file or directory\n"},
      {"site file unreadable",
       "q=a",
       {{"AREASEARCH_SITE", "areas"}},
       Header(500, "html", true),
       "site search: areas:0: cannot be opened: is a directory\n"},
      {"site file wrong",
       "q=a&format=json",
       {{"AREASEARCH_SITE", "wrong.conf"}},
       Header(500, "json"),
       "site search: wrong.conf:3: unknown setting \"colour\" for the site\n"},
      {"a url that leads off the site",
       "q=a",
       {{"AREASEARCH_SITE", "evil.conf"}},
       Header(500, "html", true),
       "site search: evil.conf:5: bad value of url: it holds \"\\\", which browsers read as \"/\"; "
       "write \"/\" "
       "where it is meant\n"},
      {"a control character in a title",
       "q=a&format=opensearch",
       {{"AREASEARCH_SITE", "escape.conf"}},
       Header(500, "html", true),
       "site search: escape.conf:1: bad value of title: it holds U+0001, a control character or "
       "noncharacter, "
       "which no value may hold\n"},
      {"no root under a server",
       "q=a",
       {{"AREASEARCH_ROOT", "<unset>"}, {"GATEWAY_INTERFACE", "CGI/1.1"}},
       Header(500, "html", true),
       "site search: no allowed root; set AREASEARCH_ROOT to the directory that holds the file "
       "areas\n"},
  };
  dir_.Write("plain.conf",
             "title = Plain\n[area utils]\ntitle = U\nlisting = areas/utils.htm\n"
             "url = /u.htm\n");
  dir_.Write("wrong.conf", "title = Wrong\n\ncolour = blue\n[area utils]\n");
  dir_.Write("evil.conf",
             "title = Evil\n[area utils]\ntitle = U\nlisting = areas/utils.htm\n"
             "url = /\\evil.example/\n");
  dir_.Write("escape.conf",
             "title = Escape\x01\naddress = https://h\n[area utils]\ntitle = U\n"
             "listing = areas/utils.htm\nurl = /u.htm\n");
  // Each case runs twice. GET checks the header prefix and the exact standard error. HEAD must
  // return precisely the expected header block and nothing after it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramResult result = Get(c.query, c.extra);
    // The exit code stays 0 for 400, 404 and 500 answers: these failures are reported through the
    // HTTP status, not the process status.
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.stdout_bytes.substr(0, c.expected_header.size()), c.expected_header);
    EXPECT_EQ(result.stderr_bytes, c.expected_err);
    // HEAD gets the same status and headers, and no body.
    const ProgramResult head = Get(c.query, c.extra, "HEAD");
    EXPECT_EQ(head.exit_code, 0);
    EXPECT_EQ(head.stdout_bytes, c.expected_header);
  }
}

TEST_F(SiteSearch, JsonAnswers) {
  struct Case {
    const char* name;
    std::string query;
    std::string expected;
  };
  // The utils urls are built on the page's BASE HREF, /files/utils/. The demos page has none, so
  // its url resolves against the area's url, /areas/demos.htm, and gives /areas/zoe.zip.
  // Description lines collapse their runs of blanks ("  don't   forget" becomes "don't forget"),
  // and markup and entities are turned into plain text.
  const Case cases[] = {
      {"a word with an accent, folded, found as the page writes it", "q=koln&format=json",
       "{\"query\": \"koln\", \"terms\": [\"koln\"], \"in\": \"all\", \"sort\": null, \"since\": "
       "null, \"areas\": [\"utils\", \"demos\"], \"total\": 1, \"page\": 1, \"per_page\": 100, "
       "\"results\": [{\"area\": \"utils\", \"area_title\": \"Utilities\", \"name\": "
       "\"K\xC3\xB6ln.zip\", \"url\": \"/files/utils/K%C3%B6ln.zip\", \"date\": \"1997-03-01\", "
       "\"day\": \"1997-03-01\", \"size\": \"1234\", \"description\": [\"Maps of K\xC3\xB6ln for "
       "C++ & friends\", \"don't forget\"]}], \"skipped\": []}\r\n"},
      {"C++, don't and a phrase over two lines",
       "q=c%2B%2B+DON%27T+%22friends+don%27t%22&format=json&area=utils",
       "{\"query\": \"c++ DON'T \\\"friends don't\\\"\", \"terms\": [\"c++\", \"DON'T\", \"friends "
       "don't\"], \"in\": \"all\", \"sort\": null, \"since\": null, \"areas\": [\"utils\"], "
       "\"total\": 1, \"page\": 1, \"per_page\": 100, \"results\": [{\"area\": \"utils\", "
       "\"area_title\": \"Utilities\", \"name\": \"K\xC3\xB6ln.zip\", \"url\": "
       "\"/files/utils/K%C3%B6ln.zip\", \"date\": \"1997-03-01\", \"day\": \"1997-03-01\", "
       "\"size\": \"1234\", \"description\": [\"Maps of K\xC3\xB6ln for C++ & friends\", \"don't "
       "forget\"]}], \"skipped\": []}\r\n"},
      {"a windows-1252 query and a windows-1252 page", "q=ZO%CB&format=json",
       "{\"query\": \"ZO\xC3\x8B\", \"terms\": [\"ZO\xC3\x8B\"], \"in\": \"all\", \"sort\": null, "
       "\"since\": null, \"areas\": [\"utils\", \"demos\"], \"total\": 1, \"page\": 1, "
       "\"per_page\": 100, \"results\": [{\"area\": \"demos\", \"area_title\": \"Demos\", "
       "\"name\": \"zoe.zip\", \"url\": \"/areas/zoe.zip\", \"date\": \"1998-05-06\", \"day\": "
       "\"1998-05-06\", \"size\": \"77\", \"description\": [\"Zo\xC3\xAB demo\"]}], \"skipped\": "
       "[]}\r\n"},
      {"names only", "q=zip&in=name&format=json",
       "{\"query\": \"zip\", \"terms\": [\"zip\"], \"in\": \"name\", \"sort\": null, \"since\": "
       "null, \"areas\": [\"utils\", \"demos\"], \"total\": 3, \"page\": 1, \"per_page\": 100, "
       "\"results\": [{\"area\": \"utils\", \"area_title\": \"Utilities\", \"name\": "
       "\"K\xC3\xB6ln.zip\", \"url\": \"/files/utils/K%C3%B6ln.zip\", \"date\": \"1997-03-01\", "
       "\"day\": \"1997-03-01\", \"size\": \"1234\", \"description\": [\"Maps of K\xC3\xB6ln for "
       "C++ & friends\", \"don't forget\"]}, {\"area\": \"utils\", \"area_title\": \"Utilities\", "
       "\"name\": \"zip.exe\", \"url\": \"/files/utils/zip.exe\", \"date\": \"1996-01-02\", "
       "\"day\": \"1996-01-02\", \"size\": \"99\", \"description\": [\"rip & tear\"]}, {\"area\": "
       "\"demos\", \"area_title\": \"Demos\", \"name\": \"zoe.zip\", \"url\": \"/areas/zoe.zip\", "
       "\"date\": \"1998-05-06\", \"day\": \"1998-05-06\", \"size\": \"77\", \"description\": "
       "[\"Zo\xC3\xAB demo\"]}], \"skipped\": []}\r\n"},
      {"past the last page", "q=zip&page=2&format=json",
       "{\"query\": \"zip\", \"terms\": [\"zip\"], \"in\": \"all\", \"sort\": null, \"since\": "
       "null, \"areas\": [\"utils\", \"demos\"], \"total\": 3, \"page\": 2, \"per_page\": 100, "
       "\"results\": [], \"skipped\": []}\r\n"},
      {"no terms: an empty result", "q=%22+%22&format=json",
       "{\"query\": \"\\\" \\\"\", \"terms\": [], \"in\": \"all\", \"sort\": null, \"since\": "
       "null, \"areas\": [\"utils\", \"demos\"], \"total\": 0, \"page\": 1, \"per_page\": 100, "
       "\"results\": [], \"skipped\": []}\r\n"},
      {"an error", "q=a&area=nope&format=json", "{\"error\": \"No such area.\"}\r\n"},
  };
  // Only the body after the first blank line is compared here. The JSON header is covered by
  // StatusAndHeaders.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramResult result = Get(c.query);
    EXPECT_EQ(result.exit_code, 0);
    const std::size_t body = result.stdout_bytes.find("\r\n\r\n");
    ASSERT_NE(body, std::string::npos);
    EXPECT_EQ(result.stdout_bytes.substr(body + 4), c.expected);
  }
}

TEST_F(SiteSearch, OpenSearchDescription) {
  // A SCRIPT_NAME containing a space tests how the template is built. The space is
  // percent-encoded, and the site address's trailing slash is not doubled with the script's
  // leading one.
  const ProgramResult result = Get("format=opensearch", {{"SCRIPT_NAME", "/cgi-bin/area search"}});
  // The "&" in the site title and the "&" between the query parameters are both written as "&amp;"
  // in the XML.
  EXPECT_EQ(result.stdout_bytes,
            Header(200, "opensearch") +
                Lines({"<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                       "<OpenSearchDescription xmlns=\"http://a9.com/-/spec/opensearch/1.1/\">",
                       "<ShortName>Retro &amp; Co</ShortName>",
                       "<Description>Retro &amp; Co</Description>",
                       "<InputEncoding>UTF-8</InputEncoding>",
                       "<Url type=\"text/html\" template=\"https://files.example.org/cgi-bin/"
                       "area%20search?q={searchTerms}\"/>",
                       "<Url type=\"application/json\" template=\"https://files.example.org/"
                       "cgi-bin/area%20search?q={searchTerms}&amp;format=json\"/>",
                       "</OpenSearchDescription>"}));
  EXPECT_EQ(result.exit_code, 0);
}

// A results page of one area, byte for byte.
TEST_F(SiteSearch, ResultsPage) {
  // Only zip.exe's description, "rip & tear", holds "tear". The page therefore lists one file in
  // one area.
  const ProgramResult result = Get("q=tear&area=utils");
  // The form repeats the request: q is the value of the search box, utils is the selected area,
  // and "in" shows its default, all.
  const std::string form_head = Lines({
      "<form method=\"get\" action=\"?\" accept-charset=\"UTF-8\" role=\"search\">",
      "<div class=\"fields\">",
      "<span class=\"field field-q\">",
      "<label for=\"q\">Search for</label>",
      "<input type=\"search\" id=\"q\" name=\"q\" value=\"tear\" aria-describedby=\"help\">",
      "</span>",
      "<span class=\"field\">",
      "<label for=\"area\">in</label>",
      "<select id=\"area\" name=\"area\">",
      "<option value=\"all\">All areas</option>",
      "<option value=\"utils\" selected>Utilities</option>",
      "<option value=\"demos\">Demos</option>",
      "</select>",
      "</span>",
      "<span class=\"field\">",
      "<label for=\"in\">looking at</label>",
      "<select id=\"in\" name=\"in\">",
      "<option value=\"all\" selected>names and descriptions</option>",
      "<option value=\"desc\">descriptions</option>",
      "<option value=\"name\">names</option>",
      "</select>",
      "</span>",
      "<button type=\"submit\">Search</button>",
      "</div>",
      "<p id=\"help\" class=\"help\">All words must appear; put a phrase in double quotes. "
      "Letter case and accents are ignored.</p>",
      "</form>",
  });
  // Results pages are sent with noindex. The title is the query, a separator and the site title.
  // The feed link carries the query and the area. The stylesheet is inlined whole between the
  // <style> tags.
  const std::string expected =
      Header(200, "html", true) +
      Lines({"<!DOCTYPE html>", "<html lang=\"en\">", "<head>", "<meta charset=\"utf-8\">",
             "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">",
             "<title>tear \xE2\x80\x93 Retro &amp; Co</title>",
             "<link rel=\"search\" type=\"application/opensearchdescription+xml\" "
             "title=\"Retro &amp; Co\" href=\"?format=opensearch\">",
             "<link rel=\"alternate\" type=\"application/atom+xml\" title=\"Retro &amp; Co "
             "feed\" href=\"?q=tear&amp;area=utils&amp;format=atom\">"}) +
      "<style>" + Stylesheet() + "</style>\r\n" +
      Lines({"</head>", "<body>", "<header>",
             "<p class=\"site\"><a href=\"?\">Retro &amp; Co</a></p>", "</header>", "<main>",
             "<h1>Search Retro &amp; Co</h1>"}) +
      form_head +
      Lines({"<p class=\"count\">1 file found for &#8220;tear&#8221; in 1 area.</p>",
             "<section aria-labelledby=\"area-utils\">",
             "<h2 id=\"area-utils\"><a href=\"/areas/utils.htm\">Utilities</a></h2>", "<table>",
             "<caption>1 file in Utilities for &#8220;tear&#8221;</caption>",
             "<thead><tr><th scope=\"col\">Name</th><th scope=\"col\">Date</th><th "
             "scope=\"col\">Size</th><th scope=\"col\">Description</th></tr></thead>",
             "<tbody>",
             "<tr><td class=\"name\"><a href=\"/files/utils/zip.exe\">zip.exe</a></td><td "
             "class=\"date\">1996-01-02</td><td class=\"size\">99</td><td class=\"desc\">rip &amp; "
             "<mark>tear</mark></td></tr>",
             "</tbody>", "</table>", "</section>", "</main>", "</body>", "</html>"});
  // The whole answer is compared, header and body, with only the validators taken out.
  EXPECT_EQ(result.stdout_bytes, expected);
  EXPECT_EQ(result.stderr_bytes, "");
  EXPECT_EQ(result.exit_code, 0);
}

// Marks: on whole characters as shown, a phrase cut at the line end, inside
// the name's link.
TEST_F(SiteSearch, Marks) {
  // The accented word is typed in mixed case. The marks must wrap the page's own spelling, and
  // they must wrap whole characters.
  const ProgramResult result = Get("q=%22friends+don%27t%22+K%C3%B6LN");
  EXPECT_NE(result.stdout_bytes.find(
                "<a href=\"/files/utils/K%C3%B6ln.zip\"><mark>K\xC3\xB6ln</mark>.zip</a>"),
            std::string::npos);
  // The phrase "friends don't" runs across two description lines. Each part is marked on its own
  // side of the <br>, and the apostrophe is written as &#39;.
  EXPECT_NE(result.stdout_bytes.find("<td class=\"desc\">Maps of <mark>K\xC3\xB6ln</mark> for C++ "
                                     "&amp; <mark>friends</mark><br><mark>don&#39;t</mark> "
                                     "forget</td>"),
            std::string::npos);
}

// A name's bidi controls are shown as their code points, not obeyed: a
// right-to-left override cannot make "invoice\u202Egpj.exe" read
// "invoiceexe.jpg". JSON gives the name as it is.
TEST_F(SiteSearch, BidiControlsInNamesAreShown) {
  // The link text of each row is "x", yet the expected output shows names taken from the
  // percent-decoded HREF. Those names carry the control characters.
  dir_.Write(
      "areas/demos.htm",
      Lines({"<TABLE>", "<TR>", "<TD ALIGN=LEFT>", "<A HREF=\"invoice%E2%80%AEgpj.exe\" >x</A>",
             "<TD ALIGN=CENTER>1998-05-06", "<TD ALIGN=RIGHT>77", "<TD ALIGN=LEFT>",
             "an invoice \xE2\x80\x8Fhere", "<TR>", "<TD ALIGN=LEFT>",
             "<A HREF=\"a%D8%9Cb%E2%81%A6c%E2%81%A9.zip\" >y</A>", "<TD ALIGN=CENTER>1998-05-06",
             "<TD ALIGN=RIGHT>77", "<TD ALIGN=LEFT>", "an invoice too", "<TR>", "</TABLE>"}));
  const ProgramResult result = Get("q=invoice&area=demos");
  // The href keeps the percent-encoded form. The shown name replaces the control with "<U+202E>",
  // written as escaped text, so it is visible and has no effect on direction.
  EXPECT_NE(result.stdout_bytes.find(
                "<td class=\"name\"><a href=\"/areas/invoice%E2%80%AEgpj.exe\"><mark>invoice</mark>"
                "&lt;U+202E&gt;gpj.exe</a></td>"),
            std::string::npos)
      << result.stdout_bytes;
  // Each of the three controls in this name is replaced in the same way, in place.
  EXPECT_NE(result.stdout_bytes.find("<a href=\"/areas/a%D8%9Cb%E2%81%A6c%E2%81%A9.zip\">a&lt;U+"
                                     "061C&gt;b&lt;U+2066&gt;c&lt;U+2069&gt;.zip</a>"),
            std::string::npos);
  // Descriptions are shown as they are.
  EXPECT_NE(result.stdout_bytes.find("an <mark>invoice</mark> \xE2\x80\x8Fhere</td>"),
            std::string::npos);
  // JSON gives the raw bytes of the name, controls included.
  const ProgramResult json = Get("q=invoice&area=demos&format=json");
  EXPECT_NE(json.stdout_bytes.find("\"name\": \"invoice\xE2\x80\xAEgpj.exe\""), std::string::npos);
}

TEST_F(SiteSearch, NoFileFound) {
  // The query "<nothing>" is percent-encoded. Both the count line and the title must show it
  // escaped as &lt; and &gt;.
  const ProgramResult result = Get("q=%3Cnothing%3E");
  EXPECT_NE(result.stdout_bytes.find("<h2>No file found</h2>\r\n<p class=\"count\">No file found "
                                     "for &#8220;&lt;nothing&gt;&#8221;.</p>\r\n<p>Try fewer "
                                     "words, another area, or check the spelling.</p>\r\n"),
            std::string::npos);
  EXPECT_NE(result.stdout_bytes.find("<title>&lt;nothing&gt; \xE2\x80\x93 Retro &amp; Co</title>"),
            std::string::npos);
}

#ifndef _WIN32
// A root that does not resolve (here a symlink loop) lets no listing be read.
TEST_F(SiteSearch, RootThatDoesNotResolve) {
  // The link is relative and named "loop" with the target "loop", so resolving it never ends. Any
  // root beneath it, such as loop/areas, cannot be resolved.
  std::filesystem::create_symlink("loop", dir_.PathOf("loop"));
  const ProgramResult result = Get("q=a", {{"AREASEARCH_ROOT", "loop/areas"}});
  // The failure is a 500 with the noindex HTML header, yet the exit code is still 0.
  EXPECT_EQ(result.stdout_bytes.substr(0, Header(500, "html", true).size()),
            Header(500, "html", true));
  EXPECT_EQ(result.stderr_bytes, "site search: the allowed root loop/areas does not resolve\n");
  EXPECT_EQ(result.exit_code, 0);
}
#endif

// A site file the program may not read says so in words.
TEST_F(SiteSearch, SiteFileClosedToTheProgram) {
  dir_.Write("closed.conf", kSiteFile);
  // perms::none removes all access. The probe below checks whether that actually locks out the
  // account running the test.
  std::filesystem::permissions(dir_.PathOf("closed.conf"), std::filesystem::perms::none);
  std::ifstream probe(dir_.PathOf("closed.conf"));
  // If this account can still open the file, so could the program, and the expected "permission
  // denied" could not occur.
  if (probe.is_open()) GTEST_SKIP() << "this account reads every file";
  const ProgramResult result = Get("q=a", {{"AREASEARCH_SITE", "closed.conf"}});
  EXPECT_EQ(result.stdout_bytes.substr(0, Header(500, "html", true).size()),
            Header(500, "html", true));
  EXPECT_EQ(result.stderr_bytes,
            "site search: closed.conf:0: cannot be opened: permission denied\n");
}

// An old ID kept as an alias names its area: old bookmarks find the same rows, shown under
// the area's ID.
TEST_F(SiteSearch, AliasesNameTheirArea) {
  // The area's ID is now "tools". "utils" and "old-utils" are listed as aliases, separated by two
  // spaces.
  dir_.Write("renamed.conf",
             "title = T\n[area tools]\ntitle = Utilities\nlisting = areas/utils.htm\n"
             "url = /areas/utils.htm\naliases = utils  old-utils\n[area demos]\ntitle = Demos\n"
             "listing = areas/demos.htm\nurl = /areas/demos.htm\n");
  const ProgramResult by_id =
      Get("q=zip&area=tools&format=json", {{"AREASEARCH_SITE", "renamed.conf"}});
  // Both utils rows match "zip", so the total is 2. The areas list shows the ID "tools", not the
  // alias that was asked for.
  ASSERT_NE(by_id.stdout_bytes.find("\"areas\": [\"tools\"], \"total\": 2,"), std::string::npos)
      << by_id.stdout_bytes;
  for (const char* query : {"q=zip&area=utils&format=json", "q=zip&area=old-utils&format=json"}) {
    SCOPED_TRACE(query);
    const ProgramResult by_alias = Get(query, {{"AREASEARCH_SITE", "renamed.conf"}});
    // An alias gives exactly the bytes the ID gives, including the "areas" field.
    EXPECT_EQ(by_alias.stdout_bytes, by_id.stdout_bytes);
    EXPECT_EQ(by_alias.stderr_bytes, "");
  }
  // The page keeps the area chosen in its form.
  const ProgramResult page = Get("q=zip&area=utils", {{"AREASEARCH_SITE", "renamed.conf"}});
  // Asked for by its alias, the area is still selected in the form under its ID.
  EXPECT_NE(page.stdout_bytes.find("<option value=\"tools\" selected>"), std::string::npos)
      << page.stdout_bytes;
}

// Memory running out while an area is read: 500 with site search's headers
// and the page that says search is not available, never the bare failure
// report; the operator's line is the failure report's, and the exit code 1.
TEST_F(SiteSearch, MemoryRunningOutAnswers500) {
#ifdef AREASEARCH_SANITIZED
  GTEST_SKIP() << "an address-space limit does not work under AddressSanitizer";
#endif
  if (!CanLimitMemory()) GTEST_SKIP() << "this runner cannot limit the program's memory";
  // A row is kept in bounded room whatever its lines hold, so what fills memory is the
  // deepest sorted page: 10,000 rows of the largest shown size, kept until the last area is
  // read. 1,000 areas share one listing of 10 such rows.
  std::string listing = Lines({"<HTML>", "<TABLE>", "<TR>"});
  for (int i = 0; i < 10; ++i) {
    // Each row has a name of about 1,006 bytes and a description of 4,000 bytes followed by "
    // zip". The row therefore matches the query, and both parts are as large as the bounded room
    // keeps.
    const std::string name = std::string(1000, 'n') + std::to_string(i) + ".zip";
    listing +=
        Lines({"<TD ALIGN=LEFT>", "<A HREF=\"" + name + "\">x</A>", "<TD ALIGN=CENTER>1998-05-06",
               "<TD ALIGN=RIGHT>77", "<TD ALIGN=LEFT>", std::string(4000, 'd') + " zip", "<TR>"});
  }
  dir_.Write("areas/demos.htm", listing);
  std::string site = "title = Many\n";
  // 1,000 areas all point to the same listing, which adds up to 10,000 matching rows.
  for (int i = 0; i < 1000; ++i) {
    site +=
        "[area a" + std::to_string(i) + "]\ntitle = A\nlisting = areas/demos.htm\nurl = /a.htm\n";
  }
  dir_.Write("site.conf", site);
  // Each run asks for sort=name and page=100. At 100 per page, that is rows 9,901 to 10,000, so
  // every sorted row must be kept until the last area is read. No TZ is set, unlike in Get.
  const auto run = [&](std::string query, std::string method) {
    ProgramRequest request;
    request.program = AREASEARCH_EXE;
    request.working_directory = dir_.path();
    request.environment = {{"REQUEST_METHOD", method},
                           {"QUERY_STRING", query + "&sort=name&page=100"},
                           {"AREASEARCH_SITE", "site.conf"},
                           {"AREASEARCH_ROOT", "areas"}};
    // The program's memory is limited to 48 MiB (48 << 20 bytes), with 60 seconds to finish.
    request.memory_limit = 48ull << 20;
    request.timeout_seconds = 60;
    return RunProgram(request);
  };
  // The page is the one a root that does not resolve gets.
  const std::string page = Get("q=zip", {{"AREASEARCH_ROOT", "nonexistent"}}).stdout_bytes;
  EXPECT_EQ(page.substr(0, Header(500, "html", true).size()), Header(500, "html", true));
  const ProgramResult result = run("q=zip", "GET");
  EXPECT_EQ(result.stdout_bytes, page);
  EXPECT_EQ(result.stderr_bytes, "failure report EOutOfMemory at 00405010: Out of memory\n");
  EXPECT_EQ(result.exit_code, 1);
  // A signal of 0 means the program ended through its own exit, with code 1, and was not killed.
  EXPECT_EQ(result.signal, 0);

  const ProgramResult json = run("q=zip&format=json", "GET");
  EXPECT_EQ(json.stdout_bytes,
            Header(500, "json") + "{\"error\": \"Search is not available.\"}\r\n");
  EXPECT_EQ(json.exit_code, 1);
  // HEAD under the same limit gets only the 500 header block, and also exits with 1.
  const ProgramResult head = run("q=zip", "HEAD");
  EXPECT_EQ(head.stdout_bytes, Header(500, "html", true));
  EXPECT_EQ(head.exit_code, 1);
}

// An area whose listing is missing or lies outside the allowed root is
// passed over: the page and standard error say so, the others are searched.
TEST_F(SiteSearch, AreasPassedOver) {
  // outside.htm sits at the top of the fixture directory, outside the "areas" root that Get
  // passes.
  dir_.Write("outside.htm", kDemosPage);
  // Three areas: utils can be read, gone names a listing that does not exist, and out names a
  // listing outside the root. The title of gone is not plain ASCII, and the page must show it
  // unchanged.
  dir_.Write("site.conf",
             "title = T\n"
             "[area utils]\ntitle = Utilities\nlisting = areas/utils.htm\nurl = /u.htm\n"
             "[area gone]\ntitle = Gone \xC3\xA9\nlisting = areas/gone.htm\nurl = /g.htm\n"
             "[area out]\ntitle = Outside\nlisting = outside.htm\nurl = /o.htm\n");
  const ProgramResult result = Get("q=zip");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.stdout_bytes.substr(0, Header(200, "html", true).size()),
            Header(200, "html", true));
  EXPECT_NE(result.stdout_bytes.find("<h2 id=\"skipped\">Not searched</h2>\r\n<ul>\r\n<li>Gone "
                                     "\xC3\xA9 could not be searched.</li>\r\n<li>Outside could "
                                     "not be searched.</li>\r\n</ul>"),
            std::string::npos);
  // Both matches come from utils, the one area that was searched.
  EXPECT_NE(result.stdout_bytes.find("2 files found"), std::string::npos);
  // The program reports resolved absolute paths. The platform's prefix is put in front of the
  // fixture paths so that the expected line matches on each platform.
  const std::string resolved(areasearch::testing::kPlatform.resolved_path_prefix);
  const std::string root = resolved + dir_.PathOf("areas");
  EXPECT_EQ(result.stderr_bytes,
            "site search: area gone: listing areas/gone.htm is missing; passed over\n"
            "site search: area out: listing outside.htm refused: " +
                resolved + dir_.PathOf("outside.htm") + " lies outside the allowed root " + root +
                "; passed over\n");

  // The areas are listed in site-file order, utils then gone, not in the order the query names
  // them.
  const ProgramResult json = Get("q=zip&format=json&area=gone&area=utils");
  EXPECT_NE(json.stdout_bytes.find("\"areas\": [\"utils\", \"gone\"], \"total\": 2"),
            std::string::npos);
  EXPECT_NE(json.stdout_bytes.find("\"skipped\": [\"gone\"]}"), std::string::npos);

  // Every chosen area passed over: 500 with that page.
  const ProgramResult all = Get("q=zip&area=gone&area=out");
  EXPECT_EQ(all.stdout_bytes.substr(0, Header(500, "html", true).size()),
            Header(500, "html", true));
  EXPECT_NE(all.stdout_bytes.find("<li>Outside could not be searched.</li>"), std::string::npos);
  EXPECT_EQ(all.exit_code, 0);
}

// At most ten lines for areas passed over, then one with the count.
TEST_F(SiteSearch, PassedOverLinesAreBounded) {
  std::string site = "title = T\n[area utils]\ntitle = U\nlisting = areas/utils.htm\nurl = /u\n";
  // Twelve areas share one missing listing, so each of them is passed over.
  for (int i = 0; i < 12; ++i) {
    site += "[area g" + std::to_string(i) + "]\ntitle = G\nlisting = areas/g.htm\nurl = /g\n";
  }
  dir_.Write("site.conf", site);
  const ProgramResult result = Get("q=zip");
  std::string expected;
  // The first ten areas get a line each. The remaining two are summed up in one line: "2 more
  // areas passed over".
  for (int i = 0; i < 10; ++i) {
    expected += "site search: area g" + std::to_string(i) +
                ": listing areas/g.htm is missing; passed over\n";
  }
  expected += "site search: 2 more areas passed over\n";
  EXPECT_EQ(result.stderr_bytes, expected);
}

// max_bytes bounds what one request reads: the areas past it are passed over.
TEST_F(SiteSearch, MaxBytes) {
  // max_bytes is ten bytes more than the utils page. utils is read whole, and adding the demos
  // page would go past the limit, so demos is passed over.
  dir_.Write("site.conf", "title = T\nmax_bytes = " + std::to_string(kUtilsPage.size() + 10) +
                              "\n[area utils]\ntitle = U\nlisting = areas/utils.htm\nurl = /u\n"
                              "[area demos]\ntitle = D\nlisting = areas/demos.htm\nurl = /d\n");
  const ProgramResult result = Get("q=zip&format=json");
  EXPECT_NE(result.stdout_bytes.find("\"total\": 2,"), std::string::npos);
  EXPECT_NE(result.stdout_bytes.find("\"skipped\": [\"demos\"]}"), std::string::npos);
  EXPECT_EQ(result.stderr_bytes,
            "site search: area demos: not searched: the listings read reached max_bytes; passed "
            "over\n");
}

// Listings that end exactly at max_bytes are read whole: only a byte past it
// is over. Twenty areas of one page, max_bytes ten pages: ten are searched.
TEST_F(SiteSearch, MaxBytesReachedExactly) {
  // Twenty areas each read the demos page, and max_bytes is exactly ten of those pages. After d9
  // the bytes read equal max_bytes, and d10 would be one page past it.
  std::string site = "title = T\nmax_bytes = " + std::to_string(10 * kDemosPage.size()) + "\n";
  for (int i = 0; i < 20; ++i) {
    site += "[area d" + std::to_string(i) + "]\ntitle = D\nlisting = areas/demos.htm\nurl = /d\n";
  }
  dir_.Write("site.conf", site);
  const ProgramResult result = Get("q=zoe&format=json");
  // Each copy of the page holds one zoe.zip row, so the ten areas that are read give a total of
  // 10.
  EXPECT_NE(result.stdout_bytes.find("\"total\": 10,"), std::string::npos);
  EXPECT_NE(result.stdout_bytes.find("\"skipped\": [\"d10\", \"d11\", \"d12\", \"d13\", \"d14\", "
                                     "\"d15\", \"d16\", \"d17\", \"d18\", \"d19\"]}"),
            std::string::npos)
      << result.stdout_bytes;
}

// Pages a listing's author could write to make every search of the site slow or its answers
// huge: a head line of "<base x" repeated, rows whose lines hold "<a" repeated, marks
// after marks, and U+FDFA (which folds to 18 characters); each row's description of
// 'a"' repeated, so that "a" marks half of it. The answer shows each row cut short with
// "…", and a page of 100 such rows stays within 100 * 8 KB and 64 KB more.
TEST_F(SiteSearch, HostileRowsAreShownCutShort) {
  std::string base_line;
  // 200,000 copies of "<base x" make one head line of 1.4 MB.
  for (int i = 0; i < 200000; ++i) base_line += "<base x";
  std::string tags;
  // 200,000 copies of "<a" make one description line of 400,000 bytes.
  for (int i = 0; i < 200000; ++i) tags += "<a";
  std::string marks = "\xD0\xB6";
  for (int i = 0; i < 2000; ++i) marks += "\xCC\x81";
  for (int i = 0; i < 2000; ++i) marks += "\xCC\x96";
  std::string expanding;
  for (int i = 0; i < 50000; ++i) expanding += "\xEF\xB7\xBA";
  std::string quotes;
  // 3,000 copies of 'a"' make 6,000 bytes per row. With the mark and &quot; around each part, the
  // row's description grows several times over in HTML.
  for (int i = 0; i < 3000; ++i) quotes += "a\"";
  std::string page = Lines({"<HTML>", "<HEAD>"}) + base_line + "\r\n" + Lines({"<TABLE>"});
  // All 120 rows match, because each name, a0.zip to a119.zip, holds "a". Only the first three
  // rows also carry the tag, mark and expanding lines.
  for (int row = 0; row < 120; ++row) {
    page += Lines({"<TR>", "<TD ALIGN=LEFT>", "<A HREF=\"a" + std::to_string(row) + ".zip\" >x</A>",
                   "<TD ALIGN=CENTER>1997-03-01", "<TD ALIGN=RIGHT>1", "<TD ALIGN=LEFT>"});
    page += quotes + "\r\n";
    if (row < 3) page += tags + "\r\n" + marks + "\r\n" + expanding + "\r\n";
  }
  page += Lines({"<TR>", "</TABLE>"});
  dir_.Write("areas/hostile.htm", page);
  dir_.Write("site.conf",
             "title = T\n[area hostile]\ntitle = H\nlisting = areas/hostile.htm\nurl = /h/\n");
  // The uppercase "A" matches the lowercase "a" in each name and description, because letter case
  // is ignored.
  const ProgramResult result = Get("q=A");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.stderr_bytes, "");
  EXPECT_NE(result.stdout_bytes.find("<p class=\"count\">120 files found for &#8220;A&#8221; in "
                                     "1 area.</p>"),
            std::string::npos);
  const std::string row_start =
      "<tr><td class=\"name\"><a href=\"/h/a0.zip\"><mark>a</mark>0.zip</a></td><td "
      "class=\"date\">1997-03-01"
      "</td><td class=\"size\">1</td><td class=\"desc\"><mark>a</mark>&quot;<mark>a</mark>";
  // row_start is the start of the first row as it is shown. The row is measured from there to the
  // first "</td></tr>" after it.
  const std::size_t row = result.stdout_bytes.find(row_start);
  ASSERT_NE(row, std::string::npos);
  const std::size_t row_end = result.stdout_bytes.find("</td></tr>", row);
  // The last three bytes before the row's end are the "…" that marks the cut.
  EXPECT_EQ(result.stdout_bytes.substr(row_end - 3, 3), "\xE2\x80\xA6");
  EXPECT_LE(row_end - row, std::size_t{8192});
  // 120 matches at 100 per page means this first page shows 100 rows. The whole answer is held
  // within 100 rows of 8 KB each, plus 64 KB.
  EXPECT_LE(result.stdout_bytes.size(), std::size_t{100 * 8192 + 65536});
  // With 120 results, a next link to page 2 must follow, carrying the query.
  EXPECT_NE(result.stdout_bytes.find("<a rel=\"next\" href=\"?q=A&amp;page=2\">"),
            std::string::npos);
}

// The classic request is answered byte for byte the same with site search on:
// a POST, and a GET while AREASEARCH_SITE is unset or empty.
TEST_F(SiteSearch, ClassicRequestUnchanged) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> with;
    std::map<std::string, std::string> without;
  };
  // Each pair runs once with site search possible and once without it. The POST runs show that the
  // site file is not consulted for POST, not even a missing one. The GET runs show that an empty
  // AREASEARCH_SITE counts as unset.
  const Case cases[] = {
      {"POST", {{"REQUEST_METHOD", "POST"}}, {{"REQUEST_METHOD", "POST"}, {"AREASEARCH_SITE", ""}}},
      {"POST with a broken site file",
       {{"REQUEST_METHOD", "POST"}, {"AREASEARCH_SITE", "missing.conf"}},
       {{"REQUEST_METHOD", "POST"}, {"AREASEARCH_SITE", "<unset>"}}},
      {"no method",
       {{"REQUEST_METHOD", "<unset>"}},
       {{"REQUEST_METHOD", "<unset>"}, {"AREASEARCH_SITE", "<unset>"}}},
      {"GET without a site file", {{"AREASEARCH_SITE", ""}}, {{"AREASEARCH_SITE", "<unset>"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramResult with = Get("q=zip", c.with);
    const ProgramResult without = Get("q=zip", c.without);
    EXPECT_EQ(with.stdout_bytes, without.stdout_bytes);
    EXPECT_EQ(with.stderr_bytes, without.stderr_bytes);
    EXPECT_EQ(with.exit_code, without.exit_code);
    // The classic answer starts with "Content-type: text/html" and CR LF, 25 bytes, with a
    // lowercase "t". This is how it differs from the site search headers.
    EXPECT_EQ(with.stdout_bytes.substr(0, 25), "Content-type: text/html\r\n");
  }
}

// A GET or HEAD while site search is off gets the classic search-error page,
// the very bytes a POST without its fields gets; the operator's line says
// what came and what is off.
TEST_F(SiteSearch, GetWhileSiteSearchIsOff) {
  // The environment holds only the method and the query. No site file is named and no root is set,
  // so site search is off.
  const auto run = [&](const std::string& method) {
    ProgramRequest request;
    request.program = AREASEARCH_EXE;
    request.working_directory = dir_.path();
    request.environment = {{"REQUEST_METHOD", method}, {"QUERY_STRING", "q=zip"}};
    return RunProgram(request);
  };
  const ProgramResult post = run("POST");
  // A POST that carries no fields gets the classic error page, and its operator line says so.
  EXPECT_EQ(post.stderr_bytes, "request has no five fields\n");
  EXPECT_EQ(post.stdout_bytes.substr(0, 25), "Content-type: text/html\r\n");
  for (const std::string method : {"GET", "HEAD"}) {
    SCOPED_TRACE(method);
    const ProgramResult result = run(method);
    // GET and HEAD get the very bytes of that POST page. HEAD here receives the full body, unlike
    // the site search answers.
    EXPECT_EQ(result.stdout_bytes, post.stdout_bytes);
    EXPECT_EQ(result.exit_code, post.exit_code);
    EXPECT_EQ(result.stderr_bytes, "request has no five fields: it came by " + method +
                                       ", and site search is not switched on (AREASEARCH_SITE "
                                       "names no site file)\n");
  }
}

// Control bytes and bytes above 126 in the operator's lines are written as \xNN.
TEST_F(SiteSearch, OperatorLinesEscaped) {
  // The area value is percent-decoded to bytes. In the operator's line each byte above 126, and
  // each control byte, is written as a lowercase \xNN.
  const ProgramResult result = Get("q=a&area=g%C3%A9%0A");
  EXPECT_EQ(result.stderr_bytes,
            "site search: request refused: no area g\\xc3\\xa9\\x0a in the site file\n");
  dir_.Write("bad.conf", "title = T\n\n[area x]\ntitle = \xFF\n");
  const ProgramResult bad = Get("q=a", {{"AREASEARCH_SITE", "bad.conf"}});
  EXPECT_EQ(bad.stderr_bytes, "site search: bad.conf:4: the line is not UTF-8\n");
}

// A row is read in bounded room (catalogue/listing_reader_bounds.h): a line gives its first
// 64 KB and a description its first 1,024 lines, while the rows are those of the whole
// lines; a term only past them is not found. Names sort by their first 1 KB folded, and
// ties keep page order.
TEST_F(SiteSearch, RowsAreReadInBoundedRoom) {
  // Builds one row in the listing format, with the given link target and one description line.
  const auto row = [](const std::string& target, const std::string& description) {
    return Lines({"<TD ALIGN=LEFT>", "<A HREF=\"" + target + "\">x</A>",
                  "<TD ALIGN=CENTER>1998-05-06", "<TD ALIGN=RIGHT>77", "<TD ALIGN=LEFT>",
                  description, "<TR>"});
  };
  // 1,100 lines of "line", which is more than the 1,024 description lines a row keeps.
  std::string many_lines;
  for (int i = 0; i < 1100; ++i) many_lines += "line\r\n";
  // 70,000 bytes in one line, which is more than the first 64 KB (65,536 bytes) that a line gives.
  const std::string far(70000, 'x');
  const std::string page =
      Lines({"<HTML>", "<TABLE>", "<TR>"}) + row("far.zip", far + " needle") +
      row("near.zip", std::string(1000, 'x') + " needle") + row("deep.zip", many_lines + "needle") +
      // The row end past the cut still ends the row.
      Lines({"<TD ALIGN=LEFT>", "<A HREF=\"cut.zip\">x</A>", ">1", ">2", "<TD ALIGN=LEFT>", "d",
             far + "<TR>"}) +
      row("after.zip", "needle") + row(std::string(1100, 'a') + "2.zip", "tie") +
      row(std::string(1100, 'A') + "1.zip", "tie");
  dir_.Write("areas/demos.htm", page);
  const std::string found = Get("q=needle&area=demos&format=json").stdout_bytes;
  // Only near.zip and after.zip match.
  EXPECT_NE(found.find("\"total\": 2,"), std::string::npos) << found.substr(0, 2000);
  for (const char* name : {"near.zip", "after.zip"}) {
    EXPECT_NE(found.find("\"name\": \"" + std::string(name) + "\""), std::string::npos) << name;
  }
  // The two "tie" names begin with 1,100 letters, lowercase in one and uppercase in the other.
  // Their first 1 KB folds to the same text, so they sort as equal and keep page order: 2.zip,
  // then 1.zip.
  const std::string sorted = Get("q=tie&area=demos&format=json&sort=name").stdout_bytes;
  const std::size_t second = sorted.find("2.zip\"");
  const std::size_t first = sorted.find("1.zip\"");
  ASSERT_NE(second, std::string::npos);
  ASSERT_NE(first, std::string::npos);
  EXPECT_LT(second, first);
}

}  // namespace
}  // namespace areasearch::testing
