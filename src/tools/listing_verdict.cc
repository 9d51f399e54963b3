#include "tools/listing_verdict.h"

#include <optional>

namespace areasearch {
namespace {

// The limits of the existence test that every search makes first.
constexpr std::size_t kMaxPath = 259;
constexpr int kFirstYear = 1980;
constexpr int kLastYear = 2107;

ExistenceVerdict Refused(std::string kind, std::string reason) {
  return ExistenceVerdict{false, true, std::move(kind), std::move(reason)};
}

}  // namespace

ExistenceVerdict JudgeExistence(Platform& platform, std::string_view path) {
  std::optional<Platform::FoundEntry> entry = platform.FindFirst(path);
  if (entry && entry->refusal) {
    return Refused("outside-root", "the page lies outside the allowed root " +
                                       entry->refusal->root +
                                       " (AREASEARCH_ROOT, else DOCUMENT_ROOT): the search "
                                       "refuses it; give the path of a page inside the root");
  }
  if (!entry) return ExistenceVerdict{false, false, "", "no file stands at this path"};
  if (entry->is_directory) {
    return ExistenceVerdict{false, false, "", "this path names a directory"};
  }
  if (path.size() > kMaxPath) {
    return Refused("path-length", "the path is " + std::to_string(path.size()) +
                                      " bytes long: the search refuses paths longer than " +
                                      std::to_string(kMaxPath) +
                                      " bytes, so it never reads "
                                      "this page");
  }
  if (entry->local_year < kFirstYear || entry->local_year > kLastYear) {
    return Refused("file-time",
                   "the page's time of last change lies in the year " +
                       std::to_string(entry->local_year) +
                       ", outside 1980 to 2107: the search refuses the page (give it a current "
                       "time, e.g. with touch)");
  }
  return ExistenceVerdict{};
}

}  // namespace areasearch
