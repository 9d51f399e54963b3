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
// and the pieces that reach the platform are those of one EmitLine per line:
// on a console, whose lines go out one by one, the line ends are kept.
class RowWriter {
 public:
  RowWriter(TextIo& io, std::string_view link_base)
      : io_(io), link_base_(link_base), each_line_(io.EachLineAtOnce()) {}

  // Writes one row in the listing page's own row format; `lines_size` is
  // what `put_lines(*this, to)` writes: the description's lines, each
  // followed by EndLine, moving `to` past them. False once a write failed.
  template <typename PutLines>
  bool Write(std::string_view name, std::string_view date, std::string_view size,
             std::size_t lines_size, PutLines put_lines) {
    constexpr std::string_view kLeft = "<TD ALIGN=LEFT>";
    constexpr std::string_view kAnchor = "<A HREF=\"";
    constexpr std::string_view kAnchorEnd = "\" >";
    constexpr std::string_view kLinkEnd = "</A>";
    constexpr std::string_view kCenter = "<TD ALIGN=CENTER>";
    constexpr std::string_view kRight = "<TD ALIGN=RIGHT>";
    constexpr std::string_view kRowEnd = "<TR>";
    // Every constant piece, and a line end for each of the row's own lines.
    constexpr std::size_t kFixed = 2 * kLeft.size() + kAnchor.size() + kLinkSeparator.size() +
                                   kAnchorEnd.size() + kLinkEnd.size() + kCenter.size() +
                                   kRight.size() + kRowEnd.size() + 6 * 2;
    const std::size_t most =
        kFixed + link_base_.size() + 2 * name.size() + date.size() + size.size() + lines_size;
    if (most > capacity_ - used_ && !Emit()) return false;
    if (most > capacity_) Grow(most);
    char* to = room_.get() + used_;
    Put(kLeft, to);
    EndLine(to);
    Put(kAnchor, to);
    Put(link_base_, to);
    Put(kLinkSeparator, to);
    Put(name, to);
    Put(kAnchorEnd, to);
    Put(name, to);
    Put(kLinkEnd, to);
    EndLine(to);
    Put(kCenter, to);
    Put(date, to);
    EndLine(to);
    Put(kRight, to);
    Put(size, to);
    EndLine(to);
    Put(kLeft, to);
    EndLine(to);
    put_lines(*this, to);
    Put(kRowEnd, to);
    EndLine(to);
    used_ = static_cast<std::size_t>(to - room_.get());
    return true;
  }

  // Ends a line with CR LF; on a console, notes where it ends.
  void EndLine(char*& to) {
    to[0] = '\r';
    to[1] = '\n';
    to += 2;
    if (each_line_) ends_.push_back(static_cast<std::size_t>(to - room_.get()));
  }
  // Notes the ends of the lines in [from, to), which are each followed by
  // CR LF and hold no carriage return.
  void EndedLines(const char* from, const char* to) {
    if (!each_line_) return;
    for (const char* at = from; at < to; ++at) {
      if (*at == '\r') ends_.push_back(static_cast<std::size_t>(at + 2 - room_.get()));
    }
  }

  // Hands the rows rendered so far to the output; false when a write failed.
  bool Emit() {
    if (used_ > 0) {
      const std::string_view text(room_.get(), used_);
      if (each_line_) {
        io_.EmitText(text, ends_.data(), ends_.size());
        ends_.clear();
      } else {
        io_.EmitLines(text);
      }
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

  // Notes, on a console, that a line ended where `to` stands.
  void EndLine(const char* room, const char* to) {
    if (each_line_) ends_.push_back(static_cast<std::size_t>(to - room));
  }

  TextIo& io_;
  std::string_view link_base_;
  const bool each_line_;
  // On a console: where each line rendered so far ends.
  std::vector<std::size_t> ends_;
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
  auto put_lines = [](const TextListView& desc) {
    return [&desc](RowWriter& writer, char*& to) {
      for (std::size_t k = 0; k < desc.Count(); ++k) {
        RowWriter::Put(desc.Text(k), to);
        writer.EndLine(to);
      }
    };
  };
  // After a failed write nothing more is written.
  for (std::size_t i = 0; i < found.Count(); ++i) {
    const TFileObj& entry = found.Object(i);
    const std::size_t lines_size = entry.Desc.Bytes().size() + 2 * entry.Desc.Count();
    if (!rows.Write(entry.Name, entry.Date, entry.Size, lines_size, put_lines(entry.Desc))) break;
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
                      [&row](RowWriter& writer, char*& to) {
                        const char* const from = to;
                        RowWriter::Put(row.lines, to);
                        writer.EndedLines(from, to);
                      });
  });
  rows.Emit();
  WriteResultsTail(io);
  return io.TakeFailure();
}

}  // namespace areasearch
