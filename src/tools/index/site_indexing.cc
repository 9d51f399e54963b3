/*
 * Builds a site's index from each area's listing, writing a temporary file beside the index and
 * renaming it over the index only after the writer finishes. For each area, IndexingPlatform wraps
 * the platform so that every byte the listing reader reads is hashed and counted and the reader's
 * notes are kept, and IndexingSink turns each row into site search's row text for the IndexWriter.
 * An area's identity, its file stamp and hash, is stored only when the listing was read whole and
 * its stamp and byte count match before and after; otherwise the area is ended without one. Any
 * writer failure abandons the run and removes the temporary file.
 */
#include "tools/index/site_indexing.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "catalogue/listing_reader.h"
#include "platform/access_policy.h"
#include "platform/platform_wrapper.h"
#include "site/index/index_writer.h"
#include "site/index/listing_identity.h"
#include "site/index/sqlite_db.h"
#include "site/row_dates.h"
#include "site/row_text.h"
#include "text/failure.h"
#include "text/text_io.h"
#include "tools/site_file_reading.h"

namespace areasearch {
namespace {

// The system's platform as the reader sees it while an area is indexed: it hashes the bytes
// read and keeps the reader's notes.
class IndexingPlatform final : public PlatformWrapper {
 public:
  explicit IndexingPlatform(Platform& target) : PlatformWrapper(target) {}

  // Only reads that succeed are hashed and counted; the count is later compared with the listing's
  // size to tell a whole read.
  ReadResult ReadFile(Handle handle, char* buffer, std::size_t size) override {
    const ReadResult result = PlatformWrapper::ReadFile(handle, buffer, size);
    if (result.error == 0) {
      hash_.Add(std::string_view(buffer, result.count));
      read_ += result.count;
    }
    return result;
  }
  // The reader's notes are kept rather than shown, so IndexSite can prefix them with the area and
  // report them only when the area fails.
  void ShowNote(std::string_view text) override { notes_.emplace_back(text); }
  void Note(std::string line) { notes_.push_back(std::move(line)); }

  std::uint64_t hash() const { return hash_.value(); }
  std::uint64_t bytes_read() const { return read_; }
  const std::vector<std::string>& notes() const { return notes_; }

 private:
  index::ByteHash hash_;
  std::uint64_t read_ = 0;
  std::vector<std::string> notes_;
};

// Takes each row of an area through site search's row texts into the index.
class IndexingSink final : public EntrySink {
 public:
  IndexingSink(const SiteArea& area, index::IndexWriter& writer, IndexProgress& progress,
               const std::function<void(const IndexProgress&)>& tell)
      : area_(area), writer_(writer), progress_(progress), tell_(tell) {}

  void TakeHeadLine(std::string_view line) override { writer_.AddHeadLine(line); }
  // The rows as site search reads them live.
  bool BoundsRows() const override { return true; }
  // Each row goes through the builder with the area's charset, then into the writer with its day
  // read by the area's dates setting.
  void TakeRow(ListingRow& row) override {
    builder_.StartRow(row.anchor_line, row.target, row.date, row.size, area_.charset, text_);
    for (std::string_view line : row.description) {
      builder_.AddDescriptionLine(line, area_.charset, text_);
    }
    writer_.AddRow(text_, row.target, ReadDay(text_.date, area_.dates));
    // progress_ is the run's shared count, so a report comes every 16384 rows across all areas, at
    // 16384, 32768 and so on, and only when a callback was given.
    if (++progress_.rows % 16384 == 0 && tell_) tell_(progress_);
  }

 private:
  const SiteArea& area_;
  index::IndexWriter& writer_;
  IndexProgress& progress_;
  // Held by reference, so the callback passed to IndexSite must outlive the sink.
  const std::function<void(const IndexProgress&)>& tell_;
  RowTextBuilder builder_;
  RowText text_;
};

// A name beside `path` that no other run picks: the same directory, so that the rename is
// one step of the file system.
std::string TemporaryBeside(const std::string& path) {
  // The random suffix keeps runs apart; staying in the index's directory lets the rename replace
  // the index in one step while a running search keeps the file it opened.
  return path + ".new-" + index::RandomHex(8);
}

}  // namespace

IndexRunResult IndexSite(Platform& platform, std::string_view site_path,
                         const std::function<void(const IndexProgress&)>& progress) {
  IndexRunResult result;
  const auto note = [&](std::string line) { result.notes.push_back(std::move(line)); };
  const ToolSiteFile file = ReadToolSiteFile(site_path);
  // A site file with errors ends the run before any file is made; its error lines become the
  // notes.
  if (!file.error_lines.empty()) {
    result.notes = file.error_lines;
    result.exit_code = 2;
    return result;
  }
  const Site& site = file.reading.site;
  if (site.index.empty()) {
    note(std::string(site_path) + ": the site file names no index (index = FILE)");
    result.exit_code = 2;
    return result;
  }
  const std::string index_path = SiteIndexPath(site_path, site.index);
  const std::string temporary = TemporaryBeside(index_path);
  index::IndexWriter writer;
  // Records the writer's error, removes the temporary file whatever the outcome, and returns the
  // result with exit code 2.
  const auto give_up = [&]() {
    note("index " + temporary + " " + writer.error());
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    result.exit_code = 2;
    return result;
  };
  if (!writer.Begin(temporary)) return give_up();

  IndexProgress at;
  at.areas = site.areas.size();
  std::size_t indexed = 0;
  for (const SiteArea& area : site.areas) {
    // Counted before the report, so the first area shows as "area 1 of N".
    ++at.area;
    if (progress) progress(at);
    const std::string path = AreaListingPath(site_path, area.listing);
    const std::string left_out = "area " + area.id + ": listing " + path + " ";
    // A listing with no stamp is skipped before StartArea, so the writer gets nothing for it.
    const std::optional<Platform::FileStamp> before = platform.StampOf(path);
    if (!before) {
      note(left_out + "not found; left out");
      continue;
    }
    // A new wrapper for each area, so hash, byte count and notes start empty.
    IndexingPlatform reading(platform);
    writer.StartArea(area);
    IndexingSink sink(area, writer, at, progress);
    bool read = false;
    {
      AccessPolicy policy(reading);
      TextIo io(policy);
      ListingOpening opening = policy.OpenListing(path);
      int error = opening.error;
      if (!opening.verdict.there()) {
        reading.Note(AbsenceLine(opening.verdict));
      } else if (error == 0) {
        error = ReadListing(io, opening.file, sink).error.number;
      }
      if (error != 0) {
        // An error with no words is shown by its number.
        const std::string_view words = IoErrorWords(error);
        reading.Note(words.empty() ? "I/O error " + std::to_string(error) : std::string(words));
      }
      // The area counts as read only when the listing exists and neither opening nor reading
      // failed.
      read = opening.verdict.there() && error == 0;
    }
    const std::optional<Platform::FileStamp> after = platform.StampOf(path);
    if (!read) {
      // The reader's notes reach the output only for an area that is left out.
      for (const std::string& line : reading.notes()) note("area " + area.id + ": " + line);
      note(left_out + "cannot be read; left out");
      writer.EndArea(std::nullopt);
    } else if (!after || !index::SameStamp(*before, *after) ||
               reading.bytes_read() != before->size) {
      note(left_out + "changed while it was read; left out (run areasearch-index again)");
      writer.EndArea(std::nullopt);
    } else {
      writer.EndArea(index::ListingIdentity{*before, reading.hash()});
      ++indexed;
    }
    // A writer failure in any area abandons the whole index.
    if (!writer.ok()) return give_up();
  }
  if (!writer.Finish()) return give_up();
  std::error_code error;
  // The rename replaces an existing index; on failure the temporary file is removed, reusing the
  // same error_code.
  std::filesystem::rename(temporary, index_path, error);
  if (error) {
    note("index " + index_path + " cannot be replaced: " + error.message());
    std::filesystem::remove(temporary, error);
    result.exit_code = 2;
    return result;
  }
  result.summary = index_path + ": " + std::to_string(indexed) + " of " +
                   std::to_string(site.areas.size()) + " areas, " + std::to_string(at.rows) +
                   " rows\n";
  // Any area left out makes the exit code 1, e.g. 3 of 4 areas indexed.
  result.exit_code = indexed == site.areas.size() ? 0 : 1;
  return result;
}

}  // namespace areasearch
