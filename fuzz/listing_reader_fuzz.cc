// The listing reader over any page bytes and read sizes: it must end, never
// fail on its own, give entries whose texts keep the row rules, and give the
// same entries whether or not an observer watches every line. A sink of
// bounded rows (site search's) is given as many rows, each text within its
// bounds, the same whatever the read sizes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <vector>

#include "catalogue/listing_reader.h"
#include "catalogue/listing_reader_bounds.h"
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

// Every text of every row a bounded sink is given, in order.
class BoundedTexts final : public areasearch::EntrySink {
 public:
  void TakeHeadLine(std::string_view line) override { texts.emplace_back(line); }
  void TakeRow(areasearch::ListingRow& row) override {
    using areasearch::kBoundedLineBytes;
    for (std::string_view text : {row.anchor_line, row.target, row.date, row.size}) {
      FUZZ_CHECK(text.size() <= kBoundedLineBytes + 1);
      texts.emplace_back(text);
    }
    std::size_t bytes = 0;
    for (std::string_view line : row.description) {
      FUZZ_CHECK(line.size() <= kBoundedLineBytes + 1);
      bytes += line.size() + 1;
      texts.emplace_back(line);
    }
    FUZZ_CHECK(bytes <= areasearch::kBoundedDescriptionBytes);
    FUZZ_CHECK(row.description.size() <= areasearch::kBoundedDescriptionLines);
    texts.emplace_back("\n");
  }
  bool BoundsRows() const override { return true; }
  std::vector<std::string> texts;
};

std::size_t BoundedRead(areasearch::FakePlatform& platform, BoundedTexts& sink) {
  using namespace areasearch;
  AccessPolicy policy(platform);
  TextIo io(policy);
  ListingFile file = policy.OpenListing("C:\\web\\games.htm").file;
  FUZZ_CHECK(file.is_open());
  return ReadListing(io, file, sink).rows;
}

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
  BoundedTexts bounded;
  FUZZ_CHECK(BoundedRead(platform, bounded) == rows);
  platform.max_read = platform.max_read == 0 ? 61 : 0;
  BoundedTexts other_reads;
  FUZZ_CHECK(BoundedRead(platform, other_reads) == rows);
  FUZZ_CHECK(bounded.texts == other_reads.texts);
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
