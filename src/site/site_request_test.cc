#include "site/site_request.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

#include "platform/platform_wrapper.h"
#include "request/request_driver.h"
#include "support/fake_platform.h"

namespace areasearch::site {
namespace {

constexpr std::string_view kListing =
    "<TABLE>\r\n<TR>\r\n<TD ALIGN=LEFT>\r\n<A HREF=\"zip.exe\" >zip.exe</A>\r\n"
    "<TD ALIGN=CENTER>1996-01-02\r\n<TD ALIGN=RIGHT>99\r\n<TD ALIGN=LEFT>\r\nrip\r\n<TR>\r\n";

FakePlatform SiteSearchOn() {
  FakePlatform platform;
  platform.environment = {
      {"REQUEST_METHOD", "GET"}, {"QUERY_STRING", "q=rip"}, {"AREASEARCH_SITE", "site.conf"}};
  platform.files["site.conf"].content =
      "title = T\n[area utils]\ntitle = U\nlisting = areas\\utils.htm\nurl = /u.htm\n";
  platform.files["areas\\utils.htm"].content = std::string(kListing);
  return platform;
}

int RunWith(Platform& platform) {
  try {
    RunRequest(platform);
  } catch (const ProcessExit& exit) {
    return exit.code;
  }
  return -1;
}

// A listing that turns into a device between its existence test and its
// open: the open is refused, and the area is passed over.
class SwappingPlatform final : public PlatformWrapper {
 public:
  explicit SwappingPlatform(FakePlatform& fake) : PlatformWrapper(fake), fake_(fake) {}
  OpenResult OpenForReading(std::string_view path) override {
    if (path.ends_with(".htm")) fake_.files[std::string(path)].is_special = true;
    return PlatformWrapper::OpenForReading(path);
  }

 private:
  FakePlatform& fake_;
};

// Memory runs out as a listing is opened.
class MemoryLosingPlatform final : public PlatformWrapper {
 public:
  explicit MemoryLosingPlatform(FakePlatform& fake) : PlatformWrapper(fake) {}
  OpenResult OpenForReading(std::string_view path) override {
    if (path.ends_with(".htm")) throw std::bad_alloc();
    return PlatformWrapper::OpenForReading(path);
  }
};

// The answer a failure gets before any byte of the answer was written: 500,
// with site search's headers and the page that says search is not available.
TEST(SiteFailure, BeforeTheAnswerIs500WithItsPage) {
  FakePlatform reference = SiteSearchOn();
  reference.environment["AREASEARCH_ROOT"] = "C:\\nonexistent";
  ASSERT_EQ(RunWith(reference), 0);
  ASSERT_EQ(reference.output.rfind("Status: 500 Internal Server Error\r\n", 0), 0u);

  FakePlatform fake = SiteSearchOn();
  MemoryLosingPlatform platform(fake);
  EXPECT_EQ(RunWith(platform), 1);
  EXPECT_EQ(fake.output, reference.output);
  EXPECT_EQ(fake.output.find("Exception"), std::string::npos);
  EXPECT_EQ(fake.notes,
            std::vector<std::string>{"failure report EOutOfMemory at 00405010: Out of memory"});
}

// A listing that is no regular file when it is opened is passed over, as one
// that is none when it is judged: the answer says that no area could be
// searched.
TEST(SiteFailure, AListingSwappedForADeviceIsPassedOver) {
  FakePlatform fake = SiteSearchOn();
  SwappingPlatform platform(fake);
  EXPECT_EQ(RunWith(platform), 0);
  EXPECT_EQ(fake.output.rfind("Status: 500 Internal Server Error\r\n", 0), 0u);
  EXPECT_NE(fake.output.find("None of the areas chosen could be searched."), std::string::npos);
  EXPECT_EQ(fake.notes, std::vector<std::string>{"site search: area utils: listing "
                                                 "areas\\utils.htm cannot be read: File access "
                                                 "denied; passed over"});
}

// Once the answer has begun, a failure adds nothing to its bytes: no report
// behind a page; the operator's line says what failed.
TEST(SiteFailure, WhileTheAnswerIsWrittenAddsNothing) {
  FakePlatform platform = SiteSearchOn();
  platform.failing_output_byte = 1500;  // in the body, past the headers
  platform.write_error = 101;
  EXPECT_EQ(RunWith(platform), 1);
  EXPECT_LE(platform.output.size(), 1500u);
  EXPECT_EQ(platform.output.rfind("Content-Type: text/html; charset=utf-8\r\n", 0), 0u);
  EXPECT_EQ(platform.output.find("Exception"), std::string::npos);
  EXPECT_EQ(platform.notes,
            std::vector<std::string>{"failure report EInOutError at 00406020: Disk full"});
}

// The classic request keeps its report.
TEST(SiteFailure, TheClassicRequestKeepsItsReport) {
  FakePlatform platform = SiteSearchOn();
  platform.environment["REQUEST_METHOD"] = "POST";
  platform.standard_input = "t=rip&a=U&f=utils.htm&b=&r=areas";
  platform.files["areas\\utils.htm"].failing_read = 1;
  platform.files["areas\\utils.htm"].read_error = 1005;
  EXPECT_EQ(RunWith(platform), 1);
  EXPECT_EQ(platform.output,
            "Content-type: text/html\r\n\r\nException EInOutError in module areasearch at "
            "00402020.\nI/O error 1005.\r\n");
}

}  // namespace
}  // namespace areasearch::site
