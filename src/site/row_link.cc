/*
 * Only the first base href found in the head is kept. The base is made at the first Link and
 * reused afterward, and each target is decoded into a reused buffer before it is resolved.
 */
#include "site/row_link.h"

#include "site/url.h"
#include "webtext/references.h"

namespace areasearch {

using webtext::AppendDecodedReferences;

void RowLinker::TakeHeadLine(std::string_view line) {
  if (!base_href_) base_href_ = BaseHrefIn(line);
}

std::optional<std::string> RowLinker::Link(std::string_view raw_target) {
  if (!base_) base_ = RowLinkBase(area_url_, base_href_);
  target_.clear();
  AppendDecodedReferences(raw_target, target_);
  return ResolveLink(*base_, target_);
}

}  // namespace areasearch
