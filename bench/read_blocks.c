/* The limit for reading a page at all: one read of up to 64 KB at a time,
   until the end. Prints the number of bytes read. */
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  int fd = open(argv[1], O_RDONLY);
  if (fd < 0) return 1;
  static char buffer[64 * 1024];
  long long total = 0;
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) total += got;
  printf("%lld\n", total);
  return got < 0;
}
