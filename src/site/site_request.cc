#include "site/site_request.h"

#include <algorithm>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/path_text.h"
#include "site/answer_output.h"
#include "site/area_search.h"
#include "site/atom_feed.h"
#include "site/conditional_answer.h"
#include "site/data_answers.h"
#include "site/index/site_index.h"
#include "site/query.h"
#include "site/row_dates.h"
#include "site/site_file.h"
#include "site/site_pages.h"

namespace areasearch::site {
namespace {

// A site file larger than this is refused: a thousand areas fit many times.
constexpr std::size_t kMaxSiteFile = std::size_t{1} << 20;
// The operator hears of at most this many areas passed over, then a count.
constexpr std::size_t kMaxSkippedLines = 10;

constexpr std::string_view kUnavailable = "Search is not available.";
constexpr std::string_view kUnavailableHeading = "Search is not available";
constexpr std::string_view kUnavailableSentence =
    "The search of this site is not working at the moment. Please try again later.";

// A line of site search for the operator; TextIo::TellOperator writes every
// byte outside printable ASCII as \xNN.
void SiteNote(TextIo& io, std::string_view line) {
  io.TellOperator("site search: " + std::string(line));
}

// Why a file could not be opened, in the words the tools use: the platform gives 5 for a
// directory and for a file it may not open alike.
std::string OpenErrorWords(Platform& platform, const std::string& path, int error) {
  switch (error) {
    case 2:
    case 3:
      return "no such file or directory";
    case kAccessDeniedError: {
      // FindFirst takes "*" and "?" as wildcards.
      const std::optional<Platform::FoundEntry> entry =
          HasWildcard(path) ? std::nullopt : platform.FindFirst(path);
      if (entry && entry->kind == Platform::FileKind::kDirectory) return "is a directory";
      return "permission denied";
    }
    default:
      return "error " + std::to_string(error);
  }
}

// The site file's bytes; nothing when it cannot be read, with `why` set.
std::optional<std::string> SiteFileBytes(Platform& platform, const std::string& path,
                                         std::string& why) {
  const Platform::OpenResult opened = platform.OpenForReading(path);
  if (opened.error != 0) {
    why = "cannot be opened: " + OpenErrorWords(platform, path, opened.error);
    return std::nullopt;
  }
  std::string bytes;
  bool failed = false;
  if (opened.kind != Platform::FileKind::kRegularFile) {
    why = "is not a regular file";
    failed = true;
  }
  char block[65536];
  while (!failed) {
    const Platform::ReadResult read = platform.ReadFile(opened.handle, block, sizeof block);
    if (read.error != 0) {
      why = "cannot be read (error " + std::to_string(read.error) + ")";
      failed = true;
    } else if (read.count == 0) {
      break;
    } else if (bytes.size() + read.count > kMaxSiteFile) {
      why = "is larger than 1M";
      failed = true;
    } else {
      bytes.append(block, read.count);
    }
  }
  platform.CloseFile(opened.handle);
  if (failed) return std::nullopt;
  return bytes;
}

std::string_view ProblemSentence(QueryProblem problem) {
  switch (problem) {
    case QueryProblem::kTooLong:
      return "The search request is longer than 4,096 bytes.";
    case QueryProblem::kRepeated:
      return "The search request names a setting twice.";
    case QueryProblem::kBadIn:
    case QueryProblem::kBadPage:
    case QueryProblem::kBadFormat:
    case QueryProblem::kBadSort:
    case QueryProblem::kBadSince:
      return "The search request holds a value that is not one of its choices.";
    case QueryProblem::kSortedPastEnd:
      return "A sorted search shows at most 100 pages.";
    case QueryProblem::kQueryTooLong:
      return "The search text is longer than 500 bytes.";
    case QueryProblem::kTooManyTerms:
      return "The search text holds more than 16 words and phrases.";
    case QueryProblem::kNone:
      break;
  }
  return "";
}

std::string_view ProblemLine(QueryProblem problem) {
  switch (problem) {
    case QueryProblem::kTooLong:
      return "request refused: QUERY_STRING is longer than 4096 bytes";
    case QueryProblem::kRepeated:
      return "request refused: q, in, page, format, sort or since given twice";
    case QueryProblem::kBadIn:
      return "request refused: in is not all, desc or name";
    case QueryProblem::kBadPage:
      return "request refused: page is not 1 to 9 digits without a leading zero";
    case QueryProblem::kBadFormat:
      return "request refused: format is not html, json, opensearch or atom";
    case QueryProblem::kBadSort:
      return "request refused: sort is not page, new, name or size";
    case QueryProblem::kBadSince:
      return "request refused: since is not a day as YYYY-MM-DD or 1d to 36500d";
    case QueryProblem::kSortedPastEnd:
      return "request refused: page is past 100 under a sort";
    case QueryProblem::kQueryTooLong:
      return "request refused: q is longer than 500 bytes";
    case QueryProblem::kTooManyTerms:
      return "request refused: q holds more than 16 words and phrases";
    case QueryProblem::kNone:
      break;
  }
  return "";
}

// One answer, made whole before a byte of it is written: its status, kind
// and whether robots may keep it; its lines stand in the request's output.
struct SiteAnswer {
  Status status = Status::kOk;
  AnswerKind kind = AnswerKind::kHtml;
  bool noindex = false;
};

class SiteRequest {
 public:
  SiteRequest(Platform& platform, AccessPolicy& policy, TextIo& io)
      : io_(io),
        platform_(platform),
        policy_(policy),
        head_(platform_.EnvironmentValue("REQUEST_METHOD") == "HEAD"),
        out_(head_),
        frame_{nullptr, query_} {}

  // Makes the answer to the request; every road returns one.
  SiteAnswer Answer() {
    // From the start, a failure (memory running out, an input or output
    // error) answers 500 with the page that says search is not available.
    KeepFailureAnswer();
    // Decoded first, so that any error can be answered in the format asked for.
    query_string_ = platform_.EnvironmentValue("QUERY_STRING");
    script_name_ = platform_.EnvironmentValue("SCRIPT_NAME");
    QueryDecoding decoding = DecodeSiteQuery(query_string_);
    const QueryProblem problem = decoding.problem;
    query_ = std::move(decoding.query);
    json_ = decoding.json;

    const std::string site_file = platform_.EnvironmentValue("AREASEARCH_SITE");
    std::string why;
    const std::optional<std::string> bytes = SiteFileBytes(platform_, site_file, why);
    // The site file's own line, as the operator's check tool writes it,
    // behind the word every line of site search begins with.
    if (!bytes) return Unavailable(site_file + ":0: " + why);
    SiteFileReading reading = ReadSiteFile(*bytes, false);
    if (!reading.errors.empty()) {
      const SiteFileError& error = reading.errors.front();
      return Unavailable(site_file + ":" + std::to_string(error.line) + ": " + error.message);
    }
    site_ = std::move(reading.site);
    frame_.site = &site_;
    // Now with the site's title and areas, and the query, in its format.
    KeepFailureAnswer();

    const std::string refusal = policy_.RootRefusal();
    if (!refusal.empty()) return Unavailable(refusal);

    if (problem != QueryProblem::kNone) {
      SiteNote(io_, ProblemLine(problem));
      return Refusal(Status::kBadRequest, "The search request is not valid.",
                     "The search could not be read", ProblemSentence(problem));
    }

    if (std::optional<SiteAnswer> refused = ChooseAreas()) return *refused;

    if (query_.format == AnswerFormat::kOpenSearch) {
      if (site_.address.empty()) {
        SiteNote(io_, "no OpenSearch description: the site file sets no address");
        return Refusal(Status::kNotFound, "", "Not found",
                       "This site offers no search description for browsers.");
      }
      WriteOpenSearch(out_, site_, script_name_);
      return SiteAnswer{Status::kOk, AnswerKind::kOpenSearch, false};
    }

    const bool atom = query_.format == AnswerFormat::kAtom;
    if (atom && site_.address.empty()) {
      SiteNote(io_, "no Atom feed: the site file sets no address");
      return Refusal(Status::kNotFound, "", "Not found", "This site offers no feed.");
    }

    const bool by_day = query_.since && query_.since->relative;
    const Day today = DayOfUnixTime(platform_.UnixTimeNow());
    if (by_day) query_.since->day = today - static_cast<Day>(query_.since->days_back);
    // Without a validator in the request no answer is 304: the validators are then made
    // after the search, from the stamps its opens took of the listings it judged.
    const std::int64_t validator_day = by_day ? today : -1;
    const bool conditional = !platform_.EnvironmentValue("HTTP_IF_NONE_MATCH").empty() ||
                             !platform_.EnvironmentValue("HTTP_IF_MODIFIED_SINCE").empty();
    if (conditional && NotModifiedSince(site_file, validator_day)) {
      return SiteAnswer{Status::kNotModified, AnswerKind::kNone, false};
    }

    if (query_.terms.empty() && !query_.since && !atom) {
      if (!conditional) AddValidators(site_file, validator_day, nullptr);
      return InFormat(
          out_, Status::kOk, false,
          [&](AnswerOutput& out) { WriteJsonResults(out, query_, chosen_, SearchOutcome()); },
          [&](AnswerOutput& out) { WriteSearchPage(out, frame_); });
    }

    if (atom) {
      // The feed: the first page, newest first, whatever sort was asked for.
      SiteQuery newest = query_;
      newest.sort = SortOrder::kNew;
      newest.page = 1;
      const std::unique_ptr<index::SiteIndex> index = OpenIndex(site_file);
      const SearchOutcome outcome =
          SearchAreas(policy_, io_, site_file, site_, chosen_, newest, index.get());
      if (!conditional) AddValidators(site_file, validator_day, &outcome);
      TellIndexFailure(site_file, outcome);
      TellSkipped(outcome);
      WriteAtomFeed(out_, site_, query_, FeedPlace{script_name_, query_string_}, outcome);
      return SiteAnswer{Status::kOk, AnswerKind::kAtom, false};
    }

    const std::unique_ptr<index::SiteIndex> index = OpenIndex(site_file);
    const SearchOutcome outcome =
        SearchAreas(policy_, io_, site_file, site_, chosen_, query_, index.get());
    if (!conditional) AddValidators(site_file, validator_day, &outcome);
    TellIndexFailure(site_file, outcome);
    TellSkipped(outcome);
    if (outcome.AllSkipped()) {
      return InFormat(
          out_, Status::kServerError, true,
          [&](AnswerOutput& out) { WriteJsonError(out, kUnavailable); },
          [&](AnswerOutput& out) {
            WriteSiteErrorPage(out, frame_, "Search is not available",
                               "None of the areas chosen could be searched. Please try again "
                               "later.",
                               &outcome);
          });
    }
    return InFormat(
        out_, Status::kOk, true,
        [&](AnswerOutput& out) { WriteJsonResults(out, query_, chosen_, outcome); },
        [&](AnswerOutput& out) { WriteSiteResultsPage(out, frame_, outcome); });
  }

  // Writes the answer once; returns the first output error, at its check
  // site. From its first byte on, a failure adds nothing to the answer.
  IoError Send(const SiteAnswer& answer) {
    sending_ = true;
    return out_.Send(io_, answer.status, answer.kind, answer.noindex);
  }

  // How a failure ends the run: what is written in place of the failure
  // report (nothing once the answer has begun; the report itself when no
  // answer to a failure could be made).
  std::optional<std::string> AnswerInPlace() {
    if (sending_) return std::string();
    if (!failure_answer_kept_) return std::nullopt;
    return std::move(failure_answer_);
  }

 private:
  // The answer in the format the request asks for: JSON, or the HTML page
  // (`noindex` keeps robots from it). Both are written into `out`.
  template <typename Json, typename Html>
  SiteAnswer InFormat(AnswerOutput& out, Status status, bool noindex, const Json& json,
                      const Html& html) {
    if (json_) {
      json(out);
      return SiteAnswer{status, AnswerKind::kJson, false};
    }
    html(out);
    return SiteAnswer{status, AnswerKind::kHtml, noindex};
  }

  // Makes the answer to a failure from what is known so far, to be written in
  // place of the failure report. It is made before it is needed, so that
  // memory running out later still finds it; a failure while it is made
  // leaves the one before.
  void KeepFailureAnswer() {
    AnswerOutput failure_out(head_);
    const SiteAnswer answer = InFormat(
        failure_out, Status::kServerError, true,
        [&](AnswerOutput& out) { WriteJsonError(out, kUnavailable); },
        [&](AnswerOutput& out) {
          WriteSiteErrorPage(out, frame_, kUnavailableHeading, kUnavailableSentence);
        });
    std::string text = failure_out.Text(answer.status, answer.kind, answer.noindex);
    failure_answer_.swap(text);
    failure_answer_kept_ = true;
  }

  // The answer that search is not available, with the operator's line.
  SiteAnswer Unavailable(const std::string& line) {
    SiteNote(io_, line);
    return Refusal(Status::kServerError, kUnavailable, kUnavailableHeading, kUnavailableSentence);
  }

  SiteAnswer Refusal(Status status, std::string_view json_sentence, std::string_view heading,
                     std::string_view sentence) {
    return InFormat(
        out_, status, true, [&](AnswerOutput& out) { WriteJsonError(out, json_sentence); },
        [&](AnswerOutput& out) { WriteSiteErrorPage(out, frame_, heading, sentence); });
  }

  // The areas the request names, in file order: every area when it names
  // none (or "all", or an empty one). Returns the refusal of a request that
  // names an area the site does not have.
  std::optional<SiteAnswer> ChooseAreas() {
    const bool every = query_.areas.empty();
    // An unknown ID is refused wherever it stands, beside "all" or an empty one too.
    for (const std::string& id : query_.named_areas) {
      if (FindArea(site_, id) == nullptr) {
        SiteNote(io_, "request refused: no area " + id + " in the site file");
        return Refusal(Status::kNotFound, "No such area.", "No such area",
                       "The search names an area this site does not have.");
      }
    }
    // The areas named, by their IDs or aliases; an alias is then shown as its area's ID.
    std::vector<const SiteArea*> named;
    for (std::string& id : query_.areas) {
      named.push_back(FindArea(site_, id));
      id = named.back()->id;
    }
    for (const SiteArea& area : site_.areas) {
      if (every || std::find(named.begin(), named.end(), &area) != named.end()) {
        chosen_.push_back(&area);
      }
    }
    return std::nullopt;
  }

  // Adds Last-Modified and ETag to the answer, made from the stamps of the site file and
  // of the chosen listings: for a listing that `searched` opened, the stamp its open took;
  // for any other, one look at it by its path (no listing is opened). `day` is today's day
  // when the answer changes with it, else -1.
  Validators AddValidators(const std::string& site_file, std::int64_t day,
                           const SearchOutcome* searched) {
    std::vector<std::optional<Platform::FileStamp>> stamps;
    stamps.push_back(platform_.StampOf(site_file));
    for (std::size_t i = 0; i < chosen_.size(); ++i) {
      const std::optional<Platform::FileStamp>* opened =
          searched != nullptr ? &searched->areas[i].stamp : nullptr;
      stamps.push_back(opened != nullptr && *opened
                           ? *opened
                           : platform_.StampOf(AreaListingPath(site_file, chosen_[i]->listing)));
    }
    Validators validators = MakeValidators(stamps, query_string_, day);
    out_.Header("Last-Modified: " + validators.last_modified);
    out_.Header("ETag: " + validators.etag);
    return validators;
  }

  // Adds the validators of the files as they are before the search; true when the
  // request's validators match, and the answer is 304. With `day` -1 only If-None-Match
  // can match.
  bool NotModifiedSince(const std::string& site_file, std::int64_t day) {
    const Validators validators = AddValidators(site_file, day, nullptr);
    return NotModified(validators, platform_.EnvironmentValue("HTTP_IF_NONE_MATCH"),
                       platform_.EnvironmentValue("HTTP_IF_MODIFIED_SINCE"), day < 0);
  }

  // The site's index, where it names one that can be used; nothing otherwise, and then
  // the operator hears why, once. Every area is then read live.
  std::unique_ptr<index::SiteIndex> OpenIndex(const std::string& site_file) {
    if (site_.index.empty()) return nullptr;
    std::string why;
    const std::string path = SiteIndexPath(site_file, site_.index);
    std::unique_ptr<index::SiteIndex> index = index::SiteIndex::Open(path, why);
    if (!index) SiteNote(io_, "index " + path + " " + why + "; the areas are read live");
    return index;
  }

  void TellIndexFailure(const std::string& site_file, const SearchOutcome& outcome) {
    if (outcome.index_failure.empty()) return;
    SiteNote(io_, "index " + SiteIndexPath(site_file, site_.index) + " " + outcome.index_failure +
                      "; the areas are read live");
  }

  void TellSkipped(const SearchOutcome& outcome) {
    std::size_t told = 0;
    std::size_t more = 0;
    for (const AreaOutcome& area : outcome.areas) {
      if (!area.skipped) continue;
      if (told < kMaxSkippedLines) {
        SiteNote(io_, area.reason + "; passed over");
        ++told;
      } else {
        ++more;
      }
    }
    if (more != 0) SiteNote(io_, std::to_string(more) + " more areas passed over");
  }

  TextIo& io_;
  Platform& platform_;
  AccessPolicy& policy_;
  const bool head_;
  AnswerOutput out_;
  // The answer to a failure, kept from the start (KeepFailureAnswer).
  std::string failure_answer_;
  bool failure_answer_kept_ = false;
  bool sending_ = false;
  SiteQuery query_;
  Site site_;
  PageFrame frame_;
  bool json_ = false;
  std::vector<const SiteArea*> chosen_;
  std::string query_string_;
  std::string script_name_;
};

}  // namespace

bool IsSiteRequest(Platform& platform) {
  if (platform.EnvironmentValue("AREASEARCH_SITE").empty()) return false;
  const std::string method = platform.EnvironmentValue("REQUEST_METHOD");
  return method == "GET" || method == "HEAD";
}

SiteRunEnd RunSiteSearch(Platform& platform, AccessPolicy& policy, TextIo& io) {
  io.TurnOnConsoleSwitch();
  std::optional<SiteRequest> request;
  // Caught here, while the request still holds its answer to a failure.
  try {
    request.emplace(platform, policy, io);
    const SiteAnswer answer = request->Answer();
    SiteRunEnd end;
    end.error = request->Send(answer);
    if (end.error) end.answer_in_place = request->AnswerInPlace();
    return end;
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  SiteRunEnd end;
  end.out_of_memory = true;
  if (request) end.answer_in_place = request->AnswerInPlace();
  return end;
}

}  // namespace areasearch::site
