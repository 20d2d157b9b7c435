/* The floor of the largest run: a program that makes only the file calls
 * that a run of kajiyama on tests/data/largest.dat cannot do without, in
 * the order the run makes them, and computes nothing. Built static
 * (cc -O2 -static), it is what the whole process of the console program is
 * measured against: exec, the C library's start, these calls and the exit.
 *
 *   largest_run_floor < ANSWERS      (ANSWERS: "largest.dat\nlargest.out\n")
 *
 * The calls, as strace shows them for the console program:
 *   - the banner to standard output (one write of 403 bytes);
 *   - the two answers from standard input (one read);
 *   - the input data file opened, the second prompt written (44 bytes);
 *   - the report created new (O_CREAT | O_EXCL), or, when it is there
 *     from a run before, opened and cut at the first write;
 *   - the input read in 1024-byte blocks (27 reads, 27,192 bytes);
 *   - the report written in 1024-byte blocks (70 writes, 70,778 bytes);
 *   - both closed, the closing lines written (1,028 bytes).
 * The byte counts are those of the largest run; tools/startup-pairing.sh
 * checks them against the build it measures. */
#define _POSIX_C_SOURCE 200809L
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

enum {
  BLOCK = 1024,
  REPORT_BYTES = 70778,
  BANNER_BYTES = 403,
  PROMPT_BYTES = 44,
  CLOSING_BYTES = 1028
};

/* Room for the longest write; what the bytes are does not matter. */
static char block[2 * BLOCK];

/* The first two lines of `answers`, each cut at its newline. */
static int splitAnswers(char* answers, long length, char** input,
                        char** report) {
  char* end = answers + length;
  char* newline = memchr(answers, '\n', (size_t)(end - answers));
  if (newline == NULL) return 0;
  *newline = '\0';
  *input = answers;
  *report = newline + 1;
  newline = memchr(*report, '\n', (size_t)(end - *report));
  if (newline == NULL) return 0;
  *newline = '\0';
  return 1;
}

int main(void) {
  char answers[4096];
  char* inputName;
  char* reportName;
  int input;
  int report;
  int old;
  long answered;
  long written;

  if (write(1, block, BANNER_BYTES) != BANNER_BYTES) return 1;
  answered = read(0, answers, sizeof answers - 1);
  if (answered <= 0 ||
      !splitAnswers(answers, answered, &inputName, &reportName)) {
    return 1;
  }
  input = open(inputName, O_RDONLY | O_CLOEXEC);
  if (input < 0) return 1;
  if (write(1, block, PROMPT_BYTES) != PROMPT_BYTES) return 1;
  report = open(reportName, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  old = report < 0 && errno == EEXIST;
  if (old) report = open(reportName, O_WRONLY | O_CLOEXEC);
  if (report < 0) return 1;
  /* The run reads the input to its last record, which ends in the last
   * block; it never asks for the end of the file. */
  while (read(input, block, BLOCK) == BLOCK) {
  }
  if (old && ftruncate(report, 0) != 0) return 1;
  for (written = 0; written < REPORT_BYTES; written += BLOCK) {
    const long bytes =
        REPORT_BYTES - written < BLOCK ? REPORT_BYTES - written : BLOCK;
    if (write(report, block, (size_t)bytes) != bytes) return 1;
  }
  close(input);
  close(report);
  if (write(1, block, CLOSING_BYTES) != CLOSING_BYTES) return 1;
  return 0;
}
