#include "pages/results_page.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "text/text.h"

namespace areasearch {
namespace {

// The results page's check sites.
constexpr CheckSite kEmitResultsHead{0x00403010};
constexpr CheckSite kEmitResultRow{0x00403020};
constexpr CheckSite kEmitResultsTail{0x00403030};

constexpr std::string_view kColumnTitles[] = {"Name", "Date", "Size", "File Description"};

void WriteResultsHead(TextIo& io, std::string_view area_title, const ResultsContext& context) {
  const std::string title = MarkupText(area_title);
  auto emit = [&io](std::initializer_list<std::string_view> pieces) {
    io.EmitLine(pieces);
    io.CheckAt(kEmitResultsHead);
  };
  emit({"<HTML>"});
  emit({"<HEAD>"});
  emit({"<TITLE>"});
  emit({title});
  emit({"</TITLE>"});
  emit({"<BASE HREF=\"", MarkupText(context.BaseHref), "\">"});
  emit({"<Script Language=\"JavaScript\">"});
  emit({"function nav(x) {"});
  emit({"history.go(x);"});
  emit({"}"});
  emit({"</Script>"});
  emit({"</HEAD>"});
  emit({"<Form>"});
  emit({"<Center>"});
  emit({"<FONT COLOR=\"Blue\" Size=4>"});
  emit({"Searched ", title, " for \"", MarkupText(context.SearchTarget), "\"<Br><Br>"});
  emit({"<Input Type=\"Button\" Value=\"Return to ", title, "\" OnClick=nav(-1)>"});
  emit({"</Center>"});
  emit({"</Form>"});
  emit({"<Hr>Found ", context.MatchCountText, " matching file descriptions<Br><Br>"});
  emit({"</Font>"});
  emit({"<TABLE CELLPADDING=4 BORDER ALIGN=LEFT>"});
  emit({"<TR>"});
  for (std::string_view column : kColumnTitles) {
    emit({"<TH><FONT COLOR=\"Blue\">", column, "</FONT>"});
  }
  emit({"<TR>"});
}

// Result rows rendered back to back into one room and handed to the output
// many at a time: a row costs its copies, not a call of its own. The bytes
// and the pieces that reach the platform are those of one EmitLine per line.
class RowWriter {
 public:
  RowWriter(TextIo& io, std::string_view link_base) : io_(io), link_base_(link_base) {}

  // Writes one row in the listing page's own row format; `lines_size` is
  // what `put_lines(to)` writes: the description's lines, each followed by
  // CR LF, moving `to` past them. False once a write failed.
  template <typename PutLines>
  bool Write(std::string_view name, std::string_view date, std::string_view size,
             std::size_t lines_size, PutLines put_lines) {
    constexpr std::string_view kLeft = "<TD ALIGN=LEFT>\r\n";
    constexpr std::string_view kAnchor = "<A HREF=\"";
    constexpr std::string_view kAnchorEnd = "\" >";
    constexpr std::string_view kCenter = "</A>\r\n<TD ALIGN=CENTER>";
    constexpr std::string_view kRight = "\r\n<TD ALIGN=RIGHT>";
    constexpr std::string_view kDescription = "\r\n<TD ALIGN=LEFT>\r\n";
    constexpr std::string_view kRowEnd = "<TR>\r\n";
    constexpr std::size_t kFixed = kLeft.size() + kAnchor.size() + kLinkSeparator.size() +
                                   kAnchorEnd.size() + kCenter.size() + kRight.size() +
                                   kDescription.size() + kRowEnd.size();
    const std::size_t most =
        kFixed + link_base_.size() + 2 * name.size() + date.size() + size.size() + lines_size;
    if (most > capacity_ - used_ && !Emit()) return false;
    if (most > capacity_) Grow(most);
    char* to = room_.get() + used_;
    Put(kLeft, to);
    Put(kAnchor, to);
    Put(link_base_, to);
    Put(kLinkSeparator, to);
    Put(name, to);
    Put(kAnchorEnd, to);
    Put(name, to);
    Put(kCenter, to);
    Put(date, to);
    Put(kRight, to);
    Put(size, to);
    Put(kDescription, to);
    put_lines(to);
    Put(kRowEnd, to);
    used_ = static_cast<std::size_t>(to - room_.get());
    return true;
  }

  // Hands the rows rendered so far to the output; false when a write failed.
  bool Emit() {
    if (used_ > 0) {
      io_.EmitLines(std::string_view(room_.get(), used_));
      io_.CheckAt(kEmitResultRow);
      used_ = 0;
    }
    return !io_.failed();
  }

  static void Put(std::string_view piece, char*& to) {
    if (!piece.empty()) std::memcpy(to, piece.data(), piece.size());
    to += piece.size();
  }

 private:
  // Rows are gathered up to this size before they are handed on; a longer
  // row gets room of its own size.
  static constexpr std::size_t kRoom = 16 * 1024;

  // Made on the first row, and not filled: a page is touched only where a
  // row is written.
  void Grow(std::size_t most) {
    const std::size_t size = std::max(most, kRoom);
    room_ = std::make_unique_for_overwrite<char[]>(size);
    capacity_ = size;
  }

  TextIo& io_;
  std::string_view link_base_;
  std::unique_ptr<char[]> room_;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
};

void WriteResultsTail(TextIo& io) {
  for (std::string_view line : {"</TABLE>", "</BODY>", "</HTML>"}) {
    io.EmitLine(line);
    io.CheckAt(kEmitResultsTail);
  }
}

}  // namespace

std::string LinkBase(std::string listing_path) {
  TextCut(listing_path, static_cast<std::ptrdiff_t>(TextFind(".", listing_path)),
          static_cast<std::ptrdiff_t>(listing_path.size()));
  return listing_path;
}

IoError WriteResultsPage(TextIo& io, const TFileObjList& found, std::string_view area_title,
                         std::string listing_path, const ResultsContext& context) {
  WriteResultsHead(io, area_title, context);
  const std::string link_base = MarkupText(LinkBase(std::move(listing_path)));
  RowWriter rows(io, link_base);
  // After a failed write nothing more is written.
  for (std::size_t i = 0; i < found.Count(); ++i) {
    const TFileObj& entry = found.Object(i);
    const TextListView desc = entry.Desc;
    const bool written = rows.Write(entry.Name, entry.Date, entry.Size,
                                    desc.Bytes().size() + 2 * desc.Count(), [&desc](char*& to) {
                                      for (std::size_t k = 0; k < desc.Count(); ++k) {
                                        RowWriter::Put(desc.Text(k), to);
                                        RowWriter::Put("\r\n", to);
                                      }
                                    });
    if (!written) break;
  }
  rows.Emit();
  WriteResultsTail(io);
  return io.TakeFailure();
}

IoError WriteResultsPage(TextIo& io, const FoundRows& found, std::string_view area_title,
                         std::string listing_path, const ResultsContext& context) {
  WriteResultsHead(io, area_title, context);
  const std::string link_base = MarkupText(LinkBase(std::move(listing_path)));
  RowWriter rows(io, link_base);
  // After a failed write nothing more is written.
  found.ForEach([&rows](const FoundRows::Row& row) {
    return rows.Write(row.name, row.date, row.size, row.lines.size(),
                      [&row](char*& to) { RowWriter::Put(row.lines, to); });
  });
  rows.Emit();
  WriteResultsTail(io);
  return io.TakeFailure();
}

}  // namespace areasearch
