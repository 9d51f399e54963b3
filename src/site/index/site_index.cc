#include "site/index/site_index.h"

#include <algorithm>
#include <utility>

#include "site/index/candidate_terms.h"
#include "site/index/index_format.h"
#include "site/index/sqlite_db.h"
#include "webtext/fold.h"

namespace areasearch::index {
namespace {

// A short term asks for at most this many trigrams; one that begins more narrows too
// little to pay for its query.
constexpr std::size_t kMostShortTermGrams = 64;
// Where at most one row in this many passes `since`, the rows are found by their day (and
// sorted back into page order); else all are read in page order.
constexpr std::int64_t kFewSinceShare = 8;
// How many of a long term's trigrams are asked for: its rarest.
constexpr std::size_t kRarestGrams = 2;
// The pages of the index file kept in memory: the B-trees' upper levels and the lists that
// a full-text query reads on, not every page a search reads once.
constexpr int kCachedPages = 64;

// Where the bytes that begin with `start` end in byte order: `start` with its last byte
// raised (a UTF-8 text never ends in 0xFF).
std::string PastPrefix(std::string_view start) {
  std::string past(start);
  past.back() = static_cast<char>(static_cast<unsigned char>(past.back()) + 1);
  return past;
}

}  // namespace

SiteIndex::SiteIndex() : db_(std::make_unique<Database>()) {}
SiteIndex::~SiteIndex() = default;

std::unique_ptr<SiteIndex> SiteIndex::Open(const std::string& path, std::string& why) {
  std::unique_ptr<SiteIndex> index(new SiteIndex());
  if (!index->Load(path, why)) return nullptr;
  return index;
}

bool SiteIndex::Load(const std::string& path, std::string& why) {
  Database& db = *db_;
  const auto failed = [&](std::string reason) {
    why = db.ok() ? std::move(reason) : db.error();
    return false;
  };
  if (!db.OpenForReading(path)) return failed("");
  const std::optional<std::int64_t> application = db.Integer("PRAGMA application_id");
  if (!application) return failed("");
  if (*application != kApplicationId) return failed("is not an index of areasearch-index");
  const std::optional<std::int64_t> version = db.Integer("PRAGMA user_version");
  if (version != kFormatVersion) {
    return failed("has index format " + std::to_string(version.value_or(0)) + ", not " +
                  std::to_string(kFormatVersion));
  }
  // A small page cache: a search reads each candidate's page once, and memory the cache
  // reuses costs no new page of the process.
  db.Run("PRAGMA cache_size=" + std::to_string(kCachedPages) + ";");
  {
    Statement meta(db, "SELECT value FROM meta WHERE key = 'program'");
    if (!meta.Step() || meta.Bytes(0) != AREASEARCH_VERSION) {
      return failed("was made by another version of areasearch-index");
    }
    Statement unicode(db, "SELECT value FROM meta WHERE key = 'unicode'");
    if (!unicode.Step() || unicode.Bytes(0) != webtext::kUnicodeVersion) {
      return failed("was made with other Unicode tables");
    }
  }
  Statement areas(db,
                  "SELECT id, number, listing, charset, dates, device, inode, size, "
                  "modified_seconds, modified_nanoseconds, hash, first_row, row_count, head "
                  "FROM areas");
  while (areas.Step()) {
    IndexedArea area;
    area.number = areas.Integer(1);
    area.listing.assign(areas.Bytes(2));
    area.charset = areas.Integer(3);
    area.dates = areas.Integer(4);
    Platform::FileStamp& stamp = area.identity.stamp;
    stamp.device = static_cast<std::uint64_t>(areas.Integer(5));
    stamp.inode = static_cast<std::uint64_t>(areas.Integer(6));
    stamp.size = static_cast<std::uint64_t>(areas.Integer(7));
    stamp.modified_seconds = areas.Integer(8);
    stamp.modified_nanoseconds = static_cast<std::uint32_t>(areas.Integer(9));
    area.identity.hash = static_cast<std::uint64_t>(areas.Integer(10));
    area.first_row = areas.Integer(11);
    area.row_count = areas.Integer(12);
    area.head.assign(areas.Bytes(13));
    areas_.emplace(std::string(areas.Bytes(0)), std::move(area));
  }
  if (!db.ok()) return failed("");
  return true;
}

const IndexedArea* SiteIndex::Find(const SiteArea& area) const {
  const auto found = areas_.find(area.id);
  return found == areas_.end() ? nullptr : &found->second;
}

Coverage SiteIndex::Covers(const SiteArea& area,
                           const std::optional<Platform::FileStamp>& stamp) const {
  const IndexedArea* indexed = Find(area);
  if (indexed == nullptr) return Coverage::kNew;
  // The rows' texts and days hang on the charset and the date order as well as on the
  // listing's bytes.
  if (!stamp || indexed->listing != area.listing ||
      indexed->charset != static_cast<std::int64_t>(area.charset) ||
      indexed->dates != static_cast<std::int64_t>(area.dates) ||
      !SameStamp(indexed->identity.stamp, *stamp)) {
    return Coverage::kChanged;
  }
  return Coverage::kCovered;
}

const std::string& SiteIndex::failure() const { return db_->error(); }

Statement& SiteIndex::Prepared(const std::string& sql) {
  std::unique_ptr<Statement>& statement = statements_[sql];
  if (statement == nullptr) {
    statement = std::make_unique<Statement>(*db_, sql);
  } else {
    statement->Reset();
  }
  return *statement;
}

std::int64_t SiteIndex::RowsHolding(std::string_view gram) {
  Statement& count = Prepared("SELECT rows FROM gram_counts WHERE gram = ?1");
  count.BindText(1, gram);
  return count.Step() ? count.Integer(0) : 0;
}

std::optional<std::vector<std::string>> SiteIndex::GramsBeginningWith(std::string_view start,
                                                                      std::size_t limit) {
  Statement& grams =
      Prepared("SELECT gram FROM gram_counts WHERE gram >= ?1 AND gram < ?2 LIMIT ?3");
  // As texts: a blob sorts after every text.
  const std::string past = PastPrefix(start);
  grams.BindText(1, start);
  grams.BindText(2, past);
  grams.Bind(3, static_cast<std::int64_t>(limit) + 1);
  std::vector<std::string> found;
  while (grams.Step()) found.emplace_back(grams.Bytes(0));
  if (!db_->ok() || found.size() > limit) return std::nullopt;
  return found;
}

TermNarrowing SiteIndex::TermRows(std::string_view folded) {
  std::vector<std::string_view> grams = TermGrams(folded);
  if (grams.empty()) {
    std::optional<std::vector<std::string>> begun = GramsBeginningWith(folded, kMostShortTermGrams);
    return begun ? ShortTermNarrowing(*begun) : TermNarrowing{};
  }
  // The rarest of the term's trigrams narrow most; a trigram no row holds, all the way.
  std::vector<std::pair<std::int64_t, std::string_view>> counted;
  for (std::string_view gram : grams) counted.emplace_back(RowsHolding(gram), gram);
  std::sort(counted.begin(), counted.end());
  if (counted.front().first == 0) return TermNarrowing{TermNarrowing::kNoRow, {}};
  std::vector<std::string_view> rarest;
  for (std::size_t i = 0; i < counted.size() && i < kRarestGrams; ++i) {
    rarest.push_back(counted[i].second);
  }
  return AllOfGrams(rarest);
}

const TermNarrowing& SiteIndex::QueryRows(const SiteQuery& query, bool any) {
  if (narrowed_query_ != &query) {
    narrowed_query_ = &query;
    term_rows_.clear();
    for (const QueryTerm& term : query.terms) term_rows_.push_back(TermRows(term.folded));
    for (std::optional<TermNarrowing>& together : together_) together.reset();
  }
  std::optional<TermNarrowing>& together = together_[any ? 1 : 0];
  if (!together) together = Together(term_rows_, any);
  return *together;
}

bool SiteIndex::FewSince(const IndexedArea& area, Day since) {
  // Counted on the day index alone, without reading a row.
  Statement& count = Prepared("SELECT count(*) FROM rows WHERE area = ?1 AND day >= ?2");
  count.Bind(1, area.number);
  count.Bind(2, since);
  return count.Step() && count.Integer(0) * kFewSinceShare <= area.row_count;
}

bool SiteIndex::Candidates(const IndexedArea& area, const SiteQuery& query, bool each_term,
                           IndexedRowSink& sink) {
  if (!db_->ok()) return false;
  const TermNarrowing& together = QueryRows(query, each_term && query.terms.size() >= 2);
  if (together.kind == TermNarrowing::kNoRow) return db_->ok();

  constexpr std::string_view kColumns =
      "SELECT rows.target, rows.name, rows.date, rows.size, rows.description, rows.row FROM ";
  std::string sql(kColumns);
  if (together.kind == TermNarrowing::kSome) {
    sql +=
        "grams CROSS JOIN rows ON rows.row = grams.rowid WHERE grams MATCH ?1 AND "
        "grams.rowid >= ?2";
    if (query.since) sql += " AND rows.day >= ?4";
    sql += " ORDER BY grams.rowid";
    return TrigramCandidates(area, sql, together.expression, query, sink);
  }
  if (query.since && FewSince(area, query.since->day)) {
    sql += "rows WHERE rows.area = ?5 AND rows.day >= ?4 ORDER BY rows.row";
  } else if (query.since) {
    // Most rows pass: read them in page order rather than sort them.
    sql += "rows NOT INDEXED WHERE rows.row BETWEEN ?2 AND ?3 AND rows.day >= ?4";
  } else {
    sql += "rows WHERE rows.row BETWEEN ?2 AND ?3 ORDER BY rows.row";
  }
  Statement& rows = Prepared(sql);
  rows.Bind(2, area.first_row);
  rows.Bind(3, area.first_row + area.row_count - 1);
  if (query.since) rows.Bind(4, query.since->day);
  rows.Bind(5, area.number);
  while (rows.Step()) GiveRow(rows, sink);
  return db_->ok();
}

bool SiteIndex::TrigramCandidates(const IndexedArea& area, const std::string& sql,
                                  const std::string& expression, const SiteQuery& query,
                                  IndexedRowSink& sink) {
  // One query runs on from area to area, which follow one another in the index as in the
  // site file: a full-text query costs more to start than to go on.
  std::string key = sql;
  key += '\0';
  key += expression;
  if (query.since) key += '\0' + std::to_string(query.since->day);
  Cursor& cursor = cursor_;
  const bool goes_on = cursor.statement != nullptr && cursor.key == key &&
                       area.first_row >= cursor.start &&
                       (!cursor.pending || cursor.pending_row >= area.first_row);
  if (!goes_on) {
    cursor.statement = &Prepared(sql);
    cursor.key = std::move(key);
    cursor.start = area.first_row;
    cursor.statement->BindText(1, expression);
    cursor.statement->Bind(2, area.first_row);
    if (query.since) cursor.statement->Bind(4, query.since->day);
    Advance();
  }
  const std::int64_t last = area.first_row + area.row_count - 1;
  while (cursor.pending && cursor.pending_row <= last) {
    GiveRow(*cursor.statement, sink);
    Advance();
  }
  return db_->ok();
}

void SiteIndex::Advance() {
  cursor_.pending = cursor_.statement->Step();
  if (cursor_.pending) cursor_.pending_row = cursor_.statement->Integer(5);
}

void SiteIndex::GiveRow(Statement& rows, IndexedRowSink& sink) {
  {
    target_.assign(rows.Bytes(0));
    text_.name.assign(rows.Bytes(1));
    text_.date.assign(rows.Bytes(2));
    text_.size.assign(rows.Bytes(3));
    const std::string_view description = rows.Bytes(4);
    std::size_t count = 0;
    for (std::size_t at = 0; at < description.size();) {
      std::size_t end = description.find('\n', at);
      if (end == std::string_view::npos) end = description.size();
      if (text_.description.size() <= count) text_.description.emplace_back();
      text_.description[count++].assign(description.substr(at, end - at));
      at = end + 1;
    }
    text_.description_count = count;
    sink.TakeIndexedRow(text_, target_);
  }
}

}  // namespace areasearch::index
