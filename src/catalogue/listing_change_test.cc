// A listing page that shrinks, grows or changes on disk while a search reads
// it: the answer is that of the bytes that reads give (what was read, then
// what the file holds from there on, up to its end), never a signal or a
// crash. The search runs in process through the real platform, wrapped so
// that the change is made right after the first block of the page is read.
//
// POSIX only: there a page may be shortened under a reader, and a reader
// that looked at the bytes past the new end other than by reading would
// meet a signal; Windows refuses to shorten a file that another handle maps.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/file_obj.h"
#include "platform/platform_wrapper.h"
#include "request/request_driver.h"
#include "support/expected_pages.h"
#include "support/fake_platform.h"
#include "support/fixture_dir.h"
#include "support/listing_model.h"
#include "support/search_model.h"

namespace areasearch {
namespace {

namespace ex = areasearch::expected;
using testing::CrLfLines;
using testing::FixtureDir;

// The system's platform, with the request, the environment and the page
// written in the test's hands; after the first read of the listing it makes
// the file on disk hold `changed`, where the bytes already read are left as
// they were. A reader that takes the page's bytes by another call of the
// platform than ReadFile has the change made right after its first taking.
class ChangingPlatform final : public PlatformWrapper {
 public:
  ChangingPlatform(std::string request, std::string path, std::string changed)
      : PlatformWrapper(SystemPlatform()),
        request_(std::move(request)),
        path_(std::move(path)),
        changed_(std::move(changed)) {}

  std::string output;
  std::vector<std::string> notes;
  // How many bytes the first read of the listing gave; whether the change was made.
  std::size_t first_read = 0;
  bool change_made = false;

  ReadResult ReadFile(Handle handle, char* buffer, std::size_t size) override {
    const ReadResult read = PlatformWrapper::ReadFile(handle, buffer, size);
    if (!change_made) {
      first_read = read.count;
      change_made = true;
      Change();
    }
    return read;
  }

  ReadResult ReadStandardInput(char* buffer, std::size_t size) override {
    const std::size_t n = std::min(size, request_.size() - request_taken_);
    request_.copy(buffer, n, request_taken_);
    request_taken_ += n;
    return {n, 0};
  }
  OutputKind StandardOutputKind() override { return OutputKind::kFileOrPipe; }
  int WriteStandardOutput(const char* bytes, std::size_t size) override {
    output.append(bytes, size);
    return 0;
  }
  int FlushStandardOutput() override { return 0; }
  std::string EnvironmentValue(const char*) override { return std::string(); }
  void ShowNote(std::string_view text) override { notes.emplace_back(text); }
  void ShowFailure(std::string_view title, std::string_view report) override {
    notes.push_back(std::string(title) + "|" + std::string(report));
  }
  [[noreturn]] void ExitProcess(int code) override { throw ProcessExit{code}; }

 private:
  // The bytes behind those read are rewritten, then the file is cut or
  // stretched to its new length: the same file, still open in the reader.
  void Change() {
    if (changed_.size() > first_read) {
      std::fstream file(path_, std::ios::in | std::ios::out | std::ios::binary);
      file.seekp(static_cast<std::streamoff>(first_read));
      file.write(changed_.data() + first_read,
                 static_cast<std::streamsize>(changed_.size() - first_read));
      ASSERT_TRUE(file.good());
    }
    std::filesystem::resize_file(path_, changed_.size());
  }

  std::string request_;
  std::size_t request_taken_ = 0;
  std::string path_;
  std::string changed_;
};

// Row `i` of the page: every third row holds the target.
std::string Row(int i) {
  char number[16];
  std::snprintf(number, sizeof number, "%05d", i);
  const std::string n = number;
  return CrLfLines({"<TD ALIGN=LEFT>", "<A HREF=\"d/f" + n + ".zip\">f" + n + ".zip</A>",
                    "<TD ALIGN=CENTER>1-1-99", "<TD ALIGN=RIGHT>" + n, "<TD ALIGN=LEFT>",
                    (i % 3 == 0 ? "a needle in row " : "hay in row ") + n, "more words", "<TR>"});
}

std::string Rows(int from, int to) {
  std::string rows;
  for (int i = from; i < to; ++i) rows += Row(i);
  return rows;
}

// The answer to a search for `target` in the page `data`, by the models of
// the reader and of the search; the rows written as a results page writes
// them, whose links start with the listing path up to its first ".".
std::string ExpectedAnswer(std::string_view data, std::string_view target,
                           std::string_view listing_path) {
  TFileObjList all;
  testing::ModelListing(data, all);
  TFileObjList found;
  testing::SearchDescriptions(&all, found, target);
  if (found.Count() == 0) return ex::kHeader + ex::NotFoundPage(target, "Area");
  std::string page =
      ex::kHeader + ex::ResultsHead("Area", "", target, std::to_string(found.Count()));
  const std::string link_base = ex::Entities(listing_path.substr(0, listing_path.find('.'))) + "/";
  for (std::size_t i = 0; i < found.Count(); ++i) {
    const TFileObj& entry = found.Object(i);
    const std::string name(entry.Name);
    page += CrLfLines({"<TD ALIGN=LEFT>", "<A HREF=\"" + link_base + name + "\" >" + name + "</A>",
                       "<TD ALIGN=CENTER>" + std::string(entry.Date),
                       "<TD ALIGN=RIGHT>" + std::string(entry.Size), "<TD ALIGN=LEFT>"});
    for (std::size_t line = 0; line < entry.Desc.Count(); ++line) {
      page.append(entry.Desc.Text(line)).append("\r\n");
    }
    page += "<TR>\r\n";
  }
  return page + ex::kResultsTail;
}

// The bytes of a page with each "hay" from `from` on turned into "pin".
std::string WithHayTurned(std::string page, std::size_t from) {
  for (std::size_t at = page.find("hay", from); at != std::string::npos;
       at = page.find("hay", at + 3)) {
    page.replace(at, 3, "pin");
  }
  return page;
}

TEST(ListingChangedWhileRead, TheAnswerIsThatOfTheBytesReadsGive) {
  constexpr std::size_t kBlock = 64 * 1024;
  const std::string page = "<HTML>\r\n<TABLE BORDER>\r\n" + Rows(0, 2000) + "</TABLE>\r\n";
  ASSERT_GT(page.size(), 4 * kBlock);
  const struct {
    const char* name;
    const char* target;
    // What the file on disk holds after the first read.
    std::string changed;
  } cases[] = {
      // Inside the first description line of a row that holds the target.
      {"shrinks to within a line of the second block", "needle",
       page.substr(0, page.find("needle", kBlock + 1000) + 8)},
      {"shrinks to a row's end in the fourth block", "needle",
       page.substr(0, page.find("<TR>\r\n", 3 * kBlock + 500) + 6)},
      {"shrinks to inside the bytes already read", "needle", page.substr(0, 1000)},
      {"shrinks to nothing", "needle", ""},
      {"grows by rows appended", "needle", page + Rows(2000, 2100)},
      {"grows by a row cut inside its description", "needle",
       page + Row(2001).substr(0, Row(2001).find(" in row"))},
      {"changes behind the bytes already read", "pin", WithHayTurned(page, kBlock + 3000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FixtureDir dir;
    dir.Write("areas/page.htm", page);
    const std::string directory = dir.PathOf("areas");
    ChangingPlatform platform("t=" + std::string(c.target) + "&a=Area&f=page.htm&b=&r=" + directory,
                              dir.PathOf("areas/page.htm"), c.changed);
    int code = -1;
    try {
      RunRequest(platform);
    } catch (const ProcessExit& exit) {
      code = exit.code;
    }
    ASSERT_TRUE(platform.change_made);
    // Reads give the bytes already read, then what the file holds behind them.
    const std::string data =
        page.substr(0, platform.first_read) +
        (c.changed.size() > platform.first_read ? c.changed.substr(platform.first_read) : "");
    const std::string listing_path = ComposeListingPath(directory, "page.htm");
    const std::string expected = ExpectedAnswer(data, c.target, listing_path);
    // The change shows in the answer.
    ASSERT_NE(expected, ExpectedAnswer(page, c.target, listing_path));
    EXPECT_EQ(platform.output, expected);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(platform.notes.empty());
  }
}

}  // namespace
}  // namespace areasearch

#endif  // _WIN32
