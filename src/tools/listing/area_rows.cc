#include "tools/listing/area_rows.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "tools/listing/page_text.h"

namespace areasearch {
namespace {

// Days since 1970-01-01 as a civil date (the proleptic Gregorian calendar).
LocalDate CivilDay(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t of_era = days - era * 146097;
  const std::int64_t year_of_era =
      (of_era - of_era / 1460 + of_era / 36524 - of_era / 146096) / 365;
  const std::int64_t day_of_year =
      of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t shifted_month = (5 * day_of_year + 2) / 153;
  const int day = static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  const int month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
  const std::int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  return LocalDate{static_cast<int>(year), month, day};
}

// A file that may get a row, with its name folded once for the comparisons.
struct Candidate {
  const DirectoryEntry* entry;
  std::string folded;
};

bool NameBefore(const Candidate& a, const Candidate& b) {
  if (a.folded != b.folded) return a.folded < b.folded;
  return a.entry->name < b.entry->name;
}

// Names are shown as UTF-8 where they are, else in the descriptions' set.
std::string ShownFileName(std::string_view name, Charset description_charset) {
  return PageText(name, IsValidUtf8(name) ? Charset::kUtf8 : description_charset);
}

}  // namespace

std::optional<RowOrder> RowOrderNamed(std::string_view name) {
  if (name == "listed") return RowOrder::kListed;
  if (name == "name") return RowOrder::kName;
  if (name == "date") return RowOrder::kDate;
  return std::nullopt;
}

std::string FoldedName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return folded;
}

std::string ShownName(std::string_view name) {
  std::string shown;
  for (char c : name) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      shown += escape;
    } else {
      shown += c;
    }
  }
  return shown;
}

std::string PageDate(const DirectoryEntry& entry) {
  LocalDate date = entry.modified_date;
  if (date.year == 0) {
    const std::int64_t seconds = entry.modified;
    date = CivilDay(seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400));
  }
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

AreaRows BuildAreaRows(const std::vector<DirectoryEntry>& entries,
                       const std::vector<FileDescription>& descriptions,
                       const AreaSettings& settings) {
  AreaRows rows;
  std::vector<std::string> left_out;
  for (const std::string& name : settings.left_out) left_out.push_back(FoldedName(name));
  // The files that may get a row, in name order, and where each folded name stands.
  std::vector<Candidate> candidates;
  // Names of subdirectories and the like, which DESCRIPT.ION describes too.
  std::vector<std::string> other_names;
  for (const DirectoryEntry& entry : entries) {
    if (!entry.is_regular_file) {
      other_names.push_back(FoldedName(entry.name));
      continue;
    }
    std::string folded = FoldedName(entry.name);
    if (std::find(left_out.begin(), left_out.end(), folded) != left_out.end()) continue;
    candidates.push_back(Candidate{&entry, std::move(folded)});
  }
  std::sort(candidates.begin(), candidates.end(), NameBefore);
  std::sort(other_names.begin(), other_names.end());
  std::vector<const DirectoryEntry*> files;
  files.reserve(candidates.size());
  std::unordered_map<std::string_view, std::vector<std::size_t>> by_folded_name;
  for (const Candidate& candidate : candidates) {
    by_folded_name[candidate.folded].push_back(files.size());
    files.push_back(candidate.entry);
  }

  // Which description each file takes, and the files in listed order.
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> description_of(files.size(), kNone);
  std::vector<std::size_t> listed;
  for (std::size_t d = 0; d < descriptions.size(); ++d) {
    const FileDescription& description = descriptions[d];
    const std::string where =
        settings.descriptions_label + ":" + std::to_string(description.line_number) + ": ";
    const std::string folded = FoldedName(description.name);
    const auto found = by_folded_name.find(folded);
    if (found == by_folded_name.end()) {
      if (std::binary_search(other_names.begin(), other_names.end(), folded)) continue;
      rows.warnings.push_back(
          where + ShownName(description.name) +
          " is described, but no such file is in the directory: it gets no row");
      continue;
    }
    // The file of exactly this name, else the first of those that differ in case only.
    std::size_t file = found->second.front();
    for (std::size_t candidate : found->second) {
      if (files[candidate]->name == description.name) file = candidate;
    }
    if (description_of[file] != kNone) {
      rows.warnings.push_back(where + ShownName(description.name) +
                              " is described again (first at line " +
                              std::to_string(descriptions[description_of[file]].line_number) +
                              "): this description is left out");
      continue;
    }
    description_of[file] = d;
    listed.push_back(file);
  }
  std::vector<std::size_t> order;
  if (settings.order == RowOrder::kListed) order = listed;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const bool described = description_of[i] != kNone;
    if (!described && files[i]->name[0] == '.') continue;
    if (settings.order != RowOrder::kListed || !described) order.push_back(i);
  }
  if (settings.order == RowOrder::kDate) {
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return files[a]->modified > files[b]->modified;
    });
  }

  rows.files.reserve(order.size());
  for (std::size_t i : order) {
    const DirectoryEntry& entry = *files[i];
    ListedFile row;
    row.href_name = HrefSegment(entry.name);
    row.shown_name = ShownFileName(entry.name, settings.description_charset);
    row.date = PageDate(entry);
    row.size = entry.size;
    if (description_of[i] != kNone) {
      const FileDescription& description = descriptions[description_of[i]];
      for (const std::string& line : description.lines) {
        row.description.push_back(PageText(line, settings.description_charset));
      }
      while (!row.description.empty() && row.description.back().empty()) {
        row.description.pop_back();
      }
    }
    rows.files.push_back(std::move(row));
  }
  return rows;
}

}  // namespace areasearch
