#include "tools/check/site_rows.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "catalogue/listing_reader.h"
#include "platform/path_text.h"
#include "site/row_link.h"
#include "site/row_text.h"
#include "text/text_io.h"
#include "tools/check/checking_platform.h"
#include "tools/check/quoted_text.h"
#include "webtext/percent.h"

namespace areasearch {

using webtext::AppendPercentDecoded;

namespace {

// A row as site search shows it.
struct SiteRow {
  std::string name;
  std::string date;
  std::string size;
  std::optional<std::string> link;
};

// Takes each row through site search's own row texts and links.
class SiteRowSink final : public EntrySink {
 public:
  explicit SiteRowSink(const SiteArea& area) : area_(area), links_(area.url) {}

  void TakeHeadLine(std::string_view line) override { links_.TakeHeadLine(line); }
  void TakeRow(ListingRow& row) override {
    builder_.StartRow(row.anchor_line, row.target, row.date, row.size, area_.charset, text_);
    rows.push_back({text_.name, text_.date, text_.size, links_.Link(row.target)});
  }

  std::vector<SiteRow> rows;

 private:
  const SiteArea& area_;
  RowLinker links_;
  RowTextBuilder builder_;
  RowText text_;
};

// An http(s) URL's scheme, host and port, and its path ("/" when it has none).
std::pair<std::string_view, std::string_view> OriginAndPath(std::string_view url) {
  const std::size_t host = url.find("://");
  if (host == std::string_view::npos) return {{}, url};
  const std::size_t path = url.find_first_of("/?#", host + 3);
  if (path == std::string_view::npos) return {url, "/"};
  return {url.substr(0, path), url.substr(path)};
}

// The path that a link asks the web server of the area's own host for, its escapes decoded,
// without query or fragment; nothing for a link to another host (or "//host/...", which
// leaves the host).
std::optional<std::string> OwnHostPath(std::string_view link, std::string_view area_url) {
  std::string_view path;
  if (link.starts_with("//")) return std::nullopt;
  if (link.starts_with("/")) {
    path = link;
  } else {
    const auto [origin, link_path] = OriginAndPath(link);
    if (area_url.starts_with("/") || OriginAndPath(area_url).first != origin) return std::nullopt;
    path = link_path;
  }
  path = path.substr(0, path.find_first_of("?#"));
  if (path.empty() || path[0] != '/') return std::nullopt;
  std::string decoded;  // as a web server decodes a path
  AppendPercentDecoded(path, decoded);
  return decoded;
}

// The directory part of a path: up to and including its last "/" ("" when it has none).
std::string_view DirectoryOf(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

// The "/"-separated segments of a path's directories: "/areas/x/y.zip" gives areas, x.
std::vector<std::string_view> DirectorySegments(std::string_view path) {
  std::vector<std::string_view> segments;
  const std::string_view dir = DirectoryOf(path);
  std::size_t start = 0;
  for (std::size_t i = 0; i < dir.size(); ++i) {
    if (dir[i] != '/') continue;
    if (i > start) segments.push_back(dir.substr(start, i - start));
    start = i + 1;
  }
  return segments;
}

// `directory` ("" or ending in "/") and then `relative`, each leading "../" of it taking away
// the last directory of `directory` where that is a plain name.
std::string JoinedPath(std::string directory, std::string_view relative) {
  while (relative.starts_with("../")) {
    const std::string_view dir = std::string_view(directory).substr(0, directory.size() - 1);
    const std::size_t cut = dir.find_last_of("/\\");
    const std::string_view last = cut == std::string_view::npos ? dir : dir.substr(cut + 1);
    if (directory.empty() || last == ".." || last == "." || last.empty()) break;
    directory.resize(cut == std::string_view::npos ? 0 : cut + 1);
    relative.remove_prefix(3);
  }
  return directory + std::string(relative);
}

// The file that the path `own_path` reaches when the listing at `listing_path` is what the
// server serves at `url_path`: the path taken relative to the url's directory, from the
// listing's directory.
std::string BesideListing(std::string_view listing_path, std::string_view url_path,
                          std::string_view own_path) {
  const std::vector<std::string_view> from = DirectorySegments(url_path);
  const std::vector<std::string_view> to = DirectorySegments(own_path);
  std::size_t common = 0;
  while (common < from.size() && common < to.size() && from[common] == to[common]) ++common;
  std::string relative;
  for (std::size_t up = common; up < from.size(); ++up) relative += "../";
  for (std::size_t down = common; down < to.size(); ++down) {
    relative.append(to[down]).push_back('/');
  }
  relative.append(own_path.substr(own_path.rfind('/') + 1));
  return JoinedPath(std::string(DirectoryOf(listing_path)), relative);
}

bool SomethingStandsAt(Platform& platform, const std::string& path) {
  // FindFirst takes "*" and "?" as wildcards, which name no file a link reaches.
  return !HasWildcard(path) && platform.FindFirst(path).has_value();
}

}  // namespace

void CheckSiteRows(Platform& system, std::string_view path, const SiteArea& area,
                   const std::optional<std::string>& document_root, ListingReport& report) {
  SiteRowSink sink(area);
  {
    AccessPolicy policy(system);
    ListingOpening opening = policy.OpenListing(path);
    // Read a moment ago: when it fails now, the page changed meanwhile.
    if (!opening.file.is_open() || opening.file.SizeHint() > CheckingPlatform::kMaxPageBytes) {
      return;
    }
    opening.file.StopAfter(CheckingPlatform::kMaxPageBytes);
    TextIo io(policy);
    if (ReadListing(io, opening.file, sink).error || opening.file.past_limit()) return;
  }
  report.texts_utf8 = true;

  const std::string_view url_path = OriginAndPath(area.url).second;
  // Where the files of path links are looked for.
  std::string root;
  std::string where;
  if (document_root) {
    root = *document_root;
    while (root.size() > 1 && (root.back() == '/' || root.back() == '\\')) root.pop_back();
    if (root.back() != '/' && root.back() != '\\') root.push_back('/');
    where = "beneath the document root " + Quoted(*document_root);
  } else {
    where =
        "beside the listing page, as the area's url places it (name the web server's "
        "document root with --document-root)";
  }
  const auto file_of = [&](std::string_view own_path) {
    return document_root ? root + std::string(own_path.substr(1))
                         : BesideListing(path, url_path, own_path);
  };

  if (const std::optional<std::string> own = OwnHostPath(area.url, area.url)) {
    const std::string file = file_of(*own);
    if (!SomethingStandsAt(system, file)) {
      report.warnings.push_back(ListingWarning{
          0, "no-url-file",
          "the area's url " + Quoted(area.url) + " reaches no file " + Quoted(file) + " " + where +
              ": the results' heading links there, and site search resolves every row's link "
              "against it; set url (the area's section on line " +
              std::to_string(area.line) + ") to where the web server serves this listing page"});
    }
  }

  const std::size_t count = std::min(sink.rows.size(), report.rows.size());
  for (std::size_t i = 0; i < count; ++i) {
    SiteRow& site_row = sink.rows[i];
    CheckedRow& row = report.rows[i];
    row.name = std::move(site_row.name);
    row.date = std::move(site_row.date);
    row.size = std::move(site_row.size);
    row.linked = site_row.link.has_value();
    row.link = site_row.link.value_or(std::string());
    row.url.reset();
    if (!site_row.link) {
      report.warnings.push_back(ListingWarning{
          row.line, "no-link",
          "site search shows this row's name without a link: its target gives no path and no "
          "http or https URL"});
      continue;
    }
    const std::optional<std::string> own = OwnHostPath(*site_row.link, area.url);
    if (!own) continue;  // another host: not looked up
    const std::string file = file_of(*own);
    if (SomethingStandsAt(system, file)) continue;
    report.warnings.push_back(ListingWarning{
        row.line, "no-file",
        "site search links this row to " + Quoted(*site_row.link) + ", but no file " +
            Quoted(file) + " stands " + where +
            ": a visitor who follows the link gets \"404 Not Found\"; put the file there, or "
            "correct the row's link (the anchor's target, or the page's <BASE HREF>)"});
  }
}

}  // namespace areasearch
