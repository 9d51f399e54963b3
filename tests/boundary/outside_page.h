#ifndef AREASEARCH_TESTS_BOUNDARY_OUTSIDE_PAGE_H_
#define AREASEARCH_TESTS_BOUNDARY_OUTSIDE_PAGE_H_

#include <string>

#include "support/expected_pages.h"

namespace areasearch::testing {

// A listing kept outside the allowed root, found by a search for "chess"
// like the pages inside it: an escape shows as a results page that holds
// "secret".
inline const std::string kOutsidePage = expected::Lines({
    "<TABLE>",
    "<A HREF=\"x/secret.zip\">",
    ">1-1-99",
    ">1",
    "<TD ALIGN=LEFT>",
    "chess secret",
    "<TR>",
});

}  // namespace areasearch::testing

#endif  // AREASEARCH_TESTS_BOUNDARY_OUTSIDE_PAGE_H_
