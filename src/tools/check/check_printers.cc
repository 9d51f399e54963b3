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
  return {{{"Name", row.Name}, {"Date", row.Date}, {"Size", row.Size}, {"Link", row.link}}};
}

// A JSON array of one line per item, at the depth of a page's fields.
template <typename Item, typename Write>
void AppendJsonArray(std::string& out, const std::vector<Item>& items, Write write) {
  out += '[';
  for (std::size_t i = 0; i < items.size(); ++i) {
    out += i == 0 ? "\n        " : ",\n        ";
    write(out, items[i]);
  }
  out += items.empty() ? "]" : "\n      ]";
}

void AppendJsonWarning(std::string& item, const ListingWarning& warning) {
  item += "{\"line\": " + Decimal(warning.line) + ", \"kind\": ";
  AppendQuoted(item, warning.kind, QuoteStyle::kJson);
  item += ", \"message\": ";
  AppendQuoted(item, warning.message, QuoteStyle::kJson);
  item += "}";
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
    if (!report.readable) {
      out += report.path + ": error: " + report.error + "\n";
      continue;
    }
    std::size_t n = report.rows.size();
    out += report.path + ": " + Decimal(n) + (n == 1 ? " row\n" : " rows\n");
    for (const CheckedRow& row : report.rows) {
      out += report.path + ":" + Decimal(row.line) + ": row: ";
      for (const auto& [name, value] : NamedTexts(row)) {
        out += name;
        out += ' ';
        AppendQuoted(out, value, QuoteStyle::kText);
        out += ", ";
      }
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
    for (const ListingWarning& note : report.notes) append(": note: ", note);
    for (const ListingWarning& warning : report.warnings) append(": warning: ", warning);
  }
  return out;
}

std::string FormatCheckJson(const std::vector<ListingReport>& reports) {
  std::string out = "{\n  \"pages\": [";
  for (std::size_t p = 0; p < reports.size(); ++p) {
    const ListingReport& report = reports[p];
    out += p == 0 ? "\n" : ",\n";
    out += "    {\n      \"path\": ";
    AppendQuoted(out, report.path, QuoteStyle::kJson);
    out += ",\n      \"readable\": ";
    out += report.readable ? "true" : "false";
    if (!report.readable) {
      out += ",\n      \"error\": ";
      AppendQuoted(out, report.error, QuoteStyle::kJson);
    }
    out += ",\n      \"row_count\": " + Decimal(report.rows.size());
    out += ",\n      \"rows\": ";
    AppendJsonArray(out, report.rows, [&report](std::string& item, const CheckedRow& row) {
      item += "{\"line\": " + Decimal(row.line);
      for (const auto& [name, value] : NamedTexts(row)) {
        item += ", \"";
        item += name;
        item += "\": ";
        AppendQuoted(item, value, QuoteStyle::kJson);
      }
      if (report.shows_urls) {
        item += ", \"URL\": ";
        AppendUrl(item, row, QuoteStyle::kJson, "null");
      }
      item += ", \"description_lines\": " + Decimal(row.description_lines) + "}";
    });
    if (!report.notes.empty()) {
      out += ",\n      \"notes\": ";
      AppendJsonArray(out, report.notes, AppendJsonWarning);
    }
    out += ",\n      \"warnings\": ";
    AppendJsonArray(out, report.warnings, AppendJsonWarning);
    out += "\n    }";
  }
  out += reports.empty() ? "],\n" : "\n  ],\n";
  out += "  \"exit_code\": " + std::to_string(CheckExitCode(reports)) + "\n}\n";
  return out;
}

}  // namespace areasearch
