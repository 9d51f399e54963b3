/*
 * Builds the CGI header lines of an answer from its status and body kind. It writes an
 * AnswerOutput's extra headers and body lines through TextIo, checking after each line, or renders
 * header and body lines into one CR LF string.
 */
#include "site/answer_output.h"

#include "site/site_style.h"

namespace areasearch::site {
namespace {

// CheckAt is given these sites after header and body lines, so a failure shows which part it hit.
constexpr CheckSite kEmitSiteHeader{0x00406010};
constexpr CheckSite kEmitSiteBody{0x00406020};

std::string_view StatusLine(Status status) {
  switch (status) {
    case Status::kOk:
      // HeaderLines never asks for this text, because a 200 answer carries no Status line.
      return "";
    case Status::kNotModified:
      return "Status: 304 Not Modified";
    case Status::kBadRequest:
      return "Status: 400 Bad Request";
    case Status::kNotFound:
      return "Status: 404 Not Found";
    case Status::kServerError:
      return "Status: 500 Internal Server Error";
  }
  return "";
}

}  // namespace

std::vector<std::string> HeaderLines(Status status, AnswerKind kind, bool noindex) {
  std::vector<std::string> lines;
  if (status != Status::kOk) lines.emplace_back(StatusLine(status));
  switch (kind) {
    case AnswerKind::kHtml:
      lines.emplace_back("Content-Type: text/html; charset=utf-8");
      // Besides the style whose hash is kSiteStyleHash, the policy lets the browser load no
      // script, style or other resource.
      lines.push_back(
          std::string("Content-Security-Policy: default-src 'none'; style-src 'sha256-") +
          std::string(kSiteStyleHash) +
          "'; form-action 'self'; frame-ancestors 'none'; base-uri 'none'");
      break;
    case AnswerKind::kJson:
      lines.emplace_back("Content-Type: application/json; charset=utf-8");
      break;
    case AnswerKind::kOpenSearch:
      lines.emplace_back("Content-Type: application/opensearchdescription+xml");
      break;
    case AnswerKind::kAtom:
      lines.emplace_back("Content-Type: application/atom+xml; charset=utf-8");
      break;
    case AnswerKind::kNone:
      break;
  }
  lines.emplace_back("X-Content-Type-Options: nosniff");
  lines.emplace_back("Referrer-Policy: same-origin");
  // Each Status enumerator holds its HTTP code, so 200 and 304 may be cached but revalidated,
  // while 400, 404 and 500 are never stored.
  lines.emplace_back(static_cast<int>(status) < 400 ? "Cache-Control: no-cache"
                                                    : "Cache-Control: no-store");
  if (kind == AnswerKind::kHtml && noindex) lines.emplace_back("X-Robots-Tag: noindex");
  return lines;
}

IoError AnswerOutput::Send(TextIo& io, Status status, AnswerKind kind, bool noindex) {
  for (const std::string& line : HeaderLines(status, kind, noindex)) {
    io.EmitLine(line);
    io.CheckAt(kEmitSiteHeader);
  }
  // Validators belong to answers that can be kept: 200 and 304.
  const bool keepable = status == Status::kOk || status == Status::kNotModified;
  // For an error status the loop runs over an empty vector, dropping Last-Modified and ETag.
  for (const std::string& line : keepable ? headers_ : std::vector<std::string>()) {
    io.EmitLine(line);
    io.CheckAt(kEmitSiteHeader);
  }
  // The empty line ends the header block before any body.
  io.EmitLine("");
  io.CheckAt(kEmitSiteHeader);
  // kNone, as for 304, sends no body even when lines were added.
  if (!head_ && kind != AnswerKind::kNone) {
    for (const std::string& line : body_) {
      io.EmitLine(line);
      io.CheckAt(kEmitSiteBody);
    }
  }
  return io.TakeFailure();
}

std::string AnswerOutput::Text(Status status, AnswerKind kind, bool noindex) const {
  std::string text;
  for (const std::string& line : HeaderLines(status, kind, noindex))
    text.append(line).append("\r\n");
  text.append("\r\n");
  if (!head_) {
    for (const std::string& line : body_) text.append(line).append("\r\n");
  }
  return text;
}

}  // namespace areasearch::site
