/*
 * Checks date writing and reading and the matching of tags and times. It also runs whole requests
 * on a fake platform to check that a matching validator gets a 304 before any listing is opened.
 * The fixture writes a site file with one area and a one-row listing, runs the request driver and
 * reads headers back out of the raw answer.
 */
#include "site/conditional_answer.h"

#include <gtest/gtest.h>

#include "request/request_driver.h"
#include "support/fake_platform.h"

namespace areasearch::site {
namespace {

TEST(ConditionalAnswer, WritesAndReadsHttpDates) {
  EXPECT_EQ(HttpDate(0), "Thu, 01 Jan 1970 00:00:00 GMT");
  EXPECT_EQ(HttpDate(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_EQ(HttpDate(951782400), "Tue, 29 Feb 2000 00:00:00 GMT");
  EXPECT_EQ(ReadHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777);
  EXPECT_EQ(ReadHttpDate("Thu, 01 Jan 1970 00:00:00 GMT"), 0);
  for (const std::string_view other :
       {"Sunday, 06-Nov-94 08:49:37 GMT", "Sun Nov  6 08:49:37 1994", "Sun, 06 Nov 1994 08:49:37",
        "Sun, 31 Feb 1994 08:49:37 GMT", "Sun, 06 Nov 1994 24:00:00 GMT", ""}) {
    EXPECT_EQ(ReadHttpDate(other), std::nullopt) << other;
  }
}

TEST(ConditionalAnswer, MatchesTagsAndTimes) {
  const std::vector<std::optional<Platform::FileStamp>> stamps = {
      Platform::FileStamp{1000, 5, 10}, Platform::FileStamp{2000, 0, 20}, std::nullopt};
  const Validators validators = MakeValidators(stamps, "q=zip", -1);
  // Last-Modified is the newest stamp, 2000; the missing third stamp adds nothing to it.
  EXPECT_EQ(validators.last_modified, HttpDate(2000));
  ASSERT_TRUE(validators.etag.starts_with("W/\""));
  // This is the tag without W/ but still quoted. It matches because both sides drop the weak
  // prefix.
  const std::string opaque = validators.etag.substr(2);
  EXPECT_TRUE(NotModified(validators, validators.etag, "", true));
  EXPECT_TRUE(NotModified(validators, opaque, "", true));  // weak comparison
  EXPECT_TRUE(NotModified(validators, "\"x\", " + validators.etag, "", true));
  EXPECT_TRUE(NotModified(validators, "*", "", true));
  // A non-matching If-None-Match decides on its own: the If-Modified-Since that would match is
  // ignored.
  EXPECT_FALSE(NotModified(validators, "W/\"other\"", HttpDate(2000), true));
  EXPECT_TRUE(NotModified(validators, "", HttpDate(2000), true));
  EXPECT_TRUE(NotModified(validators, "", HttpDate(2001), true));
  EXPECT_FALSE(NotModified(validators, "", HttpDate(1999), true));
  // With by_time false the date is never read.
  EXPECT_FALSE(NotModified(validators, "", HttpDate(2000), false));
  // A date in no accepted form gives a full answer.
  EXPECT_FALSE(NotModified(validators, "", "yesterday", true));
  EXPECT_FALSE(NotModified(validators, "", "", true));

  // Every part of the tag counts: a time, a size, the query, the day.
  const auto tag = [](std::vector<std::optional<Platform::FileStamp>> s, std::string_view q,
                      std::int64_t day) { return MakeValidators(s, q, day).etag; };
  EXPECT_NE(tag({Platform::FileStamp{1000, 6, 10}, stamps[1], stamps[2]}, "q=zip", -1),
            validators.etag);
  EXPECT_NE(tag({stamps[0], Platform::FileStamp{2000, 0, 21}, stamps[2]}, "q=zip", -1),
            validators.etag);
  EXPECT_NE(tag(stamps, "q=zap", -1), validators.etag);
  // A day of -1 adds nothing to the hash, so any day that is given makes a different tag.
  EXPECT_NE(tag(stamps, "q=zip", 20000), validators.etag);
  EXPECT_NE(tag(stamps, "q=zip", 20000), tag(stamps, "q=zip", 20001));
  EXPECT_EQ(tag(stamps, "q=zip", -1), validators.etag);
}

// A run in process: a 304 is answered after the stamps alone, no listing opened.
class NotModifiedRun : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_.files["site.conf"].content =
        "title = T\n[area a]\ntitle = A\nlisting = a.htm\nurl = /a.htm\n";
    platform_.files["site.conf"].modified_seconds = 1000;
    platform_.files["a.htm"].content =
        "<TABLE>\r\n<A HREF=\"x.zip\">\r\n>1997-01-02\r\n>10\r\n<TD ALIGN=LEFT>\r\nzip "
        "tool\r\n<TR>\r\n";
    // The listing is newer than the site file, so its 5000 seconds, 01:23:20, becomes
    // Last-Modified.
    platform_.files["a.htm"].modified_seconds = 5000;
    platform_.environment = {{"REQUEST_METHOD", "GET"},
                             {"QUERY_STRING", "q=zip"},
                             {"AREASEARCH_SITE", "site.conf"},
                             {"AREASEARCH_ROOT", "."}};
    platform_.now = 86400 * 20000;
  }

  std::string Run() {
    // The records are cleared so that each run's opened paths are its own.
    platform_.output.clear();
    platform_.opened_paths.clear();
    platform_.opened_beneath.clear();
    try {
      RunRequest(platform_);
    } catch (const ProcessExit&) {
    }
    return platform_.output;
  }

  static std::string HeaderValue(const std::string& answer, std::string_view name) {
    const std::size_t at = answer.find("\r\n" + std::string(name) + ": ");
    if (at == std::string::npos) return "";
    // Skips the line break, the name, and the colon with its blank: 2 + name + 2 bytes.
    const std::size_t begin = at + 4 + name.size();
    // With no line break after the value, find gives npos and substr takes the rest.
    return answer.substr(begin, answer.find("\r\n", begin) - begin);
  }

  FakePlatform platform_;
};

TEST_F(NotModifiedRun, OpensNoListing) {
  const std::string first = Run();
  ASSERT_NE(first.find("x.zip"), std::string::npos) << first;
  EXPECT_FALSE(platform_.opened_beneath.empty());  // the listing was read
  // Without a validator in the request, the listing's stamp is the one its open took.
  EXPECT_EQ(platform_.stamped_paths, std::vector<std::string>{"site.conf"});
  const std::string etag = HeaderValue(first, "ETag");
  EXPECT_EQ(HeaderValue(first, "Last-Modified"), "Thu, 01 Jan 1970 01:23:20 GMT");

  platform_.environment["HTTP_IF_NONE_MATCH"] = etag;
  const std::string again = Run();
  EXPECT_TRUE(again.starts_with("Status: 304 Not Modified\r\n")) << again;
  // The blank line that ends the headers is the last four bytes, so nothing follows it.
  EXPECT_EQ(again.find("\r\n\r\n"), again.size() - 4);  // no body
  // The 304 came from the stamps alone, since only the site file was opened.
  EXPECT_EQ(platform_.opened_paths, std::vector<std::string>{"site.conf"});
  EXPECT_TRUE(platform_.opened_beneath.empty());

  platform_.environment.erase("HTTP_IF_NONE_MATCH");
  platform_.environment["HTTP_IF_MODIFIED_SINCE"] = "Thu, 01 Jan 1970 01:23:20 GMT";
  EXPECT_TRUE(Run().starts_with("Status: 304 Not Modified\r\n"));
  EXPECT_TRUE(platform_.opened_beneath.empty());

  // The listing changed: a full answer.
  platform_.files["a.htm"].content += "<TR>\r\n";
  platform_.environment.erase("HTTP_IF_MODIFIED_SINCE");
  platform_.environment["HTTP_IF_NONE_MATCH"] = etag;
  const std::string changed = Run();
  EXPECT_NE(changed.find("x.zip"), std::string::npos);
  EXPECT_NE(HeaderValue(changed, "ETag"), etag);
}

}  // namespace
}  // namespace areasearch::site
