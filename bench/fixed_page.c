/* The limit for starting a process: writes a fixed page of the size of the
   error page and ends. */
#include <unistd.h>

static const char kPage[] =
    "Content-type: text/html\r\n\r\n<HTML>\r\n<HEAD>\r\n<TITLE>\r\nSearch error\r\n"
    "</TITLE>\r\n</HEAD>\r\n<BODY>\r\nThe search could not be made.\r\n</BODY>\r\n"
    "</HTML>\r\n";

int main(void) {
  const size_t size = sizeof kPage - 1;
  return write(STDOUT_FILENO, kPage, size) == (ssize_t)size ? 0 : 1;
}
