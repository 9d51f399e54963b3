#include "pages/results_page.h"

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

// The lines of one row with their line ends, for a single EmitText: a row
// costs one call, not one per line. Its room is made for the whole row
// first, so that each piece is one copy, inlined where the piece is a
// constant.
class RowLines {
 public:
  void Start(std::size_t most) {
    if (most > capacity_) {
      room_ = std::make_unique<char[]>(most);
      capacity_ = most;
    }
    end_ = room_.get();
    ends_.clear();
  }
  void Put(std::string_view piece) {
    if (!piece.empty()) std::memcpy(end_, piece.data(), piece.size());
    end_ += piece.size();
  }
  void EndLine() {
    end_[0] = '\r';
    end_[1] = '\n';
    end_ += 2;
    ends_.push_back(static_cast<std::size_t>(end_ - room_.get()));
  }
  void Emit(TextIo& io) const {
    io.EmitText(std::string_view(room_.get(), static_cast<std::size_t>(end_ - room_.get())),
                ends_.data(), ends_.size());
  }

 private:
  std::unique_ptr<char[]> room_;
  std::size_t capacity_ = 0;
  char* end_ = nullptr;
  std::vector<std::size_t> ends_;
};

// A row in the listing page's own row format.
void WriteResultRow(TextIo& io, const TFileObj& entry, std::string_view link_base,
                    RowLines& lines) {
  constexpr std::string_view kLeft = "<TD ALIGN=LEFT>";
  constexpr std::string_view kCenter = "<TD ALIGN=CENTER>";
  constexpr std::string_view kRight = "<TD ALIGN=RIGHT>";
  constexpr std::string_view kAnchor = "<A HREF=\"";
  constexpr std::string_view kAnchorEnd = "\" >";
  constexpr std::string_view kLinkEnd = "</A>";
  constexpr std::string_view kRowEnd = "<TR>";
  // Every constant piece, the texts, and a line end for each line.
  constexpr std::size_t kFixed = 2 * kLeft.size() + kCenter.size() + kRight.size() +
                                 kAnchor.size() + kLinkSeparator.size() + kAnchorEnd.size() +
                                 kLinkEnd.size() + kRowEnd.size() + 6 * 2;
  lines.Start(kFixed + link_base.size() + 2 * entry.Name.size() + entry.Date.size() +
              entry.Size.size() + entry.Desc.Bytes().size() + 2 * entry.Desc.Count());
  lines.Put(kLeft);
  lines.EndLine();
  lines.Put(kAnchor);
  lines.Put(link_base);
  lines.Put(kLinkSeparator);
  lines.Put(entry.Name);
  lines.Put(kAnchorEnd);
  lines.Put(entry.Name);
  lines.Put(kLinkEnd);
  lines.EndLine();
  lines.Put(kCenter);
  lines.Put(entry.Date);
  lines.EndLine();
  lines.Put(kRight);
  lines.Put(entry.Size);
  lines.EndLine();
  lines.Put(kLeft);
  lines.EndLine();
  for (std::size_t i = 0; i < entry.Desc.Count(); ++i) {
    lines.Put(entry.Desc.Text(i));
    lines.EndLine();
  }
  lines.Put(kRowEnd);
  lines.EndLine();
  lines.Emit(io);
  io.CheckAt(kEmitResultRow);
}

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
  RowLines lines;
  // After a failed write nothing more is written.
  for (std::size_t i = 0; i < found.Count() && !io.failed(); ++i) {
    WriteResultRow(io, found.Object(i), link_base, lines);
  }
  WriteResultsTail(io);
  return io.TakeFailure();
}

}  // namespace areasearch
