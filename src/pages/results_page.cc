#include "pages/results_page.h"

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

// A row in the listing page's own row format.
void WriteResultRow(TextIo& io, const TFileObj& entry, std::string_view link_base) {
  auto emit = [&io](std::initializer_list<std::string_view> pieces) {
    io.EmitLine(pieces);
    io.IoCheck(kEmitResultRow);
  };
  emit({"<TD ALIGN=LEFT>"});
  emit({"<A HREF=\"", link_base, kLinkSeparator, entry.Name, "\" >", entry.Name, "</A>"});
  emit({"<TD ALIGN=CENTER>", entry.Date});
  emit({"<TD ALIGN=RIGHT>", entry.Size});
  emit({"<TD ALIGN=LEFT>"});
  io.EmitLines(entry.Desc.Bytes(), entry.Desc.Ends(), entry.Desc.Count());
  io.IoCheck(kEmitResultRow);
  emit({"<TR>"});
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
  for (std::size_t i = 0; i < found.Count(); ++i) WriteResultRow(io, found.Object(i), link_base);
  WriteResultsTail(io);
}

}  // namespace areasearch
