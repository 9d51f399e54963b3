/*
 * Builds the rows of a directory's listing page from its entries and the parsed descriptions.
 * Entries split into candidate files (regular, inside the directory, not left out), sorted by
 * folded name, and other names whose descriptions are passed over silently. Descriptions and
 * indented FILES.BBS names are matched to candidates through FileNames::Find. The warnings this
 * produces are sorted by line and placed after the warnings on refused entries. The chosen order
 * then decides which files get rows and in what sequence. Each row gets its link segment, shown
 * name, date, size and page-text description, and a row without visible text is also recorded as
 * undescribed.
 */
#include "tools/listing/area_rows.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "tools/listing/page_text.h"
#include "webtext/ascii.h"
#include "webtext/utf8.h"

namespace areasearch {
namespace {

// Days since 1970-01-01 as a civil date (the proleptic Gregorian calendar).
LocalDate CivilDay(std::int64_t days) {
  // The count is shifted to start at 0000-03-01, so a leap day ends its year; 719468 days separate
  // that day from 1970-01-01. Each 400-year era has 146097 days. For example, 0 gives era 4,
  // of_era 135080, year_of_era 369, day_of_year 306, shifted_month 10 and day 1, which is January
  // 1970.
  days += 719468;
  // Subtracting 146096 first makes the truncating division round down for negative days.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t of_era = days - era * 146097;
  const std::int64_t year_of_era =
      (of_era - of_era / 1460 + of_era / 36524 - of_era / 146096) / 365;
  const std::int64_t day_of_year =
      of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // Months count from March as 0, and every five months take 153 days.
  const std::int64_t shifted_month = (5 * day_of_year + 2) / 153;
  const int day = static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  const int month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
  // January and February belong to the next civil year, since the shifted year starts in March.
  const std::int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  return LocalDate{static_cast<int>(year), month, day};
}

// A file that may get a row, with its name folded once for the comparisons.
struct Candidate {
  // Points into the caller's `entries`, which must outlive the candidate.
  const DirectoryEntry* entry;
  std::string folded;
};

// A tie on the folded name falls back to byte order, so "A.ZIP" comes before "a.zip".
bool NameBefore(const Candidate& a, const Candidate& b) {
  if (a.folded != b.folded) return a.folded < b.folded;
  return a.entry->name < b.entry->name;
}

// Names are shown as UTF-8 where they are, else in the descriptions' set.
std::string ShownFileName(std::string_view name, Charset description_charset) {
  return PageText(name, webtext::IsUtf8(name) ? Charset::kUtf8 : description_charset);
}

// For an unquoted name that meets no file: the file that the name, the
// blank after it and some of the words after that name, as one written
// with blanks but without the quotes it needs.
std::optional<std::size_t> NameCutAtABlank(const FileDescription& description,
                                           const FileNames& names, Charset charset) {
  // Tries every prefix of the first description line that ends at a blank or at the line's end,
  // joined to the name by one space. For example, name "My" with line "File.zip is big" tries "My
  // File.zip", then "My File.zip is", then the whole line.
  if (description.quoted || description.lines.empty()) return std::nullopt;
  const std::string_view rest = description.lines.front();
  for (std::size_t end = 0; end <= rest.size(); ++end) {
    if (end < rest.size() && !webtext::IsSpaceOrTab(rest[end])) continue;
    // An end right after another blank is skipped, so a run of blanks gives a single try.
    if (end > 0 && webtext::IsSpaceOrTab(rest[end - 1])) continue;
    const std::string joined = description.name + " " + std::string(rest.substr(0, end));
    if (std::optional<std::size_t> file = names.Find(joined, charset)) return file;
  }
  return std::nullopt;
}

}  // namespace

// The match is exact and case-sensitive.
std::optional<RowOrder> RowOrderNamed(std::string_view name) {
  if (name == "listed") return RowOrder::kListed;
  if (name == "name") return RowOrder::kName;
  if (name == "date") return RowOrder::kDate;
  return std::nullopt;
}

std::string PageDate(const DirectoryEntry& entry) {
  LocalDate date = entry.modified_date;
  // A year of 0 means no local date was given. The UTC day then comes from the seconds by floor
  // division: -1 second gives day -1, which is 1969-12-31.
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
                       const AreaSettings& settings,
                       const std::vector<IndentedName>& indented_names) {
  AreaRows rows;
  const Charset charset = settings.description_charset;
  std::vector<std::string> left_out;
  // Folded once, to match the folded entry names below.
  for (const std::string& name : settings.left_out) left_out.push_back(FoldedName(name));
  const auto is_left_out = [&](const std::string& folded) {
    return std::find(left_out.begin(), left_out.end(), folded) != left_out.end();
  };
  // The files that may get a row, in name order.
  std::vector<Candidate> candidates;
  // Names of subdirectories, of what is refused and the like, whose
  // descriptions are passed over.
  std::vector<std::string_view> other_names;
  std::vector<const DirectoryEntry*> refused;
  for (const DirectoryEntry& entry : entries) {
    std::string folded = FoldedName(entry.name);
    // An entry that is not a file goes to `other_names` even when it is left out, so its
    // description is passed over. Only non-directories that are not left out draw a refusal
    // warning.
    if (!IsFileOfDirectory(entry)) {
      other_names.push_back(entry.name);
      if (entry.kind != EntryKind::kDirectory && !is_left_out(folded)) refused.push_back(&entry);
      continue;
    }
    // A left-out file is in neither `names` nor `others`, so a description of it warns as
    // describing a missing file.
    if (is_left_out(folded)) continue;
    candidates.push_back(Candidate{&entry, std::move(folded)});
  }
  // Sorted by byte order, so the warnings do not depend on the order in which the directory was
  // read.
  std::sort(refused.begin(), refused.end(),
            [](const DirectoryEntry* a, const DirectoryEntry* b) { return a->name < b->name; });
  for (const DirectoryEntry* entry : refused) {
    rows.warnings.push_back(settings.directory_label + "/" + ShownName(entry->name) +
                            " is refused: it " +
                            (entry->kind == EntryKind::kRegularFile ? "leads outside the directory"
                                                                    : "is not a regular file") +
                            "; it gets no row");
  }
  // After this sort, an index into `files`, `names` and `description_of` means the same file. It
  // also gives the name order used by kName and by the tail of kListed.
  std::sort(candidates.begin(), candidates.end(), NameBefore);
  std::vector<const DirectoryEntry*> files;
  std::vector<std::string_view> file_names;
  files.reserve(candidates.size());
  file_names.reserve(candidates.size());
  for (const Candidate& candidate : candidates) {
    files.push_back(candidate.entry);
    file_names.push_back(candidate.entry->name);
  }
  const FileNames names(std::move(file_names));
  const FileNames others(std::move(other_names));

  // Which description each file takes, and the files in listed order; the
  // warnings on the description file, by line.
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> description_of(files.size(), kNone);
  std::vector<std::size_t> listed;
  std::vector<std::pair<std::size_t, std::string>> line_warnings;
  const auto warn = [&](std::size_t line_number, std::string text) {
    line_warnings.emplace_back(
        line_number,
        settings.descriptions_label + ":" + std::to_string(line_number) + ": " + std::move(text));
  };
  for (std::size_t d = 0; d < descriptions.size(); ++d) {
    const FileDescription& description = descriptions[d];
    const std::string shown = ShownName(description.name, charset);
    // A description that names no file but names another entry is skipped without a warning.
    const std::optional<std::size_t> found = names.Find(description.name, charset);
    if (!found) {
      if (others.Find(description.name, charset)) continue;
      std::string text =
          shown + " is described, but no such file is in the directory: it gets no row";
      if (const std::optional<std::size_t> cut = NameCutAtABlank(description, names, charset)) {
        const std::string file = ShownName(files[*cut]->name);
        text += "; the directory holds " + file +
                ": a name with blanks is written in double quotes (\"" + file + "\")";
      } else if (description.name.find('.') == std::string::npos &&
                 settings.format == DescriptionFormat::kFilesBbs) {
        text +=
            "; a header line begins with \"-\", \"=\", \"*\", \";\" or \"#\", and a name "
            "with blanks is written in double quotes";
      }
      warn(description.line_number, std::move(text));
      continue;
    }
    const std::size_t file = *found;
    // The first description of a file wins, and each later one is warned about with the first
    // one's line.
    if (description_of[file] != kNone) {
      warn(description.line_number,
           shown + " is described again (first at line " +
               std::to_string(descriptions[description_of[file]].line_number) +
               "): this description is left out");
      continue;
    }
    description_of[file] = d;
    listed.push_back(file);
  }
  // An indented name only draws a warning when it names a file that no description took. The entry
  // index is checked against `descriptions` before it is used.
  for (const IndentedName& indented : indented_names) {
    const std::optional<std::size_t> file = names.Find(indented.name, charset);
    if (!file || description_of[*file] != kNone) continue;
    const std::string shown = ShownName(files[*file]->name);
    std::string taken = "the line is passed over";
    if (indented.entry && *indented.entry < descriptions.size()) {
      taken = "the line is taken as more of " +
              ShownName(descriptions[*indented.entry].name, charset) + "'s description";
    }
    warn(indented.line_number, "the line begins with blanks, so " + shown +
                                   " (a file of the directory without a description) is not "
                                   "read as a name: " +
                                   taken + "; begin the line with the name to describe " + shown);
  }
  // The stable sort keeps, within one line, the order in which the warnings were made.
  std::stable_sort(line_warnings.begin(), line_warnings.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [line_number, text] : line_warnings) rows.warnings.push_back(std::move(text));

  // For kListed, the described files come first in description order, and the loop then appends
  // the undescribed ones in name order. For the other orders, every file is appended in name
  // order.
  std::vector<std::size_t> order;
  if (settings.order == RowOrder::kListed) order = listed;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const bool described = description_of[i] != kNone;
    // An undescribed file whose name begins with "." gets no row, whatever the order.
    if (!described && files[i]->name[0] == '.') continue;
    if (settings.order != RowOrder::kListed || !described) order.push_back(i);
  }
  // The stable sort keeps name order among files with the same modification time.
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
    row.shown_name = ShownFileName(entry.name, charset);
    row.date = PageDate(entry);
    row.size = entry.size;
    // Stays 0 when no description line names the file.
    std::size_t described_at = 0;
    if (description_of[i] != kNone) {
      const FileDescription& description = descriptions[description_of[i]];
      described_at = description.line_number;
      for (const std::string& line : description.lines) {
        row.description.push_back(PageText(line, charset));
      }
      // Only lines that are empty after conversion are dropped, and only at the end. A line of
      // blanks stays.
      while (!row.description.empty() && row.description.back().empty()) {
        row.description.pop_back();
      }
    }
    // A description of blanks alone counts as no text: the row keeps those lines but is also
    // listed as undescribed.
    const bool holds_text =
        std::any_of(row.description.begin(), row.description.end(), [](const std::string& line) {
          return std::any_of(line.begin(), line.end(),
                             [](char c) { return !webtext::IsSpaceOrTab(c); });
        });
    if (!holds_text) {
      rows.undescribed.push_back(UndescribedRow{ShownName(entry.name), described_at});
    }
    rows.files.push_back(std::move(row));
  }
  return rows;
}

}  // namespace areasearch
