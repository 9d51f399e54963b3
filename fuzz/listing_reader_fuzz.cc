// The listing reader over any page bytes and read sizes: it must end, never
// fail on its own, give entries whose texts keep the row rules, and give the
// same entries whether or not an observer watches every line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "catalogue/listing_reader.h"
#include "fuzz_check.h"
#include "support/fake_platform.h"
#include "support/opened_listing.h"
#include "text/text_io.h"

namespace {

// Watches every line: the reader then also tells an observer of each line,
// which must change nothing that is read.
class LineByLine final : public areasearch::ListingObserver {
 public:
  void LineRead(std::size_t, areasearch::ListingLineRole, std::string_view) override {}
};

std::size_t CountOf(std::string_view text, std::string_view marker) {
  std::size_t count = 0;
  for (std::size_t at = 0; (at = text.find(marker, at)) != std::string_view::npos; ++at) ++count;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  using namespace areasearch;
  FakePlatform platform;
  const std::string page = FileFromInput(platform, data, size, "C:\\web\\games.htm");

  AccessPolicy policy(platform);
  TextIo io(policy);
  TFileObjList list;
  const std::size_t rows = testing::LoadPage(policy, io, list, "C:\\web\\games.htm");
  FUZZ_CHECK(rows == list.Count());
  FUZZ_CHECK(list.Count() <= CountOf(page, "<A HREF=\""));
  FUZZ_CHECK(platform.notes.empty() && platform.failures.empty());
  FUZZ_CHECK(platform.closed_files == static_cast<int>(platform.opened_paths.size()));
  TFileObjList line_by_line;
  LineByLine observer;
  testing::LoadPage(policy, io, line_by_line, "C:\\web\\games.htm", &observer);
  FUZZ_CHECK(line_by_line.Count() == list.Count());
  for (std::size_t i = 0; i < list.Count(); ++i) {
    const TFileObj& a = list.Object(i);
    const TFileObj& b = line_by_line.Object(i);
    FUZZ_CHECK(a.LinkDir == b.LinkDir && a.Name == b.Name && a.Date == b.Date && a.Size == b.Size &&
               a.Desc.Bytes() == b.Desc.Bytes() && a.Desc.Count() == b.Desc.Count());
    for (std::size_t j = 0; j < a.Desc.Count(); ++j) FUZZ_CHECK(a.Desc.Text(j) == b.Desc.Text(j));
  }
  for (std::size_t i = 0; i < list.Count(); ++i) {
    const TFileObj& entry = list.Object(i);
    FUZZ_CHECK(list.Text(i) == entry.Name);
    FUZZ_CHECK(entry.Name.find_first_of("/ ") == std::string::npos);
    FUZZ_CHECK(entry.Date.find_first_of("/ ") == std::string::npos);
    FUZZ_CHECK(entry.Size.find('/') == std::string::npos);
    FUZZ_CHECK(entry.Name.find_first_of("\r\x1a") == std::string::npos);
    for (std::size_t j = 0; j < entry.Desc.Count(); ++j) {
      std::string_view text = entry.Desc.Text(j);
      for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        FUZZ_CHECK(byte != '<' && byte != '>' && byte < 127 && byte != '\r');
      }
      FUZZ_CHECK(text.empty() || (static_cast<unsigned char>(text.front()) > 32 &&
                                  static_cast<unsigned char>(text.back()) > 32));
    }
  }
  return 0;
}
