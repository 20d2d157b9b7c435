/* The file calls of the batch's outputs alone: for each of COUNT runs, the
 * files of SIZE bytes each created new in DIR and written with one write,
 * as kajiyama-batch run --csv --json --svg writes its report's companions,
 * and nothing computed. What this takes beside a batch run without the
 * outputs is the least the outputs can add to it.
 *
 *   output_files_floor DIR COUNT SIZE...
 */
#define _POSIX_C_SOURCE 200809L
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: %s DIR COUNT SIZE...\n", argv[0]);
    return 2;
  }
  const long count = atol(argv[2]);
  long largest = 0;
  for (int i = 3; i < argc; ++i) {
    if (atol(argv[i]) > largest) largest = atol(argv[i]);
  }
  char* bytes = calloc((size_t)largest + 1, 1);
  if (bytes == NULL) return 1;
  memset(bytes, 'x', (size_t)largest);
  char path[4096];
  for (long run = 0; run < count; ++run) {
    for (int i = 3; i < argc; ++i) {
      snprintf(path, sizeof path, "%s/r%05ld.%d", argv[1], run, i);
      const int file =
          open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      const long size = atol(argv[i]);
      if (file < 0 || write(file, bytes, (size_t)size) != size ||
          close(file) != 0) {
        perror(path);
        return 1;
      }
    }
  }
  free(bytes);
  return 0;
}
