#include "platform/inside_root.h"

namespace areasearch {
namespace {

bool IsSeparator(char c, PathStyle style) {
  return c == '/' || (style == PathStyle::kWindows && c == '\\');
}

char Folded(char c, PathStyle style) {
  return style == PathStyle::kWindows && c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// Windows names a resolved path "\\?\C:\..." or "\\?\UNC\server\share\...".
std::string_view WithoutLongPrefix(std::string_view path, bool& unc) {
  unc = false;
  if (path.substr(0, 4) == "\\\\?\\") {
    path.remove_prefix(4);
    if (path.size() >= 4 && Folded(path[0], PathStyle::kWindows) == 'U' &&
        Folded(path[1], PathStyle::kWindows) == 'N' &&
        Folded(path[2], PathStyle::kWindows) == 'C' && path[3] == '\\') {
      path.remove_prefix(4);
      unc = true;
    }
  } else if (path.substr(0, 2) == "\\\\") {
    unc = true;
  }
  return path;
}

// The next component of `path`, skipping separators; empty at the end.
std::string_view NextComponent(std::string_view& path, PathStyle style) {
  while (!path.empty() && IsSeparator(path.front(), style)) path.remove_prefix(1);
  std::size_t end = 0;
  while (end < path.size() && !IsSeparator(path[end], style)) ++end;
  std::string_view component = path.substr(0, end);
  path.remove_prefix(end);
  return component;
}

bool SameComponent(std::string_view a, std::string_view b, PathStyle style) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Folded(a[i], style) != Folded(b[i], style)) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string_view> BelowRoot(std::string_view root, std::string_view path,
                                          PathStyle style) {
  if (style == PathStyle::kWindows) {
    bool root_unc = false, path_unc = false;
    root = WithoutLongPrefix(root, root_unc);
    path = WithoutLongPrefix(path, path_unc);
    if (root_unc != path_unc) return std::nullopt;
  }
  for (;;) {
    std::string_view want = NextComponent(root, style);
    while (!path.empty() && IsSeparator(path.front(), style)) path.remove_prefix(1);
    if (want.empty()) {
      if (path.empty()) return std::nullopt;
      return path;
    }
    std::string_view have = NextComponent(path, style);
    if (!SameComponent(want, have, style)) return std::nullopt;
  }
}

bool IsInsideRoot(std::string_view root, std::string_view path, PathStyle style) {
  return BelowRoot(root, path, style).has_value();
}

}  // namespace areasearch
