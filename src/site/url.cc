#include "site/url.h"

#include <vector>

#include "webtext/ascii.h"
#include "webtext/percent.h"
#include "webtext/references.h"

namespace areasearch {

using webtext::AppendDecodedReferences;
using webtext::HexDigitValue;
using webtext::LowerAscii;
using webtext::SameWithoutCase;

namespace {

// A parsed URL of the kinds site search links to. An empty scheme is a reference resolved
// within the page's own scheme: a path, or "//host/path".
struct Url {
  std::string scheme;  // "", "http" or "https"
  bool has_host = false;
  std::string host;  // with ":port" where the port is not the scheme's default
  std::vector<std::string> path;
  bool has_query = false;
  std::string query;
  bool has_fragment = false;
  std::string fragment;
};

bool IsSlash(char c) { return c == '/' || c == '\\'; }

// The URL parser's percent-encode sets: the C0 controls, the blank, bytes from 0x7F up, the
// double quote and the angle brackets, and for each part a few more; every other byte is
// kept.
constexpr webtext::ByteSet kFragmentKept = webtext::ByteSet::Range(0x21, 0x7E).Without("\"<>`");
constexpr webtext::ByteSet kQueryKept = webtext::ByteSet::Range(0x21, 0x7E).Without("\"<>#'");
constexpr webtext::ByteSet kPathKept = webtext::ByteSet::Range(0x21, 0x7E).Without("\"<>#?`{}");

bool IsSingleDot(std::string_view segment) {
  return segment == "." || SameWithoutCase(segment, "%2e");
}

bool IsDoubleDot(std::string_view segment) {
  return segment == ".." || SameWithoutCase(segment, ".%2e") || SameWithoutCase(segment, "%2e.") ||
         SameWithoutCase(segment, "%2e%2e");
}

// Appends the segments of `path` (its first "/" already taken) to `url.path`, applying dot
// segments as the parser does.
void ParsePath(std::string_view path, Url& url) {
  std::size_t start = 0;
  for (;;) {
    std::size_t end = start;
    while (end < path.size() && !IsSlash(path[end])) ++end;
    const std::string_view segment = path.substr(start, end - start);
    const bool last = end == path.size();
    if (IsDoubleDot(segment)) {
      if (!url.path.empty()) url.path.pop_back();
      if (last) url.path.emplace_back();
    } else if (IsSingleDot(segment)) {
      if (last) url.path.emplace_back();
    } else {
      std::string encoded;
      webtext::AppendPercentEncoded(segment, kPathKept, encoded);
      url.path.push_back(std::move(encoded));
    }
    if (last) return;
    start = end + 1;
  }
}

// Parses an authority ("host[:port]"): lower-cased, checked, the default port dropped.
// Refuses user names and passwords, hosts outside ASCII and the bytes a host may not hold.
bool ParseAuthority(std::string_view authority, std::string_view scheme, Url& url) {
  if (authority.find('@') != std::string_view::npos) return false;
  std::string host;
  std::string_view port;
  std::size_t i = 0;
  if (!authority.empty() && authority[0] == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos || close == 1) return false;
    for (const char c : authority.substr(1, close - 1)) {
      if (HexDigitValue(c) < 0 && c != ':' && c != '.') return false;
      host.push_back(LowerAscii(c));
    }
    host.insert(host.begin(), '[');
    host.push_back(']');
    i = close + 1;
    if (i < authority.size() && authority[i] != ':') return false;
    if (i < authority.size()) port = authority.substr(i + 1);
  } else {
    const std::size_t colon = authority.find(':');
    const std::string_view raw = authority.substr(0, colon);
    if (colon != std::string_view::npos) port = authority.substr(colon + 1);
    std::string decoded;
    webtext::AppendPercentDecoded(raw, decoded);
    for (const char c : decoded) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte <= 0x20 || byte >= 0x7F) return false;
      static constexpr std::string_view kForbidden = "#%/:<>?@[\\]^|";
      if (kForbidden.find(c) != std::string_view::npos) return false;
      host.push_back(LowerAscii(c));
    }
    if (host.empty()) return false;
  }
  if (!port.empty()) {
    unsigned number = 0;
    for (const char c : port) {
      if (!webtext::IsAsciiDigit(c)) return false;
      number = number * 10 + static_cast<unsigned>(c - '0');
      if (number > 65535) return false;
    }
    const bool is_default =
        (scheme == "http" && number == 80) || (scheme == "https" && number == 443);
    if (!is_default) host.append(":").append(std::to_string(number));
  }
  url.has_host = true;
  url.host = std::move(host);
  return true;
}

// Splits what follows an authority or starts a path into path, query and fragment.
void ParsePathQueryFragment(std::string_view rest, Url& url, bool keep_base_path) {
  const std::size_t hash = rest.find('#');
  if (hash != std::string_view::npos) {
    url.has_fragment = true;
    url.fragment.clear();
    webtext::AppendPercentEncoded(rest.substr(hash + 1), kFragmentKept, url.fragment);
    rest = rest.substr(0, hash);
  }
  const std::size_t question = rest.find('?');
  if (question != std::string_view::npos) {
    url.has_query = true;
    url.query.clear();
    webtext::AppendPercentEncoded(rest.substr(question + 1), kQueryKept, url.query);
    rest = rest.substr(0, question);
  }
  if (!keep_base_path) url.path.clear();
  if (!rest.empty() && IsSlash(rest[0])) rest.remove_prefix(1);
  ParsePath(rest, url);
}

// The input as the parser reads it: no C0 control or blank at either end, no tab or line
// feed anywhere.
std::string Cleaned(std::string_view input) {
  while (!input.empty() && static_cast<unsigned char>(input.front()) <= 0x20)
    input.remove_prefix(1);
  while (!input.empty() && static_cast<unsigned char>(input.back()) <= 0x20) input.remove_suffix(1);
  std::string out;
  for (const char c : input) {
    if (c != '\t' && c != '\n' && c != '\r') out.push_back(c);
  }
  return out;
}

// The scheme of `input`, lower-cased, where it starts with one; empty otherwise.
std::string SchemeOf(std::string_view input) {
  if (input.empty() || !webtext::IsAsciiLetter(input[0])) return {};
  for (std::size_t i = 1; i < input.size(); ++i) {
    const char c = input[i];
    if (c == ':') {
      std::string scheme;
      for (const char s : input.substr(0, i)) scheme.push_back(LowerAscii(s));
      return scheme;
    }
    if (!webtext::IsAsciiLetter(c) && !webtext::IsAsciiDigit(c) && c != '+' && c != '-' && c != '.')
      return {};
  }
  return {};
}

// Parses an authority and what follows it; `rest` starts right after the slashes.
std::optional<Url> ParseFromAuthority(std::string_view rest, std::string scheme) {
  std::size_t end = 0;
  while (end < rest.size() && !IsSlash(rest[end]) && rest[end] != '?' && rest[end] != '#') ++end;
  Url url;
  url.scheme = std::move(scheme);
  if (!ParseAuthority(rest.substr(0, end), url.scheme, url)) return std::nullopt;
  ParsePathQueryFragment(rest.substr(end), url, false);
  return url;
}

std::string_view SkipSlashes(std::string_view text) {
  while (!text.empty() && IsSlash(text.front())) text.remove_prefix(1);
  return text;
}

std::optional<Url> Parse(std::string_view raw, const Url* base) {
  const std::string input = Cleaned(raw);
  std::string_view rest = input;
  const std::string scheme = SchemeOf(rest);
  if (!scheme.empty()) {
    if (scheme != "http" && scheme != "https") return std::nullopt;
    rest.remove_prefix(scheme.size() + 1);
    // "http:x" under an http base is relative to it; otherwise the slashes are optional.
    if (base == nullptr || base->scheme != scheme ||
        (rest.size() >= 2 && IsSlash(rest[0]) && IsSlash(rest[1]))) {
      return ParseFromAuthority(SkipSlashes(rest), scheme);
    }
  } else if (base == nullptr) {
    // A base of our own: a path, "//host/path", or nothing the links can use.
    if (rest.size() >= 2 && IsSlash(rest[0]) && IsSlash(rest[1])) {
      return ParseFromAuthority(SkipSlashes(rest), "");
    }
    if (rest.empty() || !IsSlash(rest[0])) return std::nullopt;
    Url url;
    ParsePathQueryFragment(rest, url, false);
    return url;
  }
  Url url = *base;
  url.has_fragment = false;
  if (rest.size() >= 2 && IsSlash(rest[0]) && IsSlash(rest[1])) {
    return ParseFromAuthority(SkipSlashes(rest), base->scheme);
  }
  if (!rest.empty() && IsSlash(rest[0])) {
    url.has_query = false;
    ParsePathQueryFragment(rest, url, false);
    return url;
  }
  if (rest.empty()) return url;
  if (rest[0] == '?') {
    rest.remove_prefix(1);
    const std::size_t hash = rest.find('#');
    url.has_query = true;
    url.query.clear();
    webtext::AppendPercentEncoded(rest.substr(0, hash), kQueryKept, url.query);
    if (hash != std::string_view::npos) {
      url.has_fragment = true;
      url.fragment.clear();
      webtext::AppendPercentEncoded(rest.substr(hash + 1), kFragmentKept, url.fragment);
    }
    return url;
  }
  if (rest[0] == '#') {
    url.has_fragment = true;
    url.fragment.clear();
    webtext::AppendPercentEncoded(rest.substr(1), kFragmentKept, url.fragment);
    return url;
  }
  url.has_query = false;
  if (!url.path.empty()) url.path.pop_back();
  ParsePathQueryFragment(rest, url, true);
  return url;
}

std::string Serialize(const Url& url) {
  std::string out;
  if (!url.scheme.empty()) out.append(url.scheme).push_back(':');
  if (url.has_host) out.append("//").append(url.host);
  // A path without a host whose first segment is empty would read as "//host/...": as the
  // URL Standard's serializer does, "/." keeps it a path on the page's own host.
  if (!url.has_host && url.path.size() > 1 && url.path[0].empty()) out.append("/.");
  for (const std::string& segment : url.path) out.append("/").append(segment);
  if (url.path.empty()) out.push_back('/');
  if (url.has_query) out.append("?").append(url.query);
  if (url.has_fragment) out.append("#").append(url.fragment);
  return out;
}

}  // namespace

std::optional<std::string> ResolveLink(std::string_view base, std::string_view target) {
  const std::optional<Url> base_url = Parse(base, nullptr);
  if (!base_url) return std::nullopt;
  const std::optional<Url> url = Parse(target, &*base_url);
  if (!url) return std::nullopt;
  return Serialize(*url);
}

std::string RowLinkBase(std::string_view area_url, const std::optional<std::string>& base_href) {
  if (base_href) {
    if (auto resolved = ResolveLink(area_url, *base_href)) return std::move(*resolved);
  }
  return std::string(area_url);
}

std::optional<std::string> BaseHrefIn(std::string_view head_line) {
  const std::string_view line = head_line;
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  // Whether `word` (lower case) stands at `at`, letter case ignored.
  const auto word_at = [&](std::size_t at, std::string_view word) {
    return at + word.size() <= line.size() && SameWithoutCase(line.substr(at, word.size()), word);
  };
  // Each tag is looked at up to its ">" and the search goes on past it: a "<base" inside a
  // tag already looked at ends at the same ">", and so holds no href that one lacked. That
  // keeps the scan linear in the line.
  std::size_t from = 0;
  for (std::size_t at = line.find('<', from); at != std::string_view::npos;
       at = line.find('<', from)) {
    from = at + 1;
    std::size_t i = at + 5;
    if (!word_at(at, "<base") || i >= line.size() || !blank(line[i])) continue;
    const std::size_t close = line.find('>', i);
    const std::size_t end = close == std::string_view::npos ? line.size() : close;
    for (std::size_t h = i + 1; h + 4 <= end; ++h) {
      if (!blank(line[h - 1]) || !word_at(h, "href")) continue;
      std::size_t k = h + 4;
      while (k < end && blank(line[k])) ++k;
      if (k >= end || line[k] != '=') continue;
      ++k;
      while (k < end && blank(line[k])) ++k;
      std::string_view value;
      if (k < end && (line[k] == '"' || line[k] == '\'')) {
        const std::size_t quote_end = line.find(line[k], k + 1);
        if (quote_end == std::string_view::npos) return std::nullopt;
        value = line.substr(k + 1, quote_end - k - 1);
      } else {
        std::size_t v = k;
        while (v < end && !blank(line[v])) ++v;
        value = line.substr(k, v - k);
      }
      std::string decoded;
      AppendDecodedReferences(value, decoded);
      return decoded;
    }
    if (close == std::string_view::npos) break;
    from = close + 1;
  }
  return std::nullopt;
}

}  // namespace areasearch
