// Micro-benchmarks of the hot primitives. The listing pages live in memory,
// behind the fake platform of the tests, so that only the program's own work
// is measured; bench/run.sh measures whole runs against the real system.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "catalogue/file_obj.h"
#include "catalogue/listing_reader.h"
#include "request/form_decoder.h"
#include "search/description_search.h"
#include "support/fake_platform.h"
#include "support/opened_listing.h"
#include "text/byte_marks.h"
#include "text/text.h"
#include "text/text_io.h"

namespace areasearch {
namespace {

// Plain text with no markup, 70 bytes long; "manual" stands near its end and "<A HREF=\"" nowhere,
// so one find hits late and the other scans the whole line.
constexpr std::string_view kDescriptionLine =
    "Simple text editor with macros, search and replace and a small manual.";
// Gives StripMarkup tag pairs and bytes above 127 to meet, where the plain line has none.
constexpr std::string_view kMarkupLine =
    "<B>Simple</B> text editor with <I>macros</I>, search and replace \xE9t\xE9.";
// Five name=value pairs joined by '&', the last without one; the b and r values hold %3A and %2F
// escapes.
constexpr std::string_view kRequestLine =
    "t=editor&a=Utilities&f=utils.htm&b=http%3A%2F%2Ffiles.example.org%2Fareas%2F&r=%2Fsrv%2Fareas";

// A page of `rows` rows in the listing format. Row 7 of every 1,000 holds the
// word "quixotic"; no row holds "zeppelin".
std::string ListingPage(int rows) {
  std::string page =
      "<HTML>\r\n<HEAD>\r\n<BASE HREF=\"http://files.example.org/areas/\">\r\n</HEAD>\r\n"
      "<TABLE CELLPADDING=4 BORDER ALIGN=LEFT>\r\n<TR>\r\n";
  for (int row = 0; row < rows; ++row) {
    // Names cycle from edit0.zip to edit399.zip, so each name comes back every 400 rows.
    std::string name = "edit" + std::to_string(row % 400) + ".zip";
    page += "<TD ALIGN=LEFT>\r\n<A HREF=\"files/" + name + "\">" + name + "</A>\r\n";
    page += "<TD ALIGN=CENTER>12-01-97\r\n<TD ALIGN=RIGHT>" + std::to_string(1000 + row) + "\r\n";
    page += "<TD ALIGN=LEFT>\r\n";
    // Rows 7, 1007, ..., 9007 hold "quixotic": 10 rows of a 10,000-row page, only row 7 of a
    // 1,000-row one.
    page += row % 1000 == 7 ? "A quixotic editor for the patient user.\r\n"
                            : "Text editor with macros and a spell checker.\r\n";
    // Every row's second line holds "windows", so that word stands in all rows.
    page += "Search and replace, many windows, a small manual.\r\n";
    // Even rows get a third description line, so descriptions alternate between three and two
    // lines.
    page += row % 2 == 0 ? "Runs under DOS and in a window.\r\n<TR>\r\n" : "<TR>\r\n";
  }
  page += "</TABLE>\r\n</BODY>\r\n</HTML>\r\n";
  return page;
}

void BM_ReadLine(benchmark::State& state) {
  FakePlatform platform;
  platform.files["page.htm"].content = ListingPage(10000);
  const std::size_t size = platform.files["page.htm"].content.size();
  AccessPolicy policy(platform);
  TextIo io(policy);
  std::string line;
  // Each iteration opens the listing afresh and closes it, since a read-through leaves the file at
  // its end; the open and close count in the time.
  for (auto _ : state) {
    TTextFile file(TTextFile::Role::kNamedFile);
    ListingFile listing = policy.OpenListing("page.htm").file;
    io.StartReading(file, listing);
    while (!io.AtEnd(file)) {
      io.ReadLine(file, line);
      benchmark::DoNotOptimize(line.data());
    }
    io.CloseTextFile(file);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_ReadLine);

// Reads the 10,000-row page with `read(policy, io, list)` once per iteration.
template <typename Read>
void MeasureReadingThePage(benchmark::State& state, Read read) {
  FakePlatform platform;
  platform.files["page.htm"].content = ListingPage(10000);
  const std::size_t size = platform.files["page.htm"].content.size();
  AccessPolicy policy(platform);
  TextIo io(policy);
  for (auto _ : state) {
    TFileObjList list;
    // The result goes to DoNotOptimize so the read cannot be dropped as unused.
    benchmark::DoNotOptimize(read(policy, io, list));
    // The release sits inside the timed loop, so its cost is measured along with the read.
    list.Release();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

// Every row kept, as the check tool reads a page.
void BM_LoadAllFiles(benchmark::State& state) {
  MeasureReadingThePage(state, [](AccessPolicy& policy, TextIo& io, TFileObjList& list) {
    return testing::LoadPage(policy, io, list, "page.htm");
  });
}
BENCHMARK(BM_LoadAllFiles);

void BM_TextFind(benchmark::State& state, std::string_view pattern) {
  for (auto _ : state) benchmark::DoNotOptimize(TextFind(pattern, kDescriptionLine));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kDescriptionLine.size()));
}
BENCHMARK_CAPTURE(BM_TextFind, marker_absent, "<A HREF=\"");
BENCHMARK_CAPTURE(BM_TextFind, word_found, "manual");

void BM_TextLower(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(TextLower(kDescriptionLine));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kDescriptionLine.size()));
}
BENCHMARK(BM_TextLower);

void BM_StripMarkup(benchmark::State& state, std::string_view line) {
  std::string text;
  for (auto _ : state) {
    // StripMarkup changes text in place, so each iteration copies the line back first; the copy is
    // timed too, and reuses the string's capacity after the first.
    text.assign(line);
    StripMarkup(text);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}
BENCHMARK_CAPTURE(BM_StripMarkup, plain, kDescriptionLine);
BENCHMARK_CAPTURE(BM_StripMarkup, markup, kMarkupLine);

void BM_DecodeForm(benchmark::State& state) {
  FormValues values;
  for (auto _ : state) {
    // DecodeForm takes a std::string, so one is built each iteration; no byte count is set, so the
    // report is time per decode.
    benchmark::DoNotOptimize(DecodeForm(std::string(kRequestLine), values));
  }
}
BENCHMARK(BM_DecodeForm);

// The matcher over the descriptions of a loaded list of 10,000 entries, each
// way it can look for candidates.
void BM_DescriptionMatcher(benchmark::State& state, std::string_view target, VectorLevel level) {
  // A level the CPU lacks is reported as skipped, and returning at once leaves the state loop
  // unentered.
  if (!VectorLevelAvailable(level)) {
    state.SkipWithError("not available on this CPU");
    return;
  }
  FakePlatform platform;
  platform.files["page.htm"].content = ListingPage(10000);
  AccessPolicy policy(platform);
  TextIo io(policy);
  TFileObjList all;
  testing::LoadPage(policy, io, all, "page.htm");
  // Loading the page and building the matcher happen once, before timing; only HoldsAt over each
  // entry's description is timed.
  const DescriptionMatcher matcher(target);
  for (auto _ : state) {
    std::size_t matches = 0;
    for (std::size_t i = 0; i < all.Count(); ++i) {
      matches += matcher.HoldsAt(level, all.Object(i).Desc) ? 1 : 0;
    }
    benchmark::DoNotOptimize(matches);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * all.Count()));
}
using Level = VectorLevel;
// In the page "quixotic" stands in 10 rows, "windows" in every row and "zeppelin" in none.
BENCHMARK_CAPTURE(BM_DescriptionMatcher, rare_sse2, "QUIXOTIC", Level::kSse2);
BENCHMARK_CAPTURE(BM_DescriptionMatcher, rare_portable, "QUIXOTIC", Level::kPortable);
BENCHMARK_CAPTURE(BM_DescriptionMatcher, absent_sse2, "zeppelin", Level::kSse2);
BENCHMARK_CAPTURE(BM_DescriptionMatcher, common_sse2, "windows", Level::kSse2);

// Marking a probe in a 64 KB block of the page, each way it can be done.
void BM_MarkBytes(benchmark::State& state, VectorLevel level) {
  if (!VectorLevelAvailable(level)) {
    state.SkipWithError("not available on this CPU");
    return;
  }
  // A 1,000-row page runs well past 64 KB, so the block is a full 65,536 bytes, and it holds row
  // 7.
  const std::string page = ListingPage(1000).substr(0, 64 * 1024);
  // One 64-bit word of marks per kBytesPerMarks bytes, plus one for a partial tail.
  std::vector<std::uint64_t> marks(page.size() / kBytesPerMarks + 1);
  const ByteProbe probe{'q', 32, 'x', 32, 2};
  for (auto _ : state) {
    MarkBytesAt(level, page.data(), page.size(), marks.data(), probe);
    benchmark::DoNotOptimize(marks.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK_CAPTURE(BM_MarkBytes, avx2, VectorLevel::kAvx2);
BENCHMARK_CAPTURE(BM_MarkBytes, sse2, VectorLevel::kSse2);
BENCHMARK_CAPTURE(BM_MarkBytes, portable, VectorLevel::kPortable);

// What a request does: the page searched as it is read, matches kept.
void BM_SearchListing(benchmark::State& state, std::string_view target) {
  // target is captured by value; it views a string literal, so it outlives every run.
  MeasureReadingThePage(state, [target](AccessPolicy& policy, TextIo& io, TFileObjList& found) {
    return testing::SearchPage(policy, io, "page.htm", target, found);
  });
}
BENCHMARK_CAPTURE(BM_SearchListing, rare, "QUIXOTIC");
BENCHMARK_CAPTURE(BM_SearchListing, common, "windows");

}  // namespace
}  // namespace areasearch

// Supplies main, which parses the benchmark flags and runs every benchmark registered above.
BENCHMARK_MAIN();
