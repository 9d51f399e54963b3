#ifndef AREASEARCH_SITE_ANSWER_OUTPUT_H_
#define AREASEARCH_SITE_ANSWER_OUTPUT_H_

#include <string>
#include <string_view>
#include <vector>

#include "text/text_io.h"
#include "webtext/html_escape.h"

namespace areasearch::site {

enum class Status {
  kOk = 200,
  kNotModified = 304,
  kBadRequest = 400,
  kNotFound = 404,
  kServerError = 500
};

// kNone: an answer without a body (304).
enum class AnswerKind { kHtml, kJson, kOpenSearch, kAtom, kNone };

// The header lines of an answer: the Status line (for every status but 200),
// its type, and the headers every site-search answer carries. `noindex` adds
// X-Robots-Tag to an HTML answer.
std::vector<std::string> HeaderLines(Status status, AnswerKind kind, bool noindex);

// An answer's lines, written all at once after all reading. A HEAD request
// gets the header lines only.
class AnswerOutput final {
 public:
  explicit AnswerOutput(bool head) : head_(head) {}

  void Line(std::string text) { body_.push_back(std::move(text)); }
  // A header line sent after the usual ones (Last-Modified, ETag).
  void Header(std::string line) { headers_.push_back(std::move(line)); }
  // Writes the header and, but for HEAD, the body; returns the first output
  // error, at its check site, after which nothing more is written.
  IoError Send(TextIo& io, Status status, AnswerKind kind, bool noindex);
  // The bytes Send would write, each line ended by CR LF.
  std::string Text(Status status, AnswerKind kind, bool noindex) const;

 private:
  bool head_;
  std::vector<std::string> headers_;
  std::vector<std::string> body_;
};

// Text escaped for HTML, in text and in double-quoted attribute values.
using webtext::HtmlEscape;

}  // namespace areasearch::site

#endif  // AREASEARCH_SITE_ANSWER_OUTPUT_H_
