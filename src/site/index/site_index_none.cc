// The site index in a build without SQLite (the Windows build): no index can be opened, so
// site search reads every area live.
#include "site/index/site_index.h"

namespace areasearch::index {

class Database {
 public:
  std::string error;
};
class Statement {};
class SiteIndex::KeyCursor {};

SiteIndex::SiteIndex() : db_(std::make_unique<Database>()) {}
SiteIndex::~SiteIndex() = default;

std::unique_ptr<SiteIndex> SiteIndex::Open(const std::string&, std::string& why) {
  why = "is not read: this build of areasearch has no index (Windows)";
  return nullptr;
}

Coverage SiteIndex::Covers(const SiteArea&, const std::optional<Platform::FileStamp>&) const {
  return Coverage::kNew;
}

const IndexedArea* SiteIndex::Find(const SiteArea&) const { return nullptr; }

bool SiteIndex::Candidates(const IndexedArea&, const SiteQuery&, bool, IndexedRowSink&) {
  return false;
}

const std::string& SiteIndex::failure() const { return db_->error; }

}  // namespace areasearch::index
