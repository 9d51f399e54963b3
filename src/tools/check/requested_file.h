#ifndef AREASEARCH_TOOLS_CHECK_REQUESTED_FILE_H_
#define AREASEARCH_TOOLS_CHECK_REQUESTED_FILE_H_

#include <string>
#include <string_view>

namespace areasearch {

// The file name that a browser asks the server for when it follows a link
// whose last part is `name`, as the page writes it: character references
// (&amp;, &#38;, &#x26; ...) are decoded as in an HTML attribute, a "?" or "#"
// ends the path, and percent escapes are decoded as a web server does. A
// reference or escape that is not well formed stays as it stands.
std::string RequestedFileName(std::string_view name);

// `written`, an attribute value as a page writes it, as the browser reads
// it: its character references decoded as RequestedFileName decodes them.
std::string AttributeText(std::string_view written);

}  // namespace areasearch

#endif  // AREASEARCH_TOOLS_CHECK_REQUESTED_FILE_H_
