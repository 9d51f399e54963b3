/* The limit for a small search: reads the named page in 64 KB reads, until
   the end, and then writes the fixed page, as a search that keeps nothing
   of the page must at least do. */
#include <fcntl.h>

#include "fixed_page.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  int fd = open(argv[1], O_RDONLY);
  if (fd < 0) return 1;
  static char buffer[64 * 1024];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) {
  }
  if (got < 0) return 1;
  return WriteFixedPage();
}
