#ifndef AREASEARCH_CATALOGUE_LISTING_READER_H_
#define AREASEARCH_CATALOGUE_LISTING_READER_H_

#include <cstddef>
#include <string_view>

#include "catalogue/classic_row.h"
#include "catalogue/file_obj.h"
#include "catalogue/listing_row.h"
#include "text/text_io.h"

namespace areasearch {

// What ReadListing found: whether the listing was there (the existence test
// passed), and how many rows it held, whether or not the sink was handed
// each of them.
struct ListingRead {
  bool there = false;
  std::size_t rows = 0;
};

// Reads the listing page at `path`, which the access policy opens confined
// beneath the allowed root, handing every row to `sink` (or, when the sink
// has a probe, every row that may hold it). A path that fails the existence
// test gets a note for the operator and is not read. Input and output
// failures end the run through `io`. An observer, when given, is told of
// every line; it changes nothing that is read.
ListingRead ReadListing(TextIo& io, std::string_view path, EntrySink& sink,
                        ListingObserver* observer = nullptr);

// Reads the listing page at `path` into `list`, one entry per row, in page
// order, each row as ClassicRow cleans it. Returns true when the list then
// holds at least one entry.
bool LoadAllFiles(TextIo& io, TFileObjList& list, std::string_view path,
                  ListingObserver* observer = nullptr);

}  // namespace areasearch

#endif  // AREASEARCH_CATALOGUE_LISTING_READER_H_
