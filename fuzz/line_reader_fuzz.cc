// The line reader against a plain model of the line rules, over any bytes
// and any sizes of the platform's reads (a pipe gives short ones).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "support/fake_platform.h"
#include "text/text_io.h"

namespace {

// Lines end at CR, CR LF eaten whole; a byte 26 ends the readable data.
std::vector<std::string> ModelLines(std::string_view data) {
  data = data.substr(0, data.find('\x1a'));
  std::vector<std::string> lines;
  while (!data.empty()) {
    std::size_t cr = data.find('\r');
    lines.emplace_back(data.substr(0, cr));
    if (cr == std::string_view::npos) break;
    data.remove_prefix(cr + 1);
    if (!data.empty() && data.front() == '\n') data.remove_prefix(1);
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  using namespace areasearch;
  FakePlatform platform;
  const std::string content = FileFromInput(platform, data, size, "f");
  const bool from_standard_input = (data[0] & 0x80) != 0;
  platform.standard_input = content;

  AccessPolicy policy(platform);
  TextIo io(policy);
  TTextFile named(TTextFile::Role::kNamedFile);
  TTextFile& file = from_standard_input ? io.StandardInput() : named;
  ListingFile listing;
  if (!from_standard_input) {
    listing = policy.OpenListing("f").file;
    FUZZ_CHECK(listing.is_open());
    io.StartReading(file, listing);
  }
  const std::vector<std::string> want = ModelLines(content);
  std::vector<std::string> got;
  std::string line;
  while (!io.AtEnd(file)) {
    FUZZ_CHECK(got.size() < want.size());
    io.ReadLine(file, line);
    got.push_back(line);
  }
  FUZZ_CHECK(got == want);
  // At the end: empty lines, no error, again and again.
  for (int i = 0; i < 2; ++i) {
    line = "x";
    io.ReadLine(file, line);
    FUZZ_CHECK(line.empty() && io.AtEnd(file));
  }
  FUZZ_CHECK(io.PendingErrorForTesting() == 0);
  if (!from_standard_input) io.CloseTextFile(file);
  FUZZ_CHECK(io.PendingErrorForTesting() == 0);
  return 0;
}
