#include "tools/form/search_form.h"

#include "text/text.h"

namespace areasearch {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The bytes a browser sends unchanged in a form value.
bool SentAsItIs(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' ||
         c == '-' || c == '.' || c == '_';
}

std::string Escape(char c) {
  auto byte = static_cast<unsigned char>(c);
  std::string escape = "%";
  escape += kHexDigits[byte >> 4];
  escape += kHexDigits[byte & 15];
  return escape;
}

std::string Shown(char c) {
  auto byte = static_cast<unsigned char>(c);
  if (byte > 32 && byte < 127) return std::string("\"") + c + "\"";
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

void CheckField(const Field& field, std::vector<std::string>& problems) {
  std::string seen;
  for (char c : field.value) {
    if (SentAsItIs(c) || c == ' ') continue;
    if (field.decodes_escapes && (c == ':' || c == '/')) continue;
    if (field.is_directory && c == '\\') continue;
    if (seen.find(c) != std::string::npos) continue;
    seen += c;
    std::string problem = std::string(field.option) + ": " + Shown(c) +
                          " cannot reach the program: a browser sends it as \"" + Escape(c) +
                          "\", which the program ";
    problem += field.decodes_escapes ? "removes" : "keeps as it stands";
    if (!field.decodes_escapes && (c == '/' || c == '\\')) {
      problem += "; give the directory part with --dir";
    }
    problems.push_back(std::move(problem));
  }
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

std::string MakeSearchForm(const FormSettings& settings) {
  std::string html;
  std::string title = MarkupText(settings.title);
  if (settings.page) {
    AddLine(html, "<!DOCTYPE html>");
    AddLine(html, "<html>");
    AddLine(html, "<head>");
    AddLine(html, "<meta charset=\"us-ascii\">");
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
  AddLine(html, "<input type=\"text\" name=\"" + fields[0].name + "\" size=\"30\">");
  for (std::size_t i = 1; i < fields.size(); ++i) {
    AddLine(html, "<input type=\"hidden\" name=\"" + fields[i].name + "\" value=\"" +
                      MarkupText(fields[i].value) + "\">");
  }
  AddLine(html, "<input type=\"submit\" value=\"Search\">");
  AddLine(html, "</p>");
  AddLine(html, "</form>");
  if (settings.page) {
    AddLine(html, "</body>");
    AddLine(html, "</html>");
  }
  return html;
}

std::string BrowserEncode(std::string_view value) {
  std::string encoded;
  for (char c : value) {
    if (SentAsItIs(c)) {
      encoded += c;
    } else if (c == ' ') {
      encoded += '+';
    } else {
      encoded += Escape(c);
    }
  }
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
