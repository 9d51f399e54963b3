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

// What ReadListing found: how many rows the listing held, whether or not
// the sink was handed each of them, and the first input/output error, at the
// reader's check site (none when the page was read whole and closed).
struct ListingRead {
  std::size_t rows = 0;
  IoError error;
};

// The check site of a listing's open, which the caller makes
// (AccessPolicy::OpenListing) and reports with the reader's other sites.
inline constexpr CheckSite kOpenListing{0x00402010};

// Reads the listing page `file`, which must be open, line by line through
// `io`, handing every row to `sink` (or, when the sink has a probe, every row
// that may hold it), and closes it. Never ends the run: at the first
// input/output error the reading stops, and the error is returned. An
// observer, when given, is told of every line and every row; it changes
// nothing that is read.
ListingRead ReadListing(TextIo& io, ListingFile& file, EntrySink& sink,
                        ListingObserver* observer = nullptr);

// Reads the listing page `file` into `list`, one entry per row, in page
// order, each row as ClassicRow cleans it, as ReadListing reads it.
ListingRead LoadAllFiles(TextIo& io, ListingFile& file, TFileObjList& list,
                         ListingObserver* observer = nullptr);

}  // namespace areasearch

#endif  // AREASEARCH_CATALOGUE_LISTING_READER_H_
