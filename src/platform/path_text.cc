/*
 * Text-only handling of paths that may use either separator: mapping a built path for a POSIX file
 * system, splitting off the last name, matching the directory search's wildcards, and moving up or
 * down a path without touching the disk. The private RootLength finds the leading part that
 * ParentPath, IsRootOnly and JoinResolved must never take away. ParentPath and IsRootOnly always
 * measure it by Windows rules; JoinResolved uses the style it is given.
 */
#include "platform/path_text.h"

namespace areasearch {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool HasDrive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' && IsLetter(path[0]);
}

// The length of the leading root of a path: separators, or a drive and the
// separators after it, or on Windows the prefixes "\\?\" and "\\?\UNC\" of
// a resolved name with the drive or server and share after them.
std::size_t RootLength(std::string_view path, PathStyle style) {
  std::size_t at = 0;
  // substr(0, 4) of a shorter path is just the whole path, so the comparison fails without a
  // separate size check.
  if (style == PathStyle::kWindows && path.substr(0, 4) == "\\\\?\\") {
    at = 4;
    if (path.size() >= 8 && path.substr(4, 4) == "UNC\\") {
      // "\\?\UNC\server\share\": the server and the share are the root.
      at = 8;
      for (int part = 0; part < 2 && at < path.size(); ++part) {
        while (at < path.size() && !IsSeparator(path[at])) ++at;
        // Steps over the one separator between server and share; the separator after the share
        // stays outside the root, so "\\?\UNC\server\share\x" has a root of 20 bytes.
        if (part == 0 && at < path.size()) ++at;
      }
      return at;
    }
  }
  if (HasDrive(path.substr(at))) at += 2;
  while (at < path.size() && IsSeparator(path[at])) ++at;
  return at;
}

}  // namespace

std::string FileSystemPath(std::string_view built) {
  // Only a letter followed by ":" counts as a drive, so "1:\x" keeps its first two bytes and
  // becomes "1:/x".
  if (HasDrive(built)) built.remove_prefix(2);
  std::string mapped(built);
  for (char& c : mapped) {
    if (c == '\\') c = '/';
  }
  return mapped;
}

std::string_view LastComponent(std::string_view path) {
  std::size_t separator = path.find_last_of("\\/");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

bool HasWildcard(std::string_view text) {
  return text.find_first_of("*?") != std::string_view::npos;
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0;
  std::size_t star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      // On a mismatch after a star, that star takes one more byte of the name and matching
      // restarts just after it; only the latest star is ever retried.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool IsRootOnly(std::string_view path) {
  return RootLength(path, PathStyle::kWindows) == path.size();
}

std::string_view ParentPath(std::string_view path) {
  const std::size_t root = RootLength(path, PathStyle::kWindows);
  std::size_t end = path.size();
  while (end > root && IsSeparator(path[end - 1])) --end;
  while (end > root && !IsSeparator(path[end - 1])) --end;
  while (end > root && IsSeparator(path[end - 1])) --end;
  return path.substr(0, end);
}

std::string JoinResolved(std::string resolved, std::string_view rest, PathStyle style) {
  const char separator = style == PathStyle::kWindows ? '\\' : '/';
  const std::size_t root = RootLength(resolved, style);
  while (!rest.empty()) {
    std::size_t end = 0;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    std::string_view component = rest.substr(0, end);
    // Also drops the separator, so the next round starts at the next component.
    rest.remove_prefix(end < rest.size() ? end + 1 : end);
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      std::size_t cut = resolved.size();
      while (cut > root && !IsSeparator(resolved[cut - 1])) --cut;
      while (cut > root && IsSeparator(resolved[cut - 1])) --cut;
      resolved.resize(cut);
      continue;
    }
    // A separator is added only after text beyond the root, or when the root ends without one, as
    // "\\?\UNC\server\share" does. "/" gets none, so "/" and "a.htm" give "/a.htm", and an empty
    // root joins "a" bare.
    if (resolved.size() > root || (root > 0 && !IsSeparator(resolved[root - 1]))) {
      resolved += separator;
    }
    resolved.append(component);
  }
  return resolved;
}

}  // namespace areasearch
