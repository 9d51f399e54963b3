/* The limit for starting a process: writes a fixed page and ends. */
#include "fixed_page.h"

int main(void) { return WriteFixedPage(); }
