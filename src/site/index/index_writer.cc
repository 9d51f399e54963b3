#include "site/index/index_writer.h"

#include "site/index/index_format.h"
#include "webtext/fold.h"

namespace areasearch::index {

bool IndexWriter::Begin(const std::string& path) {
  if (!db_.Create(path)) return false;
  // The file is new and is renamed over the old one only when it is whole, so a crash
  // leaves a temporary file, never a half-made index: no journal is needed (an area left
  // out is deleted, never rolled back).
  db_.Run(
      "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA page_size=4096; PRAGMA "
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
  insert_grams_ =
      std::make_unique<Statement>(db_, "INSERT INTO grams(rowid, text) VALUES (?1, ?2)");
  insert_area_ = std::make_unique<Statement>(
      db_,
      "INSERT INTO areas(id, number, listing, charset, dates, device, inode, size, "
      "modified_seconds, modified_nanoseconds, hash, first_row, row_count, head) VALUES (?1, "
      "?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)");
  return db_.ok();
}

void IndexWriter::StartArea(const SiteArea& area) {
  area_ = &area;
  head_.clear();
  ++area_number_;
  first_row_ = next_row_;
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
  grams_.assign(folded_name_);
  grams_ += kGramsSeparator;
  grams_ += folded_description_;
  grams_ += kGramsSeparator;
  insert_grams_->Bind(1, next_row_);
  insert_grams_->BindText(2, grams_);
  insert_grams_->Execute();
  ++next_row_;
}

void IndexWriter::EndArea(const std::optional<ListingIdentity>& identity) {
  if (!identity) {
    // Its rows go; their numbers are not given again, so the trigrams they left find no row
    // (a query joins each trigram's rows to the rows table, and no area claims them).
    Statement drop(db_, "DELETE FROM rows WHERE row >= ?1");
    drop.Bind(1, first_row_);
    drop.Execute();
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
  area.BindBlob(14, next_row_ == first_row_ ? std::string_view() : std::string_view(head_));
  area.Execute();
}

bool IndexWriter::Finish() {
  db_.Run(kDayIndex);
  // One segment of trigrams: a query then reads one list per trigram.
  db_.Run("INSERT INTO grams(grams) VALUES ('optimize');");
  // How many rows hold each trigram: a query asks for a term's rarest ones.
  db_.Run("INSERT INTO gram_counts(gram, rows) SELECT term, doc FROM grams_vocabulary;");
  db_.Run("COMMIT;");
  insert_row_.reset();
  insert_grams_.reset();
  insert_area_.reset();
  db_.Run("PRAGMA optimize;");
  return db_.ok();
}

}  // namespace areasearch::index
