#ifndef AREASEARCH_SITE_ROW_LINK_H_
#define AREASEARCH_SITE_ROW_LINK_H_

#include <optional>
#include <string>
#include <string_view>

namespace areasearch {

// The links site search writes for the rows of one listing: it is given the page's head lines
// and then each row's anchor target as the page holds it. The base is the first
// <BASE HREF="..."> of the head resolved against the area's url, else the url (RowLinkBase).
class RowLinker final {
 public:
  // `area_url` must outlive the linker.
  explicit RowLinker(std::string_view area_url) : area_url_(area_url) {}

  // A line of the page's head, in page order.
  void TakeHeadLine(std::string_view line);

  // The row's link: `raw_target` (between the anchor's quotes) with its character references
  // decoded, resolved against the base (ResolveLink); nothing where the page shows the name
  // without a link.
  std::optional<std::string> Link(std::string_view raw_target);

 private:
  std::string_view area_url_;
  std::optional<std::string> base_href_;
  std::optional<std::string> base_;  // made at the first row
  std::string target_;
};

}  // namespace areasearch

#endif  // AREASEARCH_SITE_ROW_LINK_H_
