/* The fixed page that the start-up limits write: of the size of the error
   page. */
#ifndef AREASEARCH_BENCH_FIXED_PAGE_H_
#define AREASEARCH_BENCH_FIXED_PAGE_H_

#include <unistd.h>

static const char kPage[] =
    "Content-type: text/html\r\n\r\n<HTML>\r\n<HEAD>\r\n<TITLE>\r\nSearch error\r\n"
    "</TITLE>\r\n</HEAD>\r\n<BODY>\r\nThe search could not be made.\r\n</BODY>\r\n"
    "</HTML>\r\n";

/* Writes the fixed page to standard output in one write; gives 0, or 1 when
   the write fell short. */
static int WriteFixedPage(void) {
  const size_t size = sizeof kPage - 1;
  return write(STDOUT_FILENO, kPage, size) == (ssize_t)size ? 0 : 1;
}

#endif
