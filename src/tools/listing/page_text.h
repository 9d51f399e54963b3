#ifndef AREASEARCH_TOOLS_LISTING_PAGE_TEXT_H_
#define AREASEARCH_TOOLS_LISTING_PAGE_TEXT_H_

#include <string>
#include <string_view>

#include "tools/listing/charset.h"

namespace areasearch {

// The text, read in `charset`, as bytes that a listing page can hold and
// that the search keeps whole: printable ASCII as it is, but "&", "<", ">"
// and the double quote as the entities "&amp;", "&lt;", "&gt;" and
// "&quot;"; every control character (bytes 0 to 31 and 127, U+0080 to
// U+009F) as a blank; every other character as a decimal numeric character
// reference ("&#1055;"). The result holds no "<", no ">", no CR, no byte 26
// and no byte above 126, so it can never start, end or break a row. Blanks
// at both ends are dropped, as the search drops them.
std::string PageText(std::string_view text, Charset charset);

// A file or directory name as one segment of a relative URL in an HREF:
// letters, digits and "-._~!$'()*+,;=@" as they are, "&" as "&amp;", every
// other byte (blanks, "%", "/", "\", "?", "#", ":", quotes, angle brackets,
// control bytes and bytes above 127) as "%" and two upper-case hexadecimal
// digits, so that the browser asks for the name's own bytes. The result
// holds no blank and no "/", so the search takes it whole as the file's
// Name.
std::string HrefSegment(std::string_view name);

// A URL given by the operator, for an HREF value: as it is, but "&" as
// "&amp;", and the double quote, the angle brackets, blanks, control bytes
// and bytes above 126 percent-encoded.
std::string HrefUrl(std::string_view url);

}  // namespace areasearch

#endif  // AREASEARCH_TOOLS_LISTING_PAGE_TEXT_H_
