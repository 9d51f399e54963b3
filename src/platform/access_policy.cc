/*
 * Decides which listing paths may be read and opens them under those rules, wrapping the
 * platform's calls. AllowedRoot reads the environment once and caches the root that every other
 * method consults. JudgeListing cuts the path at byte 0, checks its length, applies the root rules
 * through CheckRoot and Resolve, then looks at what the platform finds. OpenListing reuses that
 * verdict's resolved path for its single open, while OpenForReading resolves again; both end in
 * OpenResolved. ListingFile reads the opened page up to an optional limit, and ReadStandardInput
 * stops at the request length.
 */
#include "platform/access_policy.h"

#include "platform/inside_root.h"
#include "platform/path_text.h"

namespace areasearch {
namespace {

// Returned by every open refused for the policy's rules, apart from kInvalidName for a wildcard in
// the last component.
constexpr int kAccessDenied = kAccessDeniedError;
// Windows' number for an invalid name, which a wildcard in a name to open is.
constexpr int kInvalidName = 123;

// Keeps what precedes the first byte 0; with none, find gives npos and substr keeps the whole
// path.
std::string_view CutAtNul(std::string_view path) { return path.substr(0, path.find('\0')); }

}  // namespace

// The detail only changes the wording within its absence, never which case applies; kNone gives an
// empty line.
std::string AbsenceLine(const ListingVerdict& verdict) {
  const std::string& path = verdict.path;
  switch (verdict.absence) {
    case ListingAbsence::kNone:
      return std::string();
    case ListingAbsence::kTooLong:
      return "listing " + path + " is longer than " + std::to_string(kMaxListingPath) + " bytes";
    case ListingAbsence::kNoRoot:
      return "listing " + path +
             " refused: no allowed root; set AREASEARCH_ROOT to the directory that holds the "
             "file areas";
    case ListingAbsence::kWildcard:
      return "listing " + path +
             " refused: \"*\" and \"?\" are not allowed under the allowed root " + verdict.root;
    case ListingAbsence::kUnresolvable:
      if (verdict.detail == AbsenceDetail::kRootUnresolved) {
        return "listing " + path + " refused: the allowed root " + verdict.root +
               " does not resolve as written (a missing directory or a loop), so no listing "
               "is read";
      }
      return "listing " + path + " refused: it cannot be resolved inside the allowed root " +
             verdict.root;
    case ListingAbsence::kOutsideRoot:
      // Example: "." under root C:\site resolves to C:\site itself, so the line names the resolved
      // path, not the path as given.
      if (verdict.detail == AbsenceDetail::kRootItself) {
        return "listing " + path + " refused: " + verdict.resolved_path +
               " is the allowed root itself, not a listing" +
               (verdict.cut_at_nul ? " (a byte 0 ends the path there)" : "");
      }
      if (verdict.detail == AbsenceDetail::kOtherVolume) {
        return "listing " + path +
               " refused: it names another drive or share than the allowed root " + verdict.root;
      }
      return "listing " + path + " refused: " + verdict.resolved_path +
             " lies outside the allowed root " + verdict.root;
    case ListingAbsence::kMissing:
      return "listing " + path + " is missing";
    case ListingAbsence::kDirectory:
      return "listing " + path + " is a directory";
    case ListingAbsence::kNotRegularFile:
      if (verdict.detail == AbsenceDetail::kStandardInput) {
        return "listing " + path + " is the program's own standard input";
      }
      return "listing " + path + " is not a regular file";
    case ListingAbsence::kFileTime:
      return "listing " + path + " has a time outside " + std::to_string(kFirstListingYear) +
             " to " + std::to_string(kLastListingYear) + " (year " +
             std::to_string(verdict.local_year) + ")";
  }
  return std::string();
}

// Computed on the first call and kept in root_, so later changes to the environment are not seen.
// An empty AREASEARCH_ROOT counts as unset and DOCUMENT_ROOT is tried next; with neither, a
// non-empty GATEWAY_INTERFACE gives kMissing, else the state stays kUnconfined. A given root that
// does not resolve stays kGiven with nothing in resolved, which the callers turn into refusals.
const AccessPolicy::Root& AccessPolicy::AllowedRoot() {
  if (root_) return *root_;
  Root root;
  root.given = target().EnvironmentValue("AREASEARCH_ROOT");
  if (root.given.empty()) root.given = target().EnvironmentValue("DOCUMENT_ROOT");
  if (!root.given.empty()) {
    root.state = Root::State::kGiven;
    // As written, every component there: a missing one taken away as text
    // would widen the root ("$R/nonexist/../.." is not the parent of $R).
    Platform::ResolvedPath resolved = target().ResolveExisting(root.given);
    if (resolved.outcome == Platform::ResolvedPath::Outcome::kResolved) {
      root.resolved = std::move(resolved.path);
    }
  } else if (!target().EnvironmentValue("GATEWAY_INTERFACE").empty()) {
    // A server that passes neither variable never leaves the program
    // unconfined.
    root.state = Root::State::kMissing;
  }
  root_ = std::move(root);
  return *root_;
}

// Example under C:\site, where areas exists but areas\none.htm does not: the whole path is
// missing, so head becomes its parent, areas, which resolves, and the text after head is joined to
// that. An empty head is tried as ".".
std::optional<std::string> AccessPolicy::Resolve(std::string_view path) {
  // Take components away from the end until what is left exists; a failure
  // other than a missing name fails the whole resolution.
  std::string_view head = path;
  for (;;) {
    Platform::ResolvedPath resolved = target().ResolveExisting(head.empty() ? "." : head);
    switch (resolved.outcome) {
      case Platform::ResolvedPath::Outcome::kResolved:
        return JoinResolved(std::move(resolved.path), path.substr(head.size()),
                            target().path_style());
      case Platform::ResolvedPath::Outcome::kUnresolvable:
        return std::nullopt;
      case Platform::ResolvedPath::Outcome::kMissing:
        break;
    }
    // A head that is empty or only a root has no shorter parent left to try.
    if (head.empty() || IsRootOnly(head)) return std::nullopt;
    head = ParentPath(head);
  }
}

// The order matters. An unresolved root refuses everything, and the volume test uses the text
// alone. Wildcards are refused before Resolve, so no lookup runs on them. Only then is the
// resolved path compared with the root. A path that resolves to the root itself is still
// kOutsideRoot, with a detail that says so.
ListingAbsence AccessPolicy::CheckRoot(std::string_view path, ListingVerdict& verdict) {
  const Root& root = AllowedRoot();
  const PathStyle style = target().path_style();
  if (!root.resolved) {
    verdict.detail = AbsenceDetail::kRootUnresolved;
    return ListingAbsence::kUnresolvable;
  }
  // Told by the text alone: no call of the file system for another volume.
  if (!MayLieOnRootVolume(*root.resolved, path, style)) {
    verdict.detail = AbsenceDetail::kOtherVolume;
    return ListingAbsence::kOutsideRoot;
  }
  // No probing of the names in a directory through the difference between
  // the search-error page and the failure report of a wildcard open.
  if (HasWildcard(path)) return ListingAbsence::kWildcard;
  std::optional<std::string> resolved = Resolve(path);
  if (!resolved) return ListingAbsence::kUnresolvable;
  verdict.resolved_path = std::move(*resolved);
  if (IsInsideRoot(*root.resolved, verdict.resolved_path, style)) return ListingAbsence::kNone;
  if (IsRootItself(*root.resolved, verdict.resolved_path, style)) {
    verdict.detail = AbsenceDetail::kRootItself;
  }
  return ListingAbsence::kOutsideRoot;
}

ListingVerdict AccessPolicy::JudgeListing(std::string_view path) {
  ListingVerdict verdict;
  // Recorded before the cut so the log line can say the path was shortened.
  verdict.cut_at_nul = path.find('\0') != std::string_view::npos;
  path = CutAtNul(path);
  verdict.path.assign(path);
  // Measured after the cut: a long path with a byte 0 early on passes on the length of its head.
  if (path.size() > kMaxListingPath) {
    verdict.absence = ListingAbsence::kTooLong;
    return verdict;
  }
  const Root& root = AllowedRoot();
  if (root.state == Root::State::kMissing) {
    verdict.absence = ListingAbsence::kNoRoot;
    return verdict;
  }
  // An unconfined run skips CheckRoot, so wildcards and any location go straight to FindFirst.
  if (root.state == Root::State::kGiven) {
    // The resolved root when there is one, else the text as given, for the log line.
    verdict.root = root.resolved.value_or(root.given);
    verdict.absence = CheckRoot(path, verdict);
    if (verdict.absence != ListingAbsence::kNone) return verdict;
  }
  std::optional<Platform::FoundEntry> entry = target().FindFirst(path);
  if (!entry) {
    verdict.absence = ListingAbsence::kMissing;
  } else if (entry->kind == Platform::FileKind::kDirectory) {
    verdict.absence = ListingAbsence::kDirectory;
  } else if (entry->kind != Platform::FileKind::kRegularFile) {
    verdict.absence = ListingAbsence::kNotRegularFile;
  } else if (entry->standard_input) {
    // The request itself, read back as a page: never a listing.
    verdict.absence = ListingAbsence::kNotRegularFile;
    verdict.detail = AbsenceDetail::kStandardInput;
  } else {
    // Inclusive at both ends: 1980 and 2107 pass, 1979 and 2108 give kFileTime.
    verdict.local_year = entry->local_year;
    verdict.absence =
        entry->local_year >= kFirstListingYear && entry->local_year <= kLastListingYear
            ? ListingAbsence::kNone
            : ListingAbsence::kFileTime;
  }
  return verdict;
}

// Resolves the path afresh rather than trusting an earlier judgement. A wildcard in the last
// component gives 123 even when unconfined; under a root, a wildcard anywhere, an unresolved root
// or another volume gives 5 before any file-system call.
Platform::OpenResult AccessPolicy::OpenForReading(std::string_view path) {
  if (HasWildcard(LastComponent(path))) return {-1, kInvalidName};
  const Root& root = AllowedRoot();
  // Both kUnconfined and kMissing go here; OpenResolved refuses kMissing.
  if (root.state != Root::State::kGiven) return OpenResolved(path, std::nullopt);
  // Resolved again: what counts is the path as it stands now, and the open
  // beneath the root holds even if it changes once more.
  if (HasWildcard(path) || !root.resolved ||
      !MayLieOnRootVolume(*root.resolved, path, target().path_style())) {
    return {-1, kAccessDenied};
  }
  return OpenResolved(path, Resolve(path));
}

Platform::OpenResult AccessPolicy::OpenResolved(std::string_view path,
                                                const std::optional<std::string>& resolved) {
  // Repeated because OpenListing calls this directly, without OpenForReading's checks.
  if (HasWildcard(LastComponent(path))) return {-1, kInvalidName};
  const Root& root = AllowedRoot();
  Platform::OpenResult opened;
  if (root.state == Root::State::kMissing) return {-1, kAccessDenied};
  if (root.state == Root::State::kGiven) {
    if (!resolved || !root.resolved) return {-1, kAccessDenied};
    // The part of the resolved path below the resolved root, or nothing when it is not below it;
    // OpenBeneath then opens that part relative to the root.
    std::optional<std::string_view> below =
        BelowRoot(*root.resolved, *resolved, target().path_style());
    if (!below) return {-1, kAccessDenied};
    opened = target().OpenBeneath(*root.resolved, *below);
  } else {
    opened = target().OpenForReading(path);
  }
  // Judged on the handle actually opened, and closed before the refusal so no handle is left open.
  if (opened.error == 0 &&
      (opened.kind != Platform::FileKind::kRegularFile || opened.standard_input)) {
    // Swapped in after the existence test: a FIFO, a device, a directory, or
    // the file that standard input reads.
    target().CloseFile(opened.handle);
    return {-1, kAccessDenied};
  }
  return opened;
}

ListingOpening AccessPolicy::OpenListing(std::string_view path) {
  ListingOpening opening;
  opening.verdict = JudgeListing(path);
  // Any other verdict returns with error 0 and no file; callers tell the cases apart by the
  // verdict.
  if (!opening.verdict.there()) return opening;
  const ListingVerdict& verdict = opening.verdict;
  // The verdict holds the path cut at byte 0, within 259 bytes, and under a
  // root the path as resolved: the open resolves nothing again.
  const Platform::OpenResult opened =
      OpenResolved(verdict.path, AllowedRoot().state == Root::State::kGiven
                                     ? std::optional<std::string>(verdict.resolved_path)
                                     : std::nullopt);
  if (opened.error != 0) {
    opening.error = opened.error;
    return opening;
  }
  opening.file = ListingFile(target(), opened.handle, verdict.path, opened.stamp);
  return opening;
}

// Returns early on self-assignment, since Close would otherwise shut the file being kept. It
// closes its own file first, then takes the other's; the other is left with no platform and handle
// -1, so its destructor closes nothing.
ListingFile& ListingFile::operator=(ListingFile&& other) noexcept {
  if (this == &other) return *this;
  Close();
  platform_ = std::exchange(other.platform_, nullptr);
  handle_ = std::exchange(other.handle_, -1);
  path_ = std::move(other.path_);
  stamp_ = other.stamp_;
  limit_ = other.limit_;
  read_ = other.read_;
  past_limit_ = other.past_limit_;
  return *this;
}

// Asks for at most one byte beyond the limit so that an overrun shows. Example: limit 10, 8 read,
// size 100: it asks for 3. If 3 come, read_ is 11, past_limit_ is set and the end is returned,
// dropping those bytes. If only 2 come, the file ended at the limit and the read stands.
Platform::ReadResult ListingFile::Read(char* buffer, std::size_t size) {
  if (past_limit_) return {0, 0};
  const std::uint64_t left = limit_ - read_;
  if (left < size) size = static_cast<std::size_t>(left) + 1;
  const Platform::ReadResult read = platform_->ReadFile(handle_, buffer, size);
  if (read.error != 0) return read;
  read_ += read.count;
  if (read_ > limit_) {
    past_limit_ = true;
    return {0, 0};
  }
  return read;
}

// Clearing platform_ makes a second call return 0 without calling the platform.
int ListingFile::Close() {
  if (platform_ == nullptr) return 0;
  const int error = platform_->CloseFile(handle_);
  platform_ = nullptr;
  handle_ = -1;
  return error;
}

// The refusals that hold for every path: kMissing, and a given root that did not resolve. An
// unconfined run gives an empty string.
std::string AccessPolicy::RootRefusal() {
  const Root& root = AllowedRoot();
  if (root.state == Root::State::kMissing) {
    return "no allowed root; set AREASEARCH_ROOT to the directory that holds the file areas";
  }
  if (root.state == Root::State::kGiven && !root.resolved) {
    return "the allowed root " + root.given + " does not resolve";
  }
  return std::string();
}

Platform::ReadResult AccessPolicy::ReadStandardInput(char* buffer, std::size_t size) {
  // Built once from CONTENT_LENGTH and kept, so its count carries across calls.
  if (!request_limit_) request_limit_.emplace(target().EnvironmentValue("CONTENT_LENGTH"));
  size = request_limit_->NextReadSize(size);
  // A zero size, whether asked for or left by the limit, gives the end without reading the
  // platform, even if more bytes wait.
  if (size == 0) return {0, 0};
  Platform::ReadResult read = target().ReadStandardInput(buffer, size);
  request_limit_->CountRead(read.count);
  return read;
}

}  // namespace areasearch
