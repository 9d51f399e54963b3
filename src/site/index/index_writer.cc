#include "site/index/index_writer.h"

#include "site/index/index_format.h"
#include "webtext/fold.h"

namespace areasearch::index {
namespace {

// The bytes of gram lists kept in memory before they are written out as a segment.
constexpr std::size_t kSegmentBytes = 64u << 20;

}  // namespace

bool IndexWriter::Begin(const std::string& path) {
  if (!db_.Create(path)) return false;
  // The file is new and is renamed over the old one only when it is whole, so a crash
  // leaves a temporary file, never a half-made index: no journal is needed (an area left
  // out is deleted, never rolled back).
  // Large pages: a search reads blocks of folded texts of some kilobytes each, in order.
  db_.Run(
      "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA page_size=65536; PRAGMA "
      "cache_size=-65536;");
  db_.Run("PRAGMA application_id=" + std::to_string(kApplicationId) +
          "; PRAGMA user_version=" + std::to_string(kFormatVersion) + ";");
  db_.Run(kSchema);
  db_.Run("BEGIN;");
  {
    Statement meta(db_, "INSERT INTO meta(key, value) VALUES (?1, ?2)");
    for (const auto& [key, value] :
         {std::pair<std::string_view, std::string_view>{"program", AREASEARCH_VERSION},
          {"unicode", webtext::kUnicodeVersion}}) {
      meta.BindText(1, key);
      meta.BindBlob(2, value);
      meta.Execute();
    }
  }
  insert_row_ = std::make_unique<Statement>(
      db_,
      "INSERT INTO rows(row, area, target, name, date, size, description, day) VALUES (?1, ?2, "
      "?3, ?4, ?5, ?6, ?7, ?8)");
  insert_block_ = std::make_unique<Statement>(
      db_,
      "INSERT INTO blocks(block, first_row, row_count, ends, days, text) VALUES (?1, ?2, ?3, "
      "?4, ?5, ?6)");
  insert_postings_ = std::make_unique<Statement>(
      db_, "INSERT INTO postings(gram, segment, blocks) VALUES (?1, ?2, ?3)");
  insert_area_ = std::make_unique<Statement>(
      db_,
      "INSERT INTO areas(id, number, listing, charset, dates, device, inode, size, "
      "modified_seconds, modified_nanoseconds, hash, first_row, row_count, first_block, "
      "block_count, head) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, "
      "?15, ?16)");
  return db_.ok();
}

void IndexWriter::StartArea(const SiteArea& area) {
  area_ = &area;
  head_.clear();
  ++area_number_;
  first_row_ = next_row_;
  first_block_ = next_block_;
  block_.Clear();
  block_first_row_ = next_row_;
}

void IndexWriter::EndBlock() {
  if (block_.rows() == 0) return;
  Statement& block = *insert_block_;
  block.Bind(1, next_block_);
  block.Bind(2, block_first_row_);
  block.Bind(3, static_cast<std::int64_t>(block_.rows()));
  block.BindBlob(4, block_.ends());
  block.BindBlob(5, block_.days());
  block.BindBlob(6, block_.text());
  block.Execute();
  ++next_block_;
  block_.Clear();
  block_first_row_ = next_row_;
  if (postings_->pending_bytes() >= kSegmentBytes) FlushPostings();
}

void IndexWriter::FlushPostings() {
  ++segment_;
  postings_->Flush([&](std::uint32_t gram, std::string_view blocks) {
    Statement& insert = *insert_postings_;
    insert.Bind(1, gram);
    insert.Bind(2, segment_);
    insert.BindBlob(3, blocks);
    insert.Execute();
  });
}

void IndexWriter::AddHeadLine(std::string_view line) {
  // The reader's lines never hold a line feed.
  head_.append(line);
  head_ += '\n';
}

void IndexWriter::AddRow(const RowText& text, std::string_view target, std::optional<Day> day) {
  description_.clear();
  joined_.clear();
  for (std::size_t i = 0; i < text.description_count; ++i) {
    // Shown lines never hold a line feed (white space shows as a blank); the matcher
    // joins them with a blank.
    if (i != 0) {
      description_ += '\n';
      joined_ += ' ';
    }
    description_ += text.description[i];
    joined_ += text.description[i];
  }
  webtext::FoldInto(text.name, folded_name_);
  webtext::FoldInto(joined_, folded_description_);
  Statement& row = *insert_row_;
  row.Bind(1, next_row_);
  row.Bind(2, area_number_);
  row.BindBlob(3, target);
  row.BindBlob(4, text.name);
  row.BindBlob(5, text.date);
  row.BindBlob(6, text.size);
  row.BindBlob(7, description_);
  if (day) {
    row.Bind(8, *day);
  } else {
    row.BindNull(8);
  }
  row.Execute();
  if (block_.rows() == 0) postings_->StartBlock(static_cast<std::uint32_t>(next_block_));
  postings_->AddText(folded_name_);
  postings_->AddText(folded_description_);
  block_.AddRow(folded_name_, folded_description_, day);
  ++next_row_;
  if (block_.rows() == kBlockRows) EndBlock();
}

void IndexWriter::EndArea(const std::optional<ListingIdentity>& identity) {
  EndBlock();
  if (!identity) {
    // Its rows and blocks go; their numbers are not given again, so the gram lists that name
    // its blocks name no block any area claims.
    Statement drop_rows(db_, "DELETE FROM rows WHERE row >= ?1");
    drop_rows.Bind(1, first_row_);
    drop_rows.Execute();
    Statement drop_blocks(db_, "DELETE FROM blocks WHERE block >= ?1");
    drop_blocks.Bind(1, first_block_);
    drop_blocks.Execute();
    return;
  }
  Statement& area = *insert_area_;
  area.BindText(1, area_->id);
  area.Bind(2, area_number_);
  area.BindBlob(3, area_->listing);
  area.Bind(4, static_cast<std::int64_t>(area_->charset));
  area.Bind(5, static_cast<std::int64_t>(area_->dates));
  area.Bind(6, static_cast<std::int64_t>(identity->stamp.device));
  area.Bind(7, static_cast<std::int64_t>(identity->stamp.inode));
  area.Bind(8, static_cast<std::int64_t>(identity->stamp.size));
  area.Bind(9, identity->stamp.modified_seconds);
  area.Bind(10, identity->stamp.modified_nanoseconds);
  area.Bind(11, static_cast<std::int64_t>(identity->hash));
  area.Bind(12, first_row_);
  area.Bind(13, next_row_ - first_row_);
  area.Bind(14, first_block_);
  area.Bind(15, next_block_ - first_block_);
  area.BindBlob(16, next_row_ == first_row_ ? std::string_view() : std::string_view(head_));
  area.Execute();
}

bool IndexWriter::Finish() {
  FlushPostings();
  {
    // How many blocks hold each gram: a query asks for a term's rarest ones.
    Statement count(db_, "INSERT INTO gram_counts(gram, blocks) VALUES (?1, ?2)");
    postings_->ForEachCount([&](std::uint32_t gram, std::uint32_t blocks) {
      count.Bind(1, gram);
      count.Bind(2, blocks);
      count.Execute();
    });
  }
  postings_.reset();
  db_.Run(kDayIndex);
  db_.Run("COMMIT;");
  insert_row_.reset();
  insert_block_.reset();
  insert_postings_.reset();
  insert_area_.reset();
  db_.Run("PRAGMA optimize;");
  return db_.ok();
}

}  // namespace areasearch::index
