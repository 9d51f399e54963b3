/* A minimal stand-in for the shell through which hyperfine runs a command:
     exec_shell -c 'PROGRAM [ARGUMENT...] [< FILE]'
   Words are split at blanks, and "< FILE" makes FILE the standard input;
   nothing else of a shell is there. The program replaces this process, so
   what hyperfine measures, after it subtracts the start of exec_shell itself
   (an empty command), is the start and run of the program alone. A real
   shell costs more than a small search, and its start varies too much to be
   subtracted from one. */
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

enum { kMaxWords = 32 };

int main(int argc, char** argv) {
  if (argc != 3 || strcmp(argv[1], "-c") != 0) return 2;
  char* words[kMaxWords + 1];
  int count = 0;
  const char* input = NULL;
  for (char* word = strtok(argv[2], " "); word != NULL; word = strtok(NULL, " ")) {
    if (strcmp(word, "<") == 0) {
      input = strtok(NULL, " ");
      if (input == NULL) return 2;
    } else if (count < kMaxWords) {
      words[count++] = word;
    } else {
      return 2;
    }
  }
  if (count == 0) return 0; /* the empty command of hyperfine's calibration */
  words[count] = NULL;
  if (input != NULL) {
    int fd = open(input, O_RDONLY);
    if (fd < 0 || dup2(fd, STDIN_FILENO) < 0) return 127;
    close(fd);
  }
  execv(words[0], words);
  return 127;
}
