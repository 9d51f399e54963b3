/*
 * Writes the two fixed failure pages, a generic error page and one naming the search target, for
 * either kind of found list. Each page emits one line at a time and checks output after each line
 * at the page's own check site. It then releases the found list and hands back the first output
 * failure. Both list types share each template body.
 */
#include "pages/failure_pages.h"

#include "text/text.h"

namespace areasearch {
namespace {

// The failure pages' check sites.
constexpr CheckSite kEmitErrorPage{0x00404010};
constexpr CheckSite kEmitNotFoundPage{0x00404020};

constexpr std::string_view kErrorPage[] = {
    "<html>",
    "<body BGCOLOR=\"Silver\">",
    "<Font color=\"Red\">",
    "<br><br>",
    "<h2>",
    "<BlockQuote>",
    "An unrecoverable search error has occurred!<Br><Br>",
    "Unable to complete your search.<Br><Br>",
    "Please click your \"Back\" button<Br><br>",
    "</BlockQuote>",
    "</h2>",
    "</Font>",
    "</body>",
    "</html>",
};

// The found list is released whether or not output failed, and before the failure is taken.
template <typename Found>
IoError Release(TextIo& io, Found& found) {
  found.Release();
  return io.TakeFailure();
}

template <typename Found>
IoError ErrorPage(TextIo& io, Found& found) {
  for (std::string_view line : kErrorPage) {
    io.EmitLine(line);
    io.CheckAt(kEmitErrorPage);
  }
  return Release(io, found);
}

template <typename Found>
IoError NotFoundPage(TextIo& io, std::string_view search_target, std::string_view area_title,
                     Found& found) {
  // Each call writes one line from its pieces, then records any failure at the not-found check
  // site.
  auto emit = [&io](std::initializer_list<std::string_view> pieces) {
    io.EmitLine(pieces);
    io.CheckAt(kEmitNotFoundPage);
  };
  emit({"<html>"});
  emit({"<head>"});
  emit({"<Title>Search Results</Title>"});
  emit({"<Script Language=\"JavaScript\">"});
  emit({"function nav(x) {"});
  emit({"history.go(x);"});
  emit({"}"});
  emit({"</Script>"});
  emit({"</Head>"});
  emit({"<body BGCOLOR=\"Silver\">"});
  emit({"<Font color=\"Blue\">"});
  emit({"<br><br>"});
  emit({"<h2>"});
  emit({"<Center>"});
  // The search target and the area title pass through MarkupText before they are written into the
  // page.
  emit({"Search target = ", MarkupText(search_target)});
  emit({"<Font color=\"Red\"><br><Br>Target not found<Br></Font>"});
  emit({"<Form>"});
  emit(
      {"<Input Type=\"Button\" Value=\"Return to ", MarkupText(area_title), "\" OnClick=nav(-1)>"});
  emit({"</Form>"});
  emit({"</Center>"});
  emit({"</h2>"});
  emit({"</Font>"});
  emit({"</Body>"});
  emit({"</Html>"});
  return Release(io, found);
}

}  // namespace

// Each overload only fixes the list type; the page lines are the same for both.
IoError WriteErrorPage(TextIo& io, TFileObjList& found) { return ErrorPage(io, found); }
IoError WriteErrorPage(TextIo& io, FoundRows& found) { return ErrorPage(io, found); }

IoError WriteNotFoundPage(TextIo& io, std::string_view search_target, std::string_view area_title,
                          TFileObjList& found) {
  return NotFoundPage(io, search_target, area_title, found);
}
IoError WriteNotFoundPage(TextIo& io, std::string_view search_target, std::string_view area_title,
                          FoundRows& found) {
  return NotFoundPage(io, search_target, area_title, found);
}

}  // namespace areasearch
