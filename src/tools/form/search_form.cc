#include "tools/form/search_form.h"

#include <algorithm>

#include "text/text.h"
#include "webtext/percent.h"
#include "webtext/utf8.h"

namespace areasearch {
namespace {

// The bytes a browser sends unchanged in a form value.
constexpr webtext::ByteSet kSentAsItIs = webtext::ByteSet::AsciiAlnum().With("*-._");

// A character as a message names it: in quotes when it is printable ASCII or
// valid UTF-8, else as its byte's number.
std::string Shown(std::string_view character) {
  auto byte = static_cast<unsigned char>(character[0]);
  if (character.size() > 1 || (byte > 32 && byte < 127)) {
    std::string quoted = "\"";
    quoted.append(character);
    quoted += '"';
    return quoted;
  }
  return "byte " + std::to_string(byte);
}

// How one option's value travels: which bytes arrive as given.
struct Field {
  std::string_view option;
  const std::string& value;
  // The escapes "%3A" and "%2F" are decoded: ":" and "/" arrive.
  bool decodes_escapes;
  // A backslash is sent as "/", which arrives as a backslash.
  bool is_directory;
};

// What the operator can write instead of a value with `c` in it.
std::string Remedy(const Field& field, char c) {
  if (field.option == "--title") {
    return "; leave it out of the title (\"Games - DOS\" for \"Games (DOS)\"), or use site "
           "search (AREASEARCH_SITE), which shows any title";
  }
  if (field.option == "--listing") {
    if (c == '/' || c == '\\') return "; give the directory part with --dir";
    return "; rename the page";
  }
  if (field.option == "--base") {
    if (c == '~') {
      return "; serve the area under a path without it (an alias such as /gerd/ for /~gerd/), "
             "or use site search (AREASEARCH_SITE), which links any URL";
    }
    return "; give a base URL without it";
  }
  return "; rename the directory, or give one without it";
}

void CheckField(const Field& field, std::vector<std::string>& problems) {
  std::vector<std::string> seen;
  const std::string_view value = field.value;
  for (std::size_t i = 0; i < value.size();) {
    const char c = value[i];
    char32_t code;
    const std::size_t length = webtext::DecodeUtf8(value, i, code);
    const std::string_view character = value.substr(i, length);
    i += length;
    if (kSentAsItIs.Holds(c) || c == ' ') continue;
    if (field.decodes_escapes && (c == ':' || c == '/')) continue;
    if (field.is_directory && c == '\\') continue;
    if (std::find(seen.begin(), seen.end(), character) != seen.end()) continue;
    seen.emplace_back(character);
    std::string escape;
    webtext::AppendPercentEncoded(character, webtext::ByteSet(), escape);
    std::string problem = std::string(field.option) + ": " + Shown(character) +
                          " cannot reach the program: a browser sends it as \"" + escape +
                          "\", which the program ";
    problem += field.decodes_escapes ? "removes" : "keeps as it stands";
    problem += Remedy(field, c);
    problems.push_back(std::move(problem));
  }
}

// The listing page's address relative to a page in the program's working
// directory: the directory with "/" for "\", "/" and the file name, each
// byte a URL path cannot hold as it is written as a percent escape.
std::string ListingHref(const FormSettings& settings) {
  std::string path = settings.dir;
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  path += settings.listing;
  std::replace(path.begin(), path.end(), '\\', '/');
  std::string href;
  webtext::AppendPercentEncoded(path, kSentAsItIs.With("/:~"), href);
  return href;
}

void AddLine(std::string& html, std::string_view line) {
  html.append(line);
  html += '\n';
}

}  // namespace

std::vector<FormField> SearchFormFields(const FormSettings& settings) {
  std::string dir = settings.dir;
  for (char& c : dir) {
    if (c == '\\') c = '/';
  }
  return {{"search", ""},
          {"area", settings.title},
          {"listing", settings.listing},
          {"base", settings.base},
          {"dir", dir}};
}

std::vector<std::string> SearchFormProblems(const FormSettings& settings) {
  std::vector<std::string> problems;
  CheckField({"--title", settings.title, false, false}, problems);
  CheckField({"--listing", settings.listing, false, false}, problems);
  CheckField({"--base", settings.base, true, false}, problems);
  CheckField({"--dir", settings.dir, true, true}, problems);
  if (settings.listing.empty()) {
    problems.push_back("--listing: the listing page's file name must not be empty");
  }
  if (settings.listing.find('*') != std::string::npos) {
    problems.push_back(
        "--listing: \"*\" makes the file name a pattern, and the search opens no pattern");
  }
  return problems;
}

std::vector<std::string> SearchFormWarnings(const FormSettings& settings) {
  std::vector<std::string> warnings;
  std::string dir = settings.dir;
  std::replace(dir.begin(), dir.end(), '/', '\\');
  const std::string example = dir + "\\" + settings.listing;
  const bool absolute = (!dir.empty() && dir[0] == '\\') || (dir.size() > 1 && dir[1] == ':');
  // The results page links a file as the listing path up to its first ".",
  // "/" and the file's name.
  const std::size_t dot = dir.find('.');
  if (dot != std::string::npos) {
    warnings.push_back(
        "--dir: the results page links each file as the listing path up to its first \".\", "
        "which stands in the directory: every link points to \"" +
        dir.substr(0, dot) + "/NAME\", not to the files; give the directory without \".\" " +
        "(\"areas\" for \"./areas\")");
  } else if (absolute) {
    warnings.push_back(
        "--dir: the directory is absolute, and the results page writes it into every link "
        "(\"" +
        example.substr(0, example.find('.')) +
        "/NAME\"), which a browser reads as a path on the web server or a URL scheme, not as "
        "the files' place below the base URL: give the directory relative to the program's "
        "working directory (the document root, for most servers), e.g. \"areas\"");
  }
  return warnings;
}

std::string MakeSearchForm(const FormSettings& settings) {
  std::string html;
  std::string title = MarkupText(settings.title);
  if (settings.page) {
    AddLine(html, "<!DOCTYPE html>");
    AddLine(html, "<html>");
    AddLine(html, "<head>");
    AddLine(html, "<meta charset=\"us-ascii\">");
    AddLine(html, "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">");
    AddLine(html, "<title>Search " + title + "</title>");
    AddLine(html, "</head>");
    AddLine(html, "<body>");
    AddLine(html, "<h1>" + title + "</h1>");
  }
  // The program takes the fields by position, so their order is fixed, and
  // the submit button has no name: a named one would be posted as a sixth
  // field, which would land at the end of the directory.
  AddLine(html, "<form method=\"POST\" action=\"" + MarkupText(settings.action) + "\">");
  AddLine(html, "<p>");
  std::vector<FormField> fields = SearchFormFields(settings);
  if (settings.page) {
    // The box's label names it for screen readers and makes the words a target.
    AddLine(html, "<label for=\"search-text\">Search the descriptions for</label>");
    AddLine(html,
            "<input type=\"text\" name=\"" + fields[0].name + "\" id=\"search-text\" size=\"30\">");
  } else {
    AddLine(html, "<input type=\"text\" name=\"" + fields[0].name + "\" size=\"30\">");
  }
  for (std::size_t i = 1; i < fields.size(); ++i) {
    AddLine(html, "<input type=\"hidden\" name=\"" + fields[i].name + "\" value=\"" +
                      MarkupText(fields[i].value) + "\">");
  }
  AddLine(html, "<input type=\"submit\" value=\"Search\">");
  AddLine(html, "</p>");
  AddLine(html, "</form>");
  if (settings.page) {
    // The listing page, as the web server serves it from the program's
    // working directory.
    AddLine(html,
            "<p><a href=\"" + ListingHref(settings) + "\">All files of " + title + "</a></p>");
    if (settings.site_search) {
      // Site search answers a GET of the same program; with no query, its search page.
      AddLine(html, "<p><a href=\"" + MarkupText(settings.action) +
                        "\">Search every area: names and descriptions, any words</a></p>");
    }
    AddLine(html, "</body>");
    AddLine(html, "</html>");
  }
  return html;
}

std::string BrowserEncode(std::string_view value) {
  std::string encoded;
  webtext::AppendPercentEncoded(value, kSentAsItIs, encoded, /*blank_as_plus=*/true);
  return encoded;
}

std::string BrowserRequest(const std::vector<FormField>& fields) {
  std::string request;
  for (const FormField& field : fields) {
    if (!request.empty()) request += '&';
    request += BrowserEncode(field.name);
    request += '=';
    request += BrowserEncode(field.value);
  }
  return request;
}

}  // namespace areasearch
