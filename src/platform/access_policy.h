#ifndef AREASEARCH_PLATFORM_ACCESS_POLICY_H_
#define AREASEARCH_PLATFORM_ACCESS_POLICY_H_

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/platform.h"
#include "platform/platform_wrapper.h"
#include "platform/request_limit.h"

namespace areasearch {

// The longest listing path, counted on the path as built after its cut at
// byte 0: the longest name the Windows directory search accepts. OpenTextFile
// cuts the name it binds at this length, so the existence test refuses a
// longer path, which could otherwise open another file than it tested.
inline constexpr std::size_t kMaxListingPath = 259;

// The platform's error number for access denied (Windows' own, onto which
// the POSIX half maps EACCES): also that of an open the policy refuses.
inline constexpr int kAccessDeniedError = 5;

// The range of a listing page's year of last change in local time: that of
// a packed date whose year counts from 1980 in 7 bits.
inline constexpr int kFirstListingYear = 1980;
inline constexpr int kLastListingYear = 2107;

// Why a listing path is not a listing page that the search will read; kNone
// when it is one, the one verdict under which the search goes on.
enum class ListingAbsence {
  kNone,            // a regular file within the rules: the search reads it
  kTooLong,         // longer than kMaxListingPath bytes
  kNoRoot,          // run by a web server (GATEWAY_INTERFACE) without a root
  kWildcard,        // "*" or "?" in the path while an allowed root is in force
  kUnresolvable,    // with a root: the path (or the root) cannot be resolved
  kOutsideRoot,     // with a root: the resolved path does not lie inside it
  kMissing,         // no file stands at the path
  kDirectory,       // the path names a directory
  kNotRegularFile,  // a FIFO, a device, a socket or anything else
  kFileTime,        // its time of last change lies outside 1980 to 2107
};

// Where an absence alone would mislead the operator: what happened more
// exactly. The absence is still the one that rules the search.
enum class AbsenceDetail {
  kNone,
  kRootUnresolved,  // kUnresolvable: the root itself does not resolve as written
  kRootItself,      // kOutsideRoot: the path resolves to the root itself
  kOtherVolume,     // kOutsideRoot: another drive or share than the root's, told by its text
  kStandardInput,   // kNotRegularFile: the very file that is the program's standard input
};

// The verdict of the existence test on one listing path, with what the
// operator needs to know about it.
struct ListingVerdict {
  ListingAbsence absence = ListingAbsence::kMissing;
  AbsenceDetail detail = AbsenceDetail::kNone;
  // True when the path as built held a byte 0, where it was cut.
  bool cut_at_nul = false;
  // The path as tested: as built, cut at its first byte 0.
  std::string path;
  // With an allowed root: the root as resolved (as given when it could not
  // be resolved), and for kOutsideRoot the path as resolved.
  std::string root;
  std::string resolved_path;
  // For kFileTime and kNone: the year of the time of last change in local
  // time (0 when it could not be converted).
  int local_year = 0;

  bool there() const { return absence == ListingAbsence::kNone; }
};

// A listing page opened for reading by AccessPolicy::OpenListing, the only
// way to open one: it lies beneath the allowed root (when one is in force)
// and it is a regular file. It reads through the platform the policy wraps,
// and closes itself when it goes unless Close closed it first.
class ListingFile final {
 public:
  ListingFile() = default;
  ListingFile(ListingFile&& other) noexcept { *this = std::move(other); }
  ListingFile& operator=(ListingFile&& other) noexcept;
  ~ListingFile() { Close(); }

  bool is_open() const { return platform_ != nullptr; }
  // The path as opened (as built, cut at its first byte 0).
  const std::string& path() const { return path_; }

  // One read of the next bytes, as Platform::ReadFile; past the limit (see
  // StopAfter) the end of the data.
  Platform::ReadResult Read(char* buffer, std::size_t size);
  // The size the platform gives for the file now; 0 when it gives none.
  std::uint64_t SizeHint() { return platform_->FileSize(handle_); }
  // The file's stamp as its open gave it: the identity of this very file,
  // which a cache of its rows may be checked against without another look.
  const Platform::FileStamp& stamp() const { return stamp_; }
  // Closes the file; returns 0 or the platform's error number. Does nothing
  // to a file that is not open.
  int Close();

  // From now on the data ends after `bytes` bytes read in all: a read that
  // would give more gives the end instead, and past_limit() is then true.
  // One byte more is asked for, so that a file that ends exactly there is
  // read whole.
  void StopAfter(std::uint64_t bytes) { limit_ = bytes; }
  bool past_limit() const { return past_limit_; }
  // The bytes read so far.
  std::uint64_t bytes_read() const { return read_; }

 private:
  friend class AccessPolicy;
  ListingFile(Platform& platform, Platform::Handle handle, std::string path,
              const Platform::FileStamp& stamp)
      : platform_(&platform), handle_(handle), path_(std::move(path)), stamp_(stamp) {}

  Platform* platform_ = nullptr;
  Platform::Handle handle_ = -1;
  std::string path_;
  Platform::FileStamp stamp_;
  std::uint64_t limit_ = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t read_ = 0;
  bool past_limit_ = false;
};

// What AccessPolicy::OpenListing made of a listing path: the verdict of the
// existence test, and when it lets the page be read, the page open, or the
// error number of the open that failed.
struct ListingOpening {
  ListingVerdict verdict;
  int error = 0;
  ListingFile file;
};

// The one line for the operator's error log that says why the listing was
// refused; empty for kNone. The bytes outside printable ASCII are not
// escaped yet (TextIo's TellOperator does that).
std::string AbsenceLine(const ListingVerdict& verdict);

// The rules the program applies to what it reads, on top of the platform's
// system calls, compiled once for every platform:
// - the allowed root: AREASEARCH_ROOT when set and not empty, else
//   DOCUMENT_ROOT; a relative root is taken from the working directory.
//   Without one, a run by a web server (GATEWAY_INTERFACE set and not empty)
//   refuses every listing, and a run from a shell is unconfined. A root that
//   does not resolve as written (a missing component, a loop) is no root:
//   every listing is refused.
// - the existence test of a listing path (JudgeListing), and the open that
//   matches it (OpenForReading): with a root, wildcards are refused, the path
//   must resolve (fail closed) to a place strictly inside the resolved root,
//   and the open itself is confined beneath the root by the platform. On
//   Windows a path that names another drive or share than the root's is
//   refused by its text, before any call of the file system.
// - never the program's own standard input as a listing.
// - the end of the request on standard input (CONTENT_LENGTH).
// The policy wraps the platform: opening a file for reading and reading
// standard input go through the rules; every other call goes to the platform
// unchanged. The program builds its TextIo over the policy. The environment
// is read on first use.
class AccessPolicy final : public PlatformWrapper {
 public:
  explicit AccessPolicy(Platform& target) : PlatformWrapper(target) {}
  AccessPolicy(const AccessPolicy&) = delete;
  AccessPolicy& operator=(const AccessPolicy&) = delete;

  // Why the listing at `path` (as built) is not there, or kNone. The one
  // place that decides it: the driver, site search and the operators' check
  // tool all take their verdict from here. Never fails, never sets an error.
  ListingVerdict JudgeListing(std::string_view path);
  // Judges the listing at `path` once, as JudgeListing, and when the verdict
  // lets it be read, opens it as OpenForReading does, with the path as that
  // judgement resolved it: one resolution and one look at the file before
  // the one open. The file opened is the one the verdict is about, or (when
  // the path changed meanwhile) another one that the rules allow as well.
  ListingOpening OpenListing(std::string_view path);

  // Opens the listing at `path` (as built, cut at byte 0 and at 259 bytes)
  // for reading: every file read through the policy is a listing. Refused
  // with error 123 (an invalid name) when its last component holds "*" or
  // "?"; with 5 (access denied) when it lies outside the allowed root,
  // cannot be resolved, is refused for want of a root, or turns out, once
  // open, not to be a regular file.
  OpenResult OpenForReading(std::string_view path) override;

  // Why no listing can be read at all: a run by a web server without a
  // root, or a root that does not resolve. Empty when listings may be read,
  // confined or not.
  std::string RootRefusal();

  // One read of standard input, never past the end of the request: the
  // length CONTENT_LENGTH announces, when set.
  ReadResult ReadStandardInput(char* buffer, std::size_t size) override;

 private:
  // The allowed root as the environment gives it.
  struct Root {
    enum class State { kUnconfined, kMissing, kGiven };
    State state = State::kUnconfined;
    std::string given;
    // The resolved root; nothing when it does not resolve as written.
    std::optional<std::string> resolved;
  };

  const Root& AllowedRoot();
  // The absolute path with every symlink resolved as far as it exists, the
  // rest joined as written; nothing when it cannot be resolved.
  std::optional<std::string> Resolve(std::string_view path);
  // With a root in force: kNone when the path may be used, else why not.
  ListingAbsence CheckRoot(std::string_view path, ListingVerdict& verdict);
  // The open of OpenForReading, of a path whose resolution under the root
  // (when one is given) is `resolved`; nothing there when it does not resolve.
  OpenResult OpenResolved(std::string_view path, const std::optional<std::string>& resolved);

  std::optional<Root> root_;
  std::optional<RequestLimit> request_limit_;
};

}  // namespace areasearch

#endif  // AREASEARCH_PLATFORM_ACCESS_POLICY_H_
