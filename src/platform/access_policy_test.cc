/*
 * Checks the access policy against a fake platform in table-driven tests. Each case builds a fresh
 * fake and a fresh AccessPolicy, so no cached root carries over. One table ties each listing
 * absence to its exact log line. Another checks each open's error and which platform open it
 * reached. A third checks that paths on another volume reach nothing but the root's resolution,
 * and the last checks the request-length cap on standard input.
 */
#include "platform/access_policy.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/fake_platform.h"

namespace areasearch {
namespace {

using Outcome = Platform::ResolvedPath::Outcome;
using A = ListingAbsence;

// A relative path; the expectations below show relative paths resolving against C:\site.
const std::string kPage = "areas\\games.htm";

// Every case starts from this one page, so a setup only adds what differs.
FakePlatform WithPage() {
  FakePlatform platform;
  platform.files[kPage].content = "<TABLE>";
  return platform;
}

// The root the confined cases use.
void UnderRoot(FakePlatform& platform) { platform.environment["AREASEARCH_ROOT"] = "C:\\site"; }

struct VerdictCase {
  const char* name;
  std::function<void(FakePlatform&)> setup;
  std::string path;
  ListingAbsence absence;
  std::string line;
};

TEST(JudgeListing, EveryReasonWithItsLine) {
  const std::string long_name = "areas\\" + std::string(kMaxListingPath - 6, 'n');
  // Each case gives a setup of the fake, the path, the expected absence and the exact line
  // AbsenceLine must give, empty for kNone.
  const VerdictCase cases[] = {
      {"there", [](FakePlatform&) {}, kPage, A::kNone, ""},
      {"cut at byte 0", [](FakePlatform&) {}, kPage + std::string("\0x", 2), A::kNone, ""},
      {"259 bytes", [&](FakePlatform& p) { p.files[long_name].content = "x"; }, long_name, A::kNone,
       ""},
      {"260 bytes", [&](FakePlatform& p) { p.files[long_name + "n"].content = "x"; },
       long_name + "n", A::kTooLong, "listing " + long_name + "n is longer than 259 bytes"},
      {"missing", [](FakePlatform&) {}, "areas\\none.htm", A::kMissing,
       "listing areas\\none.htm is missing"},
      {"directory", [](FakePlatform& p) { p.files["areas"].is_directory = true; }, "areas",
       A::kDirectory, "listing areas is a directory"},
      {"FIFO or device", [](FakePlatform& p) { p.files[kPage].is_special = true; }, kPage,
       A::kNotRegularFile, "listing areas\\games.htm is not a regular file"},
      {"1979", [](FakePlatform& p) { p.files[kPage].local_year = 1979; }, kPage, A::kFileTime,
       "listing areas\\games.htm has a time outside 1980 to 2107 (year 1979)"},
      {"1980", [](FakePlatform& p) { p.files[kPage].local_year = 1980; }, kPage, A::kNone, ""},
      {"2107", [](FakePlatform& p) { p.files[kPage].local_year = 2107; }, kPage, A::kNone, ""},
      {"2108", [](FakePlatform& p) { p.files[kPage].local_year = 2108; }, kPage, A::kFileTime,
       "listing areas\\games.htm has a time outside 1980 to 2107 (year 2108)"},
      {"run by a server without a root",
       [](FakePlatform& p) { p.environment["GATEWAY_INTERFACE"] = "CGI/1.1"; }, kPage, A::kNoRoot,
       "listing areas\\games.htm refused: no allowed root; set AREASEARCH_ROOT to the directory "
       "that "
       "holds the file areas"},
      {"empty GATEWAY_INTERFACE is a shell",
       [](FakePlatform& p) { p.environment["GATEWAY_INTERFACE"] = ""; }, kPage, A::kNone, ""},
      {"wildcards without a root", [](FakePlatform& p) { p.files["areas\\g*.htm"]; },
       "areas\\g*.htm", A::kNone, ""},
      {"inside the root", UnderRoot, kPage, A::kNone, ""},
      {"document root",
       [](FakePlatform& p) {
         p.environment["DOCUMENT_ROOT"] = "C:\\site";
         // With DOCUMENT_ROOT set, a server run is confined rather than refused as kNoRoot.
         p.environment["GATEWAY_INTERFACE"] = "CGI/1.1";
       },
       kPage, A::kNone, ""},
      {"wildcard under a root",
       [](FakePlatform& p) {
         UnderRoot(p);
         // A file with that very name exists, so the refusal comes from the wildcard rule, not
         // from a lookup.
         p.files["areas\\g*.htm"];
       },
       "areas\\g*.htm", A::kWildcard,
       "listing areas\\g*.htm refused: \"*\" and \"?\" are not allowed under the allowed root "
       "C:\\site"},
      {"wildcard in a directory under a root", UnderRoot, "are?s\\games.htm", A::kWildcard,
       "listing are?s\\games.htm refused: \"*\" and \"?\" are not allowed under the allowed root "
       "C:\\site"},
      {"outside the root",
       [](FakePlatform& p) {
         UnderRoot(p);
         // The file exists, so the refusal rests on where it resolves, C:\secret.htm, not on its
         // absence.
         p.files["..\\secret.htm"];
       },
       "..\\secret.htm", A::kOutsideRoot,
       "listing ..\\secret.htm refused: C:\\secret.htm lies outside the allowed root C:\\site"},
      {"missing outside the root", UnderRoot, "..\\none\\x.htm", A::kOutsideRoot,
       "listing ..\\none\\x.htm refused: C:\\none\\x.htm lies outside the allowed root C:\\site"},
      {"missing inside the root", UnderRoot, "areas\\none.htm", A::kMissing,
       "listing areas\\none.htm is missing"},
      {"cannot be resolved",
       [](FakePlatform& p) {
         UnderRoot(p);
         // The resolution itself fails, so the verdict is kUnresolvable and the file is never
         // looked up.
         p.resolved["areas\\loop.htm"] = {Outcome::kUnresolvable, ""};
       },
       "areas\\loop.htm", A::kUnresolvable,
       "listing areas\\loop.htm refused: it cannot be resolved inside the allowed root C:\\site"},
      {"a directory on the way cannot be resolved",
       [](FakePlatform& p) {
         UnderRoot(p);
         // Only a directory on the way fails, yet the whole path is refused: any unresolvable
         // answer fails Resolve.
         p.resolved["areas\\deep"] = {Outcome::kUnresolvable, ""};
       },
       "areas\\deep\\..\\games.htm", A::kUnresolvable,
       "listing areas\\deep\\..\\games.htm refused: it cannot be resolved inside the allowed root "
       "C:\\site"},
      {"root that cannot be resolved",
       [](FakePlatform& p) {
         p.environment["AREASEARCH_ROOT"] = "D:\\gone";
         // The root itself fails, so even the existing page is refused, with the root's own
         // detail.
         p.resolved["D:\\gone"] = {Outcome::kUnresolvable, ""};
       },
       kPage, A::kUnresolvable,
       "listing areas\\games.htm refused: the allowed root D:\\gone does not resolve as written (a "
       "missing directory or a loop), so no listing is read"},
      // Taken as text, "none\..\.." would make the root the parent of C:\site.
      {"root with a missing directory and '..'",
       [](FakePlatform& p) {
         p.environment["AREASEARCH_ROOT"] = "C:\\site\\none\\..\\..";
         // The file exists; only the root's failure to resolve as written keeps it out.
         p.files["..\\secret.htm"];
       },
       "..\\secret.htm", A::kUnresolvable,
       "listing ..\\secret.htm refused: the allowed root C:\\site\\none\\..\\.. does not resolve "
       "as "
       "written (a missing directory or a loop), so no listing is read"},
      {"the root itself", UnderRoot, ".", A::kOutsideRoot,
       "listing . refused: C:\\site is the allowed root itself, not a listing"},
      {"the root itself, the path cut at byte 0", UnderRoot, std::string(".\0\\games.htm", 12),
       A::kOutsideRoot,
       "listing . refused: C:\\site is the allowed root itself, not a listing (a byte 0 ends the "
       "path "
       "there)"},
      {"another share", UnderRoot, "\\\\evilhost\\share\\secret.htm", A::kOutsideRoot,
       "listing \\\\evilhost\\share\\secret.htm refused: it names another drive or share than the "
       "allowed root C:\\site"},
      {"another drive", UnderRoot, "D:\\site\\areas\\games.htm", A::kOutsideRoot,
       "listing D:\\site\\areas\\games.htm refused: it names another drive or share than the "
       "allowed "
       "root C:\\site"},
      {"standard input", [](FakePlatform& p) { p.files[kPage].is_standard_input = true; }, kPage,
       A::kNotRegularFile, "listing areas\\games.htm is the program's own standard input"},
      {"standard input under a root",
       [](FakePlatform& p) {
         UnderRoot(p);
         // The standard-input check still applies after the root rules have passed.
         p.files[kPage].is_standard_input = true;
       },
       kPage, A::kNotRegularFile, "listing areas\\games.htm is the program's own standard input"},
  };
  // A new platform and policy per case, since AllowedRoot keeps what it read on first use.
  for (const VerdictCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform platform = WithPage();
    c.setup(platform);
    AccessPolicy policy(platform);
    ListingVerdict verdict = policy.JudgeListing(c.path);
    EXPECT_EQ(verdict.absence, c.absence);
    EXPECT_EQ(verdict.there(), c.absence == A::kNone);
    EXPECT_EQ(AbsenceLine(verdict), c.line);
  }
}

// error is the expected error number, 0 for success. The two vectors record which platform open
// was reached and with what, so a refusal before any open leaves both empty.
struct OpenCase {
  const char* name;
  std::function<void(FakePlatform&)> setup;
  std::string path;
  int error;
  std::vector<std::string> opened;          // OpenForReading
  std::vector<std::string> opened_beneath;  // OpenBeneath
};

TEST(ListingOpen, ConfinedAndOnlyRegularFiles) {
  // 123 comes only from a wildcard in the last component and 5 from every policy refusal; any
  // other number passes through from the platform's own open.
  const OpenCase cases[] = {
      {"no root", [](FakePlatform&) {}, kPage, 0, {kPage}, {}},
      {"wildcard", [](FakePlatform&) {}, "areas\\g*.htm", 123, {}, {}},
      {"question mark", [](FakePlatform&) {}, "areas\\g?mes.htm", 123, {}, {}},
      {"wildcard in a directory is a name",
       [](FakePlatform&) {},
       "are?s\\games.htm",
       2,
       {"are?s\\games.htm"},
       {}},
      {"swapped for a FIFO",
       [](FakePlatform& p) { p.files[kPage].is_special = true; },
       kPage,
       5,
       {kPage},
       {}},
      {"server without a root",
       [](FakePlatform& p) { p.environment["GATEWAY_INTERFACE"] = "CGI/1.1"; },
       kPage,
       5,
       {},
       {}},
      {"beneath the root", UnderRoot, kPage, 0, {}, {"C:\\site|areas\\games.htm"}},
      {"outside the root", UnderRoot, "..\\secret.htm", 5, {}, {}},
      {"wildcard in a directory under a root", UnderRoot, "are?s\\games.htm", 5, {}, {}},
      {"cannot be resolved",
       [](FakePlatform& p) {
         UnderRoot(p);
         // The page exists but does not resolve, so neither open is reached.
         p.resolved[kPage] = {Outcome::kUnresolvable, ""};
       },
       kPage,
       5,
       {},
       {}},
      {"the file standard input reads",
       [](FakePlatform& p) { p.files[kPage].is_standard_input = true; },
       kPage,
       5,
       {kPage},
       {}},
      {"another share", UnderRoot, "\\\\evilhost\\share\\secret.htm", 5, {}, {}},
      {"swapped for a FIFO beneath the root",
       [](FakePlatform& p) {
         UnderRoot(p);
         // OpenBeneath is reached; the refusal comes after, from the kind of the opened handle.
         p.files[kPage].is_special = true;
       },
       kPage,
       5,
       {},
       {"C:\\site|areas\\games.htm"}},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform platform = WithPage();
    c.setup(platform);
    AccessPolicy policy(platform);
    Platform::OpenResult opened = policy.OpenForReading(c.path);
    EXPECT_EQ(opened.error, c.error);
    // A failed open must give a negative handle, a successful one a non-negative handle.
    EXPECT_EQ(opened.handle < 0, c.error != 0);
    EXPECT_EQ(platform.opened_paths, c.opened);
    EXPECT_EQ(platform.opened_beneath, c.opened_beneath);
  }
}

// Under a root on drive C:, a path on another drive or share is refused by
// its text: the only call of the file system is the resolution of the root.
TEST(AnotherVolume, NoCallOfTheFileSystem) {
  for (const char* path : {"\\\\evilhost\\share\\secret.htm", "\\\\evilhost\\share",
                           "//evilhost/share/x.htm", "D:\\areas\\games.htm", "D:games.htm",
                           "\\\\?\\UNC\\evilhost\\share\\x.htm", "\\\\.\\pipe\\x"}) {
    SCOPED_TRACE(path);
    FakePlatform platform = WithPage();
    UnderRoot(platform);
    AccessPolicy policy(platform);
    EXPECT_EQ(policy.JudgeListing(path).absence, A::kOutsideRoot);
    EXPECT_EQ(policy.OpenForReading(path).error, 5);
    // The root is resolved once and kept for both calls; no other path is searched.
    EXPECT_EQ(platform.searched_paths, std::vector<std::string>{"C:\\site"});
    EXPECT_TRUE(platform.opened_paths.empty());
    EXPECT_TRUE(platform.opened_beneath.empty());
  }
}

// CONTENT_LENGTH 4 with six bytes waiting and a 3-byte buffer: 3, then the 1 left, then the end
// though ef remain unread.
TEST(RequestEnd, EndsAfterContentLength) {
  FakePlatform platform;
  platform.standard_input = "abcdef";
  platform.environment["CONTENT_LENGTH"] = "4";
  AccessPolicy policy(platform);
  char buffer[3];
  EXPECT_EQ(policy.ReadStandardInput(buffer, sizeof buffer).count, 3u);
  EXPECT_EQ(policy.ReadStandardInput(buffer, sizeof buffer).count, 1u);
  EXPECT_EQ(policy.ReadStandardInput(buffer, sizeof buffer).count, 0u);
}

}  // namespace
}  // namespace areasearch
