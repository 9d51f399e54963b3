/*
 * Builds an HTML file listing as one string. WriteListingPage first estimates the page size and
 * reserves it. It then writes every line through PageLines, which appends its pieces to that
 * shared string and ends each line with CR LF. The order is the head, then the table head, then a
 * fixed block of lines for each file, then the closing tags. Decimal turns each file size into its
 * decimal digits.
 */
#include "tools/listing/listing_page.h"

#include <charconv>
#include <string_view>

namespace areasearch {
namespace {

class PageLines final {
 public:
  explicit PageLines(std::string& out) : out_(out) {}
  // Joins the pieces into one line and ends it with CR LF.
  template <typename... Pieces>
  void Line(const Pieces&... pieces) {
    (out_.append(std::string_view(pieces)), ...);
    out_ += "\r\n";
  }

 private:
  std::string& out_;
};

std::string Decimal(std::uint64_t value) {
  // 24 bytes is more than enough, since the largest 64-bit value has 20 decimal digits.
  char digits[24];
  // to_chars returns a pointer just past the last digit it wrote, and the string is built from
  // that range.
  return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

}  // namespace

std::string WriteListingPage(const ListingPageHead& head, const std::vector<ListedFile>& files) {
  std::string page;
  // The estimate only sizes the reserve: a page larger than the estimate still works, and the
  // string just grows.
  std::size_t bytes = 512;
  for (const ListedFile& file : files) {
    bytes += 128 + 2 * file.href_name.size() + head.directory.size();
    for (const std::string& line : file.description) bytes += line.size() + 2;
  }
  page.reserve(bytes);
  PageLines out(page);
  out.Line("<HTML>");
  out.Line("<HEAD>");
  out.Line("<TITLE>", head.title, "</TITLE>");
  if (head.base) out.Line("<BASE HREF=\"", *head.base, "\">");
  out.Line("</HEAD>");
  out.Line("<BODY>");
  out.Line("<H1>", head.title, "</H1>");
  out.Line("<TABLE CELLPADDING=4 BORDER>");
  out.Line("<TR>");
  out.Line("<TH>Name<TH>Date<TH>Size<TH>File Description");
  out.Line("<TR>");
  for (const ListedFile& file : files) {
    out.Line("<TD ALIGN=LEFT>");
    out.Line("<A HREF=\"", head.directory, "/", file.href_name, "\">", file.shown_name, "</A>");
    out.Line("<TD ALIGN=CENTER>", file.date);
    out.Line("<TD ALIGN=RIGHT>", Decimal(file.size));
    out.Line("<TD ALIGN=LEFT>");
    // With no description the cell still gets one line, which the reader returns as a single empty
    // description line.
    if (file.description.empty()) out.Line("");
    for (const std::string& line : file.description) out.Line(line);
    out.Line("<TR>");
  }
  out.Line("</TABLE>");
  out.Line("</BODY>");
  out.Line("</HTML>");
  return page;
}

}  // namespace areasearch
