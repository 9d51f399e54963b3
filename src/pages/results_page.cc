#include "pages/results_page.h"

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
    io.IoCheck(kEmitResultsHead);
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

// The lines of one row, back to back, for a single EmitLines: a row costs
// one call, not one per line.
class RowLines {
 public:
  void Clear() {
    bytes_.clear();
    ends_.clear();
  }
  void Add(std::initializer_list<std::string_view> pieces) {
    for (std::string_view piece : pieces) bytes_ += piece;
    ends_.push_back(bytes_.size());
  }
  void Emit(TextIo& io) const { io.EmitLines(bytes_, ends_.data(), ends_.size()); }

 private:
  std::string bytes_;
  std::vector<std::size_t> ends_;
};

// A row in the listing page's own row format.
void WriteResultRow(TextIo& io, const TFileObj& entry, std::string_view link_base,
                    RowLines& lines) {
  lines.Clear();
  lines.Add({"<TD ALIGN=LEFT>"});
  lines.Add({"<A HREF=\"", link_base, kLinkSeparator, entry.Name, "\" >", entry.Name, "</A>"});
  lines.Add({"<TD ALIGN=CENTER>", entry.Date});
  lines.Add({"<TD ALIGN=RIGHT>", entry.Size});
  lines.Add({"<TD ALIGN=LEFT>"});
  for (std::size_t i = 0; i < entry.Desc.Count(); ++i) lines.Add({entry.Desc.Text(i)});
  lines.Add({"<TR>"});
  lines.Emit(io);
  io.IoCheck(kEmitResultRow);
}

void WriteResultsTail(TextIo& io) {
  for (std::string_view line : {"</TABLE>", "</BODY>", "</HTML>"}) {
    io.EmitLine(line);
    io.IoCheck(kEmitResultsTail);
  }
}

}  // namespace

std::string LinkBase(std::string listing_path) {
  TextCut(listing_path, static_cast<std::ptrdiff_t>(TextFind(".", listing_path)),
          static_cast<std::ptrdiff_t>(listing_path.size()));
  return listing_path;
}

void WriteResultsPage(TextIo& io, const TFileObjList& found, std::string_view area_title,
                      std::string listing_path, const ResultsContext& context) {
  WriteResultsHead(io, area_title, context);
  const std::string link_base = MarkupText(LinkBase(std::move(listing_path)));
  RowLines lines;
  for (std::size_t i = 0; i < found.Count(); ++i) {
    WriteResultRow(io, found.Object(i), link_base, lines);
  }
  WriteResultsTail(io);
}

}  // namespace areasearch
