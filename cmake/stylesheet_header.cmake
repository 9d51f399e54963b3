# Writes OUTPUT, a C++ header with the stylesheet INPUT's bytes (kSiteStyle) and the
# base64 of their SHA-256 digest (kSiteStyleHash), which the pages' Content-Security-Policy
# names, so that the header and the policy can never disagree.
# Run as: cmake -DINPUT=... -DOUTPUT=... -P stylesheet_header.cmake
file(SHA256 "${INPUT}" digest)
set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
set(hash "")
# 32 bytes: ten groups of three bytes give four characters each, the last two bytes
# three characters and one "=".
foreach(group RANGE 0 10)
  math(EXPR start "${group} * 6")
  if(group LESS 10)
    string(SUBSTRING "${digest}" ${start} 6 hex)
    set(shifts 18 12 6 0)
  else()
    string(SUBSTRING "${digest}" ${start} 4 hex)
    set(hex "${hex}00")
    set(shifts 18 12 6)
  endif()
  math(EXPR value "0x${hex}")
  foreach(shift IN LISTS shifts)
    math(EXPR index "(${value} >> ${shift}) & 63")
    string(SUBSTRING "${alphabet}" ${index} 1 char)
    string(APPEND hash "${char}")
  endforeach()
endforeach()
string(APPEND hash "=")
file(READ "${INPUT}" bytes HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp" "// Generated from site_style.css at build time; do not edit.
#ifndef AREASEARCH_SITE_SITE_STYLE_H_
#define AREASEARCH_SITE_SITE_STYLE_H_

#include <string_view>

namespace areasearch::site {

inline constexpr char kSiteStyleBytes[] = {${bytes}};
// The one stylesheet of the site-search pages, as the file holds it.
inline constexpr std::string_view kSiteStyle{kSiteStyleBytes, sizeof kSiteStyleBytes};
// The base64 of its SHA-256 digest, for style-src.
inline constexpr std::string_view kSiteStyleHash = \"${hash}\";

}  // namespace areasearch::site

#endif  // AREASEARCH_SITE_SITE_STYLE_H_
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
