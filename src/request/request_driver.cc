#include "request/request_driver.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "catalogue/found_rows.h"
#include "catalogue/listing_reader.h"
#include "pages/failure_pages.h"
#include "pages/results_page.h"
#include "request/form_decoder.h"
#include "request/request_origin.h"
#include "request/run_end.h"
#include "search/description_search.h"
#include "site/site_request.h"
#include "text/text.h"
#include "text/text_io.h"

namespace areasearch {
namespace {

// The driver's check sites.
constexpr CheckSite kReadRequest{0x00401010};
constexpr CheckSite kEmitHeader{0x00401020};

// The operator's line for a listing that is not there. A form that sends a
// field after the fifth (a named submit button) makes the directory carry
// it, so the path names nothing: that is what went wrong, whatever the
// existence test met on the way.
std::string NotThereLine(const ListingVerdict& verdict, std::string_view directory) {
  const std::string_view sixth = FieldAfterFifth(directory);
  const bool misleading = verdict.absence == ListingAbsence::kMissing ||
                          verdict.absence == ListingAbsence::kOutsideRoot ||
                          verdict.absence == ListingAbsence::kUnresolvable;
  if (sixth.empty() || !misleading || verdict.detail != AbsenceDetail::kNone) {
    return AbsenceLine(verdict);
  }
  return "listing " + verdict.path + " is not there: the form sends a field after the fifth (\"" +
         std::string(sixth) + "\"), which the program reads as part of the directory";
}

// The operator's line for a request without five fields. A GET or a HEAD
// brings no form at all: it was meant for site search, which is off.
std::string NoFiveFieldsLine(Platform& platform) {
  const std::string method = platform.EnvironmentValue("REQUEST_METHOD");
  if (method != "GET" && method != "HEAD") return "request has no five fields";
  return "request has no five fields: it came by " + method +
         ", and site search is not switched on (AREASEARCH_SITE names no site file)";
}

// Everything one run keeps from its start to its end.
struct RunState {
  explicit RunState(Platform& system)
      : platform(system), policy(system), io(policy), FoundFiles(&system) {}

  // What the run reads and writes through: the text files go through the
  // access policy, which wraps the platform.
  Platform& platform;
  AccessPolicy policy;
  TextIo io;

  // The run's own variables: the request line, the five form values, the
  // count of matches as the results page shows it, and the matching rows.
  std::string RequestLine;
  FormValues form;
  std::string MatchCountText;
  FoundRows FoundFiles;
  // The listing from its open to its close, which a failure report names.
  std::string ListingInHand;
};

// Answers the request; returns how the run ends: with exit code 0, or with
// the failure report of the error returned.
IoError Answer(RunState& run) {
  TextIo& io = run.io;
  io.TurnOnConsoleSwitch();

  io.ReadLine(io.StandardInput(), run.RequestLine);
  io.CheckAt(kReadRequest);
  if (io.failed()) return io.TakeFailure();

  // The header comes first on every road, before any check.
  io.EmitLine("Content-type: text/html");
  io.CheckAt(kEmitHeader);
  io.EmitLine("");
  io.CheckAt(kEmitHeader);
  if (io.failed()) return io.TakeFailure();

  // Another site's page must not have its texts written into this site's
  // results page.
  Platform& platform = run.platform;
  const std::string origin = platform.EnvironmentValue("HTTP_ORIGIN");
  if (!origin.empty()) {
    const std::string host = platform.EnvironmentValue("HTTP_HOST");
    const std::string allowed = platform.EnvironmentValue("AREASEARCH_ORIGINS");
    const std::string https = platform.EnvironmentValue("HTTPS");
    const std::string scheme = platform.EnvironmentValue("REQUEST_SCHEME");
    const RequestOrigin request{origin, host, allowed, RequestScheme(https, scheme)};
    if (!IsFromThisSite(request)) {
      io.TellOperator(OtherSiteLine(request));
      return WriteErrorPage(io, run.FoundFiles);
    }
  }

  FormValues& form = run.form;
  if (!DecodeForm(run.RequestLine, form)) {
    io.TellOperator(NoFiveFieldsLine(platform));
    return WriteErrorPage(io, run.FoundFiles);
  }

  form.ListingPath = ComposeListingPath(form.RootDir, form.ListingPath);

  // One judgement, and the page it let be read opened: confined beneath the
  // allowed root, and a regular file.
  ListingOpening opening = run.policy.OpenListing(form.ListingPath);
  const ListingVerdict& verdict = opening.verdict;
  if (!verdict.there()) {
    io.TellOperator(NotThereLine(verdict, form.RootDir));
    return WriteErrorPage(io, run.FoundFiles);
  }
  run.ListingInHand = verdict.path;
  if (opening.error != 0) return IoError{opening.error, kOpenListing};
  // The page is searched as it is read: only the matching rows are kept.
  MatchingRows matching(form.SearchTarget, run.FoundFiles);
  const ListingRead read = ReadListing(io, opening.file, matching);
  if (read.error) return read.error;
  run.ListingInHand.clear();
  if (read.rows == 0) {
    io.TellOperator("listing " + verdict.path + " has no rows");
    return WriteErrorPage(io, run.FoundFiles);
  }
  run.MatchCountText = IntText(static_cast<std::int32_t>(run.FoundFiles.Count()));
  if (run.FoundFiles.Count() == 0) {
    return WriteNotFoundPage(io, form.SearchTarget, form.AreaTitle, run.FoundFiles);
  }

  const IoError written =
      WriteResultsPage(io, run.FoundFiles, form.AreaTitle, form.ListingPath,
                       ResultsContext{form.BaseHref, form.SearchTarget, run.MatchCountText});
  run.FoundFiles.Release();
  return written;
}

// Ends a site-search run as it returned.
[[noreturn]] void EndSiteRun(RunState& run, const site::SiteRunEnd& end) {
  FailureContext context;
  if (end.answer_in_place) context.answer_in_place = *end.answer_in_place;
  if (end.out_of_memory) ReportFailure(run.policy, run.io, kOutOfMemoryFailure, context);
  if (end.error) ReportIoError(run.policy, run.io, end.error, context);
  EndProcess(run.policy, run.io, 0);
}

}  // namespace

std::string ComposeListingPath(std::string_view root_dir, std::string_view listing_name) {
  std::string path;
  path.reserve(root_dir.size() + 1 + listing_name.size());
  path.append(root_dir);
  path += '\\';
  path.append(listing_name);
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

void RunRequest(Platform& platform) {
  RunState run(platform);
  IoError error;
  try {
    // Site search is a second way in, switched on by AREASEARCH_SITE; every
    // other request is the classic one, and the site file stays unopened.
    if (site::IsSiteRequest(platform)) {
      EndSiteRun(run, site::RunSiteSearch(platform, run.policy, run.io));
    }
    error = Answer(run);
  } catch (const std::bad_alloc&) {
    ReportFailure(run.policy, run.io, kOutOfMemoryFailure, FailureContext{run.ListingInHand, {}});
  } catch (const std::length_error&) {
    ReportFailure(run.policy, run.io, kOutOfMemoryFailure, FailureContext{run.ListingInHand, {}});
  }
  if (error) ReportIoError(run.policy, run.io, error, FailureContext{run.ListingInHand, {}});
  EndProcess(run.policy, run.io, 0);
}

}  // namespace areasearch
