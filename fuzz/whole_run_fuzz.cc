// One whole run in process, from request bytes and listing bytes to page
// bytes, with faults placed by the input. The answer must be exactly the page
// that the reader, the search and the page rules give, or a failure report
// behind a prefix of that page; the header always comes first.
//
// Input: four control bytes, then the request, then "\0LST" and the listing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/listing_reader.h"
#include "fuzz_check.h"
#include "platform/path_text.h"
#include "request/form_decoder.h"
#include "request/request_driver.h"
#include "search/description_search.h"
#include "support/expected_pages.h"
#include "support/fake_platform.h"
#include "support/opened_listing.h"
#include "support/search_model.h"
#include "text/text.h"
#include "text/text_io.h"

namespace {

using namespace areasearch;
namespace ex = areasearch::expected;

constexpr int kReadError = 1005;
constexpr int kWriteError = 101;
constexpr std::string_view kSeparator("\0LST", 4);

enum Flags : std::uint8_t {
  kConsole = 1,
  kFailWrite = 2,
  kFailListingRead = 4,
  kVanish = 8,
  kFailRequestRead = 16,
  kShortReads = 32,
  kNoListing = 64,
};

std::string ResultsPage(const FormValues& form, const std::string& path, const TFileObjList& found,
                        const std::string& count) {
  std::string page = ex::ResultsHead(form.AreaTitle, form.BaseHref, form.SearchTarget, count);
  const std::string link_base = ex::Entities(path.substr(0, path.find('.')));
  for (std::size_t i = 0; i < found.Count(); ++i) {
    const TFileObj& entry = found.Object(i);
    const std::string name(entry.Name);
    page += ex::Lines({"<TD ALIGN=LEFT>",
                       "<A HREF=\"" + link_base + "/" + name + "\" >" + name + "</A>",
                       "<TD ALIGN=CENTER>" + std::string(entry.Date),
                       "<TD ALIGN=RIGHT>" + std::string(entry.Size), "<TD ALIGN=LEFT>"});
    for (std::size_t j = 0; j < entry.Desc.Count(); ++j) page += ex::Lines({entry.Desc.Text(j)});
    page += ex::Lines({"<TR>"});
  }
  return page + ex::kResultsTail;
}

bool IsHex8(std::string_view text) {
  if (text.size() != 8) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

// Splits off a trailing failure report with the given message; false when
// the output does not end in one.
bool TakeReport(std::string_view& output, std::string_view message) {
  const std::string_view start = "Exception EInOutError in module areasearch at ";
  const std::string tail = ".\n" + std::string(message) + ".\r\n";
  std::size_t at = output.rfind(start);
  if (at == std::string_view::npos) return false;
  std::string_view report = output.substr(at + start.size());
  if (report.size() != 8 + tail.size() || !IsHex8(report.substr(0, 8)) ||
      report.substr(8) != tail) {
    return false;
  }
  output = output.substr(0, at);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::uint8_t flags = data[0];
  const std::size_t knob = static_cast<std::size_t>(data[1]) * 256 + data[2];
  const std::size_t read_size = data[3] % 129;
  std::string_view rest(reinterpret_cast<const char*>(data) + 4, size - 4);
  std::size_t split = rest.find(kSeparator);
  const std::string request(rest.substr(0, split));
  const std::string listing(split == std::string_view::npos ? std::string_view()
                                                            : rest.substr(split + 4));

  // What the run must answer, worked out from the parts on their own.
  FormValues form;
  std::string path;
  std::string page;
  bool listing_reached = false;
  bool wildcard_open = false;
  {
    std::string line = request.substr(0, request.find_first_of("\r\x1a"));
    if (!DecodeForm(line, form)) {
      page = ex::kErrorPage;
    } else {
      path = ComposeListingPath(form.RootDir, form.ListingPath);
      FakePlatform reference;
      reference.max_read = (flags & kShortReads) ? read_size : 0;
      const std::string key = path.substr(0, path.find('\0'));
      if (!(flags & kNoListing)) reference.files[key].content = listing;
      AccessPolicy policy(reference);
      TextIo io(policy);
      TFileObjList all, found;
      // The model loads the whole page first and searches it afterwards.
      listing_reached = policy.JudgeListing(path).there();
      // A wildcard in the last component passes the existence test, but its
      // open is refused as an invalid name.
      wildcard_open = listing_reached && HasWildcard(LastComponent(key));
      if (wildcard_open) {
        page = ex::kErrorPage;
      } else if (!listing_reached || testing::LoadPage(policy, io, all, path) == 0) {
        page = ex::kErrorPage;
      } else {
        testing::SearchDescriptions(&all, found, form.SearchTarget);
        page = found.Count() == 0 ? ex::NotFoundPage(form.SearchTarget, form.AreaTitle)
                                  : ResultsPage(form, path, found, std::to_string(found.Count()));
      }
    }
  }
  // A listing that vanishes after one look is answered as one that stays:
  // the run looks at it once, then opens it.
  const std::string answer = ex::kHeader + page;

  FakePlatform platform;
  platform.standard_input = request;
  if (flags & kShortReads) platform.max_read = read_size;
  if (flags & kConsole) platform.output_kind = Platform::OutputKind::kCharacterDevice;
  if (flags & kFailWrite) {
    platform.failing_output_byte = knob;
    platform.write_error = kWriteError;
  }
  if (flags & kFailRequestRead) {
    platform.standard_input_failing_read = static_cast<int>(knob % 4) + 1;
    platform.standard_input_error = kReadError;
  }
  if (!path.empty() && !(flags & kNoListing)) {
    const std::string key = path.substr(0, path.find('\0'));
    FakePlatform::File& file = platform.files[key];
    file.content = listing;
    if (flags & kFailListingRead) {
      file.failing_read = static_cast<int>(knob % 8) + 1;
      file.read_error = kReadError;
    }
    if (flags & kVanish) platform.vanish_after_finds[key] = 1;
  }

  int code = -1;
  try {
    RunRequest(platform);
  } catch (const ProcessExit& exit) {
    code = exit.code;
  }
  FUZZ_CHECK(code == 0 || code == 1);
  FUZZ_CHECK(platform.failures.empty());
  const std::string& output = platform.output;
  if (wildcard_open) {
    // Without a fault on the way: exactly that report.
    if (!(flags & (kFailWrite | kFailListingRead | kFailRequestRead | kVanish))) {
      FUZZ_CHECK(code == 1);
      FUZZ_CHECK(output == ex::kHeader + ex::IoReport("00402010", "I/O error 123"));
    }
    return 0;
  }

  // A failure report, or output that failed at the end, leaves its own line
  // for the operator, the last one; the lines below are those of the page.
  std::vector<std::string> notes = platform.notes;
  const bool failure_line =
      !notes.empty() && (notes.back().rfind("failure report ", 0) == 0 ||
                         notes.back().rfind("output failed when the run ended: ", 0) == 0);
  FUZZ_CHECK(!failure_line || code == 1);
  if (failure_line) notes.pop_back();
  // Every search-error page has its one line that says why; the other pages
  // have none.
  if (page == ex::kErrorPage) {
    FUZZ_CHECK(notes.size() == (code == 0 ? 1u : notes.size()));
    FUZZ_CHECK(notes.size() <= 1);
  } else {
    FUZZ_CHECK(notes.empty());
  }
  // No fault met on the way: the very page.
  if (code == 0) {
    FUZZ_CHECK(output == answer);
    return 0;
  }

  // Exit code 1 needs a fault, and the stream is the page cut by a read
  // failure and its report, or the report of a failed request read alone.
  FUZZ_CHECK(flags & (kFailWrite | kFailListingRead | kFailRequestRead));
  std::vector<std::string> streams;
  if (flags & kFailWrite) streams.push_back(answer);
  if (flags & kFailListingRead) {
    streams.push_back(ex::kHeader + ex::IoReport("00402020", "I/O error 1005"));
    streams.push_back(ex::kHeader + ex::IoReport("00402030", "I/O error 1005"));
  }
  if (flags & kFailRequestRead) streams.push_back(ex::IoReport("00401010", "I/O error 1005"));
  std::string_view view = output;
  bool matched = false;
  if (flags & kFailWrite) {
    // What reached the server is a prefix of the stream, then the report of
    // the failed write (none when the last flush or the report failed).
    TakeReport(view, "Disk full");
    for (const std::string& stream : streams) {
      matched = matched || stream.compare(0, view.size(), view) == 0;
    }
  } else {
    for (const std::string& stream : streams) matched = matched || view == stream;
  }
  FUZZ_CHECK(matched);
  return 0;
}
