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

// The volume a Windows path names by its text alone.
struct Volume {
  enum class Kind {
    kCurrent,  // relative, or rooted on the current drive: the working directory's
    kDrive,    // "C:"
    kShare,    // "\\server\share"
    kOther,    // a share without a server or a share name, or another namespace
  };
  Kind kind = Kind::kCurrent;
  std::string_view server;  // the drive letter for kDrive
  std::string_view share;
};

// Two separators and "." or "?" (and a separator or the end): the device
// namespace "\\.\" or the raw names of "\\?\", either separator.
bool InRawNamespace(std::string_view path) {
  constexpr PathStyle kStyle = PathStyle::kWindows;
  return path.size() >= 3 && IsSeparator(path[0], kStyle) && IsSeparator(path[1], kStyle) &&
         (path[2] == '.' || path[2] == '?') && (path.size() == 3 || IsSeparator(path[3], kStyle));
}

// The "\\?\" and "\\?\UNC\" prefixes of a resolved name count as none and "\\".
Volume VolumeOf(std::string_view path) {
  constexpr PathStyle kStyle = PathStyle::kWindows;
  Volume volume;
  bool unc = false;
  const bool long_name = path.substr(0, 4) == "\\\\?\\";
  path = WithoutLongPrefix(path, unc);
  if (unc) {
    volume.server = NextComponent(path, kStyle);
    volume.share = NextComponent(path, kStyle);
    volume.kind =
        volume.server.empty() || volume.share.empty() ? Volume::Kind::kOther : Volume::Kind::kShare;
  } else if (path.size() >= 2 && path[1] == ':') {
    volume.kind = Volume::Kind::kDrive;
    volume.server = path.substr(0, 1);
  } else if (long_name ||
             (path.size() >= 2 && IsSeparator(path[0], kStyle) && IsSeparator(path[1], kStyle))) {
    // "\\?\Volume{...}" and the like, or "//server" written with slashes.
    volume.kind = Volume::Kind::kOther;
  }
  return volume;
}

}  // namespace

bool MayLieOnRootVolume(std::string_view root, std::string_view path, PathStyle style) {
  if (style != PathStyle::kWindows) return true;
  if (InRawNamespace(path)) return false;
  const Volume named = VolumeOf(path);
  if (named.kind == Volume::Kind::kCurrent) return true;
  const Volume own = VolumeOf(root);
  if (named.kind == Volume::Kind::kOther || named.kind != own.kind) return false;
  return SameComponent(named.server, own.server, style) &&
         SameComponent(named.share, own.share, style);
}

bool IsRootItself(std::string_view root, std::string_view path, PathStyle style) {
  if (style == PathStyle::kWindows) {
    bool root_unc = false, path_unc = false;
    root = WithoutLongPrefix(root, root_unc);
    path = WithoutLongPrefix(path, path_unc);
    if (root_unc != path_unc) return false;
  }
  for (;;) {
    std::string_view want = NextComponent(root, style);
    std::string_view have = NextComponent(path, style);
    if (want.empty() || have.empty()) return want.empty() && have.empty();
    if (!SameComponent(want, have, style)) return false;
  }
}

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
