#include "site/index/site_index.h"

#include <algorithm>
#include <utility>

#include "site/index/folded_block.h"
#include "site/index/gram_postings.h"
#include "site/index/index_format.h"
#include "site/index/sqlite_db.h"
#include "webtext/fold.h"

namespace areasearch::index {
namespace {

// Where at most one row in this many passes `since`, the rows are found by their day (and
// sorted back into page order), then judged by the caller.
constexpr std::int64_t kFewSinceShare = 8;
// A term of two bytes asks for at most this many grams, those it begins.
constexpr std::size_t kMostShortTermGrams = 64;
// How many of a long term's grams are asked for: its rarest.
constexpr std::size_t kRarestGrams = 3;
// The pages of the index file kept in memory: the B-trees' upper levels and the leaves in
// use, not every page a search reads once. Each page first held costs the process 64 KB
// of new memory, whose first touches cost more than reading the page again: 32 pages made
// a rare word's search a third slower than 8.
constexpr int kCachedPages = 8;
// A key at most this far ahead of a cursor is reached by stepping.
constexpr std::int64_t kStepAhead = 16;

}  // namespace

class SiteIndex::KeyCursor final {
 public:
  KeyCursor(Database& db, const std::string& sql, int key_column)
      : statement_(db, sql), key_column_(key_column) {}

  // Stands on the row of key `key`; false where there is none.
  bool SeekTo(std::int64_t key) {
    if (!on_row_ || key < key_ || key - key_ > kStepAhead) {
      statement_.Reset();
      statement_.Bind(1, key);
      Step();
    }
    while (on_row_ && key_ < key) Step();
    return on_row_ && key_ == key;
  }
  Statement& statement() { return statement_; }

 private:
  void Step() {
    on_row_ = statement_.Step();
    if (on_row_) key_ = statement_.Integer(key_column_);
  }

  Statement statement_;
  const int key_column_;
  bool on_row_ = false;
  std::int64_t key_ = 0;
};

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
  Statement areas(
      db,
      "SELECT id, number, listing, charset, dates, device, inode, size, "
      "modified_seconds, modified_nanoseconds, hash, first_row, row_count, first_block, "
      "block_count, head "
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
    area.first_block = areas.Integer(13);
    area.block_count = areas.Integer(14);
    area.head.assign(areas.Bytes(15));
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

bool SiteIndex::ReadBlocks(std::uint32_t gram, std::vector<std::uint32_t>& blocks) {
  Statement& lists = Prepared("SELECT blocks FROM postings WHERE gram = ?1 ORDER BY segment");
  lists.Bind(1, gram);
  while (lists.Step()) {
    if (!DecodeBlocks(lists.Bytes(0), blocks)) {
      db_->Fail("holds a damaged gram list");
      return false;
    }
  }
  return db_->ok();
}

std::optional<std::vector<std::uint32_t>> SiteIndex::TermBlocks(std::string_view folded) {
  std::vector<std::uint32_t> blocks;
  std::vector<std::uint32_t> list;
  if (folded.size() == 2) {
    // The blocks that hold one of the grams the term begins, unless it begins so many that
    // they narrow too little to pay for their lists.
    Statement& begun =
        Prepared("SELECT gram FROM gram_counts WHERE gram BETWEEN ?1 AND ?2 LIMIT ?3");
    begun.Bind(1, GramKey(folded[0], folded[1], 0));
    begun.Bind(2, GramKey(folded[0], folded[1], '\xFF'));
    begun.Bind(3, static_cast<std::int64_t>(kMostShortTermGrams) + 1);
    std::vector<std::uint32_t> grams;
    while (begun.Step()) grams.push_back(static_cast<std::uint32_t>(begun.Integer(0)));
    if (grams.size() > kMostShortTermGrams) return std::nullopt;
    for (const std::uint32_t gram : grams) {
      list.clear();
      if (!ReadBlocks(gram, list)) return blocks;
      Unite(blocks, list);
    }
    return blocks;
  }
  const std::vector<std::uint32_t> keys = TermGramKeys(folded);
  if (keys.empty()) return std::nullopt;
  // The rarest of the term's grams narrow most; a gram no block holds, all the way.
  std::vector<std::pair<std::int64_t, std::uint32_t>> counted;
  Statement& count = Prepared("SELECT blocks FROM gram_counts WHERE gram = ?1");
  for (const std::uint32_t key : keys) {
    count.Reset();
    count.Bind(1, key);
    counted.emplace_back(count.Step() ? count.Integer(0) : 0, key);
  }
  std::sort(counted.begin(), counted.end());
  if (counted.front().first == 0) return blocks;
  for (std::size_t i = 0; i < counted.size() && i < kRarestGrams; ++i) {
    list.clear();
    if (!ReadBlocks(counted[i].second, list)) return blocks;
    if (i == 0) {
      blocks.swap(list);
    } else {
      Intersect(blocks, list);
    }
    if (blocks.empty()) break;
  }
  return blocks;
}

const std::optional<std::vector<std::uint32_t>>& SiteIndex::QueryBlocks(const SiteQuery& query,
                                                                        bool any) {
  std::string terms;
  for (const QueryTerm& term : query.terms) {
    terms += std::to_string(term.folded.size());
    terms += ':';
    terms += term.folded;
  }
  if (terms != narrowed_terms_) {
    narrowed_terms_ = std::move(terms);
    together_known_[0] = together_known_[1] = false;
  }
  std::optional<std::vector<std::uint32_t>>& together = together_[any ? 1 : 0];
  if (together_known_[any ? 1 : 0]) return together;
  together_known_[any ? 1 : 0] = true;
  together.reset();
  bool first = true;
  for (const QueryTerm& term : query.terms) {
    std::optional<std::vector<std::uint32_t>> blocks = TermBlocks(term.folded);
    if (any) {
      // Any one term: one that cannot narrow lets every block through.
      if (!blocks) {
        together.reset();
        return together;
      }
      if (first) {
        together = std::move(blocks);
      } else {
        Unite(*together, *blocks);
      }
      first = false;
    } else if (blocks) {
      if (!together) {
        together = std::move(blocks);
      } else {
        Intersect(*together, *blocks);
      }
    }
  }
  return together;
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
  // Where few rows pass `since`, they are found by their day and judged by the caller.
  const bool few_since = query.since && FewSince(area, query.since->day);
  if (query.terms.empty() || few_since) return RowsByDay(area, query, few_since, sink);
  return JudgedRows(area, query, each_term && query.terms.size() >= 2, sink);
}

bool SiteIndex::RowsByDay(const IndexedArea& area, const SiteQuery& query, bool few_since,
                          IndexedRowSink& sink) {
  const std::int64_t last = area.first_row + area.row_count - 1;
  if (!query.since) {
    // No term and no since: every row matches, and only those the sink needs are read.
    for (std::int64_t row = area.first_row; row <= last; ++row) {
      if (!sink.TakeIndexedMatch() && !GiveRow(row, sink)) break;
    }
    return db_->ok();
  }
  std::string sql =
      "SELECT rows.target, rows.name, rows.date, rows.size, rows.description, rows.row FROM ";
  if (few_since) {
    sql += "rows WHERE rows.area = ?5 AND rows.day >= ?4 ORDER BY rows.row";
  } else {
    // Most rows pass: read them in page order rather than sort them.
    sql += "rows NOT INDEXED WHERE rows.row BETWEEN ?2 AND ?3 AND rows.day >= ?4";
  }
  Statement& rows = Prepared(sql);
  rows.Bind(2, area.first_row);
  rows.Bind(3, last);
  rows.Bind(4, query.since->day);
  rows.Bind(5, area.number);
  while (rows.Step()) GiveRowAt(rows, sink);
  return db_->ok();
}

bool SiteIndex::JudgedRows(const IndexedArea& area, const SiteQuery& query, bool each_term,
                           IndexedRowSink& sink) {
  const std::optional<std::vector<std::uint32_t>>& narrowed = QueryBlocks(query, each_term);
  if (!db_->ok()) return false;
  if (blocks_ == nullptr) {
    blocks_ = std::make_unique<KeyCursor>(
        *db_,
        "SELECT first_row, row_count, ends, days, text, block FROM blocks WHERE block >= ?1 "
        "ORDER BY block",
        5);
  }
  const BlockJudge judge(query.terms, query.in);
  const std::uint32_t wanted = each_term ? 0 : judge.all();
  const std::int64_t first = area.first_block;
  const std::int64_t end = area.first_block + area.block_count;
  std::size_t at = 0;
  if (narrowed) {
    at = static_cast<std::size_t>(
        std::lower_bound(narrowed->begin(), narrowed->end(), static_cast<std::uint32_t>(first)) -
        narrowed->begin());
  }
  FoldedBlock block;
  for (std::int64_t number = first;; ++number) {
    if (narrowed) {
      if (at == narrowed->size()) break;
      number = (*narrowed)[at++];
    }
    if (number >= end) break;
    if (!blocks_->SeekTo(number)) {
      if (db_->ok()) db_->Fail("lacks a block of an area");
      return false;
    }
    Statement& row = blocks_->statement();
    const std::int64_t first_row = row.Integer(0);
    const std::int64_t rows = row.Integer(1);
    if (rows <= 0 ||
        !block.Set(static_cast<std::size_t>(rows), row.Bytes(4), row.Bytes(2), row.Bytes(3))) {
      db_->Fail("holds a damaged block");
      return false;
    }
    judge.Judge(block, held_);
    for (std::size_t i = 0; i < block.rows(); ++i) {
      const std::uint32_t held = held_[i];
      if (each_term ? held == 0 : held != wanted) continue;
      if (query.since) {
        const std::optional<Day> day = block.day(i);
        if (!day || *day < query.since->day) continue;
      }
      if (!each_term && sink.TakeIndexedMatch()) continue;
      if (!GiveRow(first_row + static_cast<std::int64_t>(i), sink)) return false;
    }
  }
  return db_->ok();
}

bool SiteIndex::GiveRow(std::int64_t row, IndexedRowSink& sink) {
  if (rows_ == nullptr) {
    rows_ = std::make_unique<KeyCursor>(
        *db_,
        "SELECT target, name, date, size, description, row FROM rows WHERE row >= ?1 ORDER BY "
        "row",
        5);
  }
  if (!rows_->SeekTo(row)) {
    if (db_->ok()) db_->Fail("lacks a row of an area");
    return false;
  }
  GiveRowAt(rows_->statement(), sink);
  return true;
}

void SiteIndex::GiveRowAt(Statement& rows, IndexedRowSink& sink) {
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

}  // namespace areasearch::index
