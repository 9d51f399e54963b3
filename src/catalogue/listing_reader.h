#ifndef AREASEARCH_CATALOGUE_LISTING_READER_H_
#define AREASEARCH_CATALOGUE_LISTING_READER_H_

#include <cstddef>
#include <string_view>

#include "catalogue/classic_row.h"
#include "catalogue/file_obj.h"
#include "catalogue/listing_row.h"
#include "platform/access_policy.h"
#include "text/text_io.h"

namespace areasearch {

// What ReadListing found: whether the listing was there (the existence test
// passed), and how many rows it held, whether or not the sink was handed
// each of them.
struct ListingRead {
  bool there = false;
  std::size_t rows = 0;
};

// Reads the listing page at `path`, handing every row to `sink` (or, when
// the sink has a probe, every row that may hold it). A path that fails the
// existence test of `policy` gets a note for the operator and is not read.
// `io` reads the page and must be built over `policy`, which then opens it
// confined beneath the allowed root; input and output failures end the run
// through `io`. An observer, when given, is told of every line; it changes
// nothing that is read.
ListingRead ReadListing(AccessPolicy& policy, TextIo& io, std::string_view path, EntrySink& sink,
                        ListingObserver* observer = nullptr);

// Reads the listing page at `path` into `list`, one entry per row, in page
// order, each row as ClassicRow cleans it, as ReadListing reads it. Returns
// true when the list then holds at least one entry.
bool LoadAllFiles(AccessPolicy& policy, TextIo& io, TFileObjList& list, std::string_view path,
                  ListingObserver* observer = nullptr);

}  // namespace areasearch

#endif  // AREASEARCH_CATALOGUE_LISTING_READER_H_
