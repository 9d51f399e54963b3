/*
 * Turns the check's listing reports into three output forms: plain text with one line per row,
 * note and warning; one JSON document; and a summary of one line per page. Each printer walks the
 * reports in order and builds one string, quoting text values through AppendQuoted with the style
 * its form needs. Only the JSON form takes SiteFileFindings, from which it adds a site file's
 * errors, the index coverage and the exit code.
 */
#include "tools/check/check_printers.h"

#include <array>
#include <string_view>
#include <utility>

#include "tools/check/quoted_text.h"

namespace areasearch {
namespace {

std::string Decimal(std::size_t n) { return std::to_string(n); }

// The texts of a row, by their names, in the order they are shown.
std::array<std::pair<std::string_view, std::string_view>, 4> NamedTexts(const CheckedRow& row) {
  // The Link entry is here for its place in the order; the printers write it through AppendLink,
  // which also looks at row.linked.
  return {{{"Name", row.name}, {"Date", row.date}, {"Size", row.size}, {"Link", row.link}}};
}

// A JSON array of one line per item, at the depth of a page's fields.
template <typename Item, typename Write>
void AppendJsonArray(std::string& out, const std::vector<Item>& items, Write write) {
  // Each item goes on its own line, indented eight spaces, with the closing bracket at six. An
  // empty list stays "[]" on the same line.
  out += '[';
  for (std::size_t i = 0; i < items.size(); ++i) {
    out += i == 0 ? "\n        " : ",\n        ";
    write(out, items[i]);
  }
  out += items.empty() ? "]" : "\n      ]";
}

void AppendJsonWarning(std::string& item, const ListingWarning& warning, QuoteStyle style) {
  // The kind is always quoted as plain JSON; only the message takes the page's style.
  item += "{\"line\": " + Decimal(warning.line) + ", \"kind\": ";
  AppendQuoted(item, warning.kind, QuoteStyle::kJson);
  item += ", \"message\": ";
  AppendQuoted(item, warning.message, style);
  item += "}";
}

// Where the site file names the area of a page: " (area \"ID\" of SITEFILE:LINE)", or
// nothing for a page named on the command line.
std::string AreaOf(const ListingReport& report) {
  if (report.area.empty()) return {};
  return " (area " + Quoted(report.area) + " of " + report.site_file + ":" +
         Decimal(report.area_line) + ")";
}

// The row's link quoted, or `none` where the page shows no link.
void AppendLink(std::string& out, const CheckedRow& row, QuoteStyle style, std::string_view none) {
  // A row can hold link text and still not be linked; that text is then not shown.
  if (row.linked) {
    AppendQuoted(out, row.link, style);
  } else {
    out += none;
  }
}

// The row's URL quoted, or `none` when a browser makes no URL of its link.
void AppendUrl(std::string& out, const CheckedRow& row, QuoteStyle style, std::string_view none) {
  if (row.url) {
    AppendQuoted(out, *row.url, style);
  } else {
    out += none;
  }
}

}  // namespace

std::string FormatCheckText(const std::vector<ListingReport>& reports) {
  std::string out;
  for (const ListingReport& report : reports) {
    // An unreadable page gets one error line and none of its rows, notes or warnings.
    if (!report.readable) {
      out += report.path + ": error: " + report.error + AreaOf(report) + "\n";
      continue;
    }
    std::size_t n = report.rows.size();
    // For example, 1 gives "1 row", while 0 or 3 give "rows".
    out += report.path + ": " + Decimal(n) + (n == 1 ? " row" : " rows") + AreaOf(report) + "\n";
    for (const CheckedRow& row : report.rows) {
      out += report.path + ":" + Decimal(row.line) + ": row: ";
      for (const auto& [name, value] : NamedTexts(row)) {
        out += name;
        out += ' ';
        // Only the Link field goes through AppendLink, which writes the word none for an unlinked
        // row.
        if (name == "Link") {
          AppendLink(out, row, QuoteStyle::kText, "none");
        } else {
          AppendQuoted(out, value, QuoteStyle::kText);
        }
        out += ", ";
      }
      // URLs appear only for reports that show them, and then on every row, with none where the
      // link makes no URL.
      if (report.shows_urls) {
        out += "URL ";
        AppendUrl(out, row, QuoteStyle::kText, "none");
        out += ", ";
      }
      out += Decimal(row.description_lines) +
             (row.description_lines == 1 ? " description line\n" : " description lines\n");
    }
    const auto append = [&out, &report](std::string_view label, const ListingWarning& item) {
      out += report.path;
      if (item.line != 0) {
        out += ':';
        out += Decimal(item.line);
      }
      out += label;
      out += item.message;
      out += '\n';
    };
    // Each page lists its notes before its warnings.
    for (const ListingWarning& note : report.notes) append(": note: ", note);
    for (const ListingWarning& warning : report.warnings) append(": warning: ", warning);
  }
  return out;
}

std::string FormatCheckJson(const std::vector<ListingReport>& reports,
                            const SiteFileFindings* site) {
  std::string out = "{\n";
  // The site_file and site_errors fields, and later the index coverage, appear only when findings
  // are given, which RunSite alone does.
  if (site != nullptr) {
    out += "  \"site_file\": ";
    AppendQuoted(out, site->path, QuoteStyle::kJson);
    out += ",\n  \"site_errors\": [";
    for (std::size_t e = 0; e < site->errors.size(); ++e) {
      out += e == 0 ? "\n    " : ",\n    ";
      out += "{\"line\": " + Decimal(site->errors[e].line) + ", \"message\": ";
      // Site-file messages always use the UTF-8 style, whatever the pages use.
      AppendQuoted(out, site->errors[e].message, QuoteStyle::kJsonUtf8);
      out += "}";
    }
    out += site->errors.empty() ? "],\n" : "\n  ],\n";
  }
  out += "  \"pages\": [";
  for (std::size_t p = 0; p < reports.size(); ++p) {
    const ListingReport& report = reports[p];
    // Only texts taken from the page, meaning the rows and the warning messages, follow the page's
    // texts_utf8. The path, area, error and URL always use plain JSON quoting.
    const QuoteStyle texts = report.texts_utf8 ? QuoteStyle::kJsonUtf8 : QuoteStyle::kJson;
    out += p == 0 ? "\n" : ",\n";
    out += "    {\n      \"path\": ";
    AppendQuoted(out, report.path, QuoteStyle::kJson);
    // The area and area_line fields appear only for pages named by a site file.
    if (!report.area.empty()) {
      out += ",\n      \"area\": ";
      AppendQuoted(out, report.area, QuoteStyle::kJson);
      out += ",\n      \"area_line\": " + Decimal(report.area_line);
    }
    out += ",\n      \"readable\": ";
    out += report.readable ? "true" : "false";
    if (!report.readable) {
      out += ",\n      \"error\": ";
      AppendQuoted(out, report.error, QuoteStyle::kJson);
    }
    out += ",\n      \"row_count\": " + Decimal(report.rows.size());
    out += ",\n      \"rows\": ";
    // The lambda captures report only to decide whether to add the URL field; a missing link or
    // URL is written as null.
    AppendJsonArray(out, report.rows, [&report, texts](std::string& item, const CheckedRow& row) {
      item += "{\"line\": " + Decimal(row.line);
      for (const auto& [name, value] : NamedTexts(row)) {
        item += ", \"";
        item += name;
        item += "\": ";
        if (name == "Link") {
          AppendLink(item, row, texts, "null");
        } else {
          AppendQuoted(item, value, texts);
        }
      }
      if (report.shows_urls) {
        item += ", \"URL\": ";
        AppendUrl(item, row, QuoteStyle::kJson, "null");
      }
      item += ", \"description_lines\": " + Decimal(row.description_lines) + "}";
    });
    // The notes field is left out when there are none, while warnings is always present, as []
    // when empty.
    if (!report.notes.empty()) {
      out += ",\n      \"notes\": ";
      AppendJsonArray(out, report.notes, [texts](std::string& item, const ListingWarning& note) {
        AppendJsonWarning(item, note, texts);
      });
    }
    out += ",\n      \"warnings\": ";
    AppendJsonArray(out, report.warnings,
                    [texts](std::string& item, const ListingWarning& warning) {
                      AppendJsonWarning(item, warning, texts);
                    });
    out += "\n    }";
  }
  // The comma after the pages list leads either to the coverage or straight to exit_code.
  out += reports.empty() ? "],\n" : "\n  ],\n";
  if (site != nullptr && site->index != nullptr) AppendIndexCoverageJson(out, *site->index);
  // With findings, the exit code is the one RunSite worked out, which also counts site errors and
  // dates; otherwise it comes from the reports alone.
  const int code = site != nullptr ? site->exit_code : CheckExitCode(reports);
  out += "  \"exit_code\": " + std::to_string(code) + "\n}\n";
  return out;
}

std::string FormatCheckSummary(const std::vector<ListingReport>& reports) {
  std::string out;
  for (const ListingReport& report : reports) {
    // The area id leads the line for pages named by a site file, keeping each page to one line.
    if (!report.area.empty()) out += report.area + ": ";
    out += report.path + ": ";
    // An unreadable page shows its error instead of counts, and notes are never counted.
    if (!report.readable) {
      out += "error: " + report.error + "\n";
      continue;
    }
    const std::size_t rows = report.rows.size();
    const std::size_t warnings = report.warnings.size();
    // For example, 1 row and 2 warnings give "1 row, 2 warnings".
    out += Decimal(rows) + (rows == 1 ? " row, " : " rows, ") + Decimal(warnings) +
           (warnings == 1 ? " warning\n" : " warnings\n");
  }
  return out;
}

}  // namespace areasearch
