/* The cost of a line from C, the baseline of the bindings' cost (scripts/bench-hosts):
 * record 50 typed as a person types it, each field read by esc_read_field and the line
 * built by esc_session_build, as every binding does it.
 *
 *   custo TABLES LINES   prints "ns/linha N" (the process's CPU time per line, which a
 *                        loaded machine does not inflate as it does the wall time) and
 *                        the last line; every host of the bench measures so */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "escriturador_session.h"

static const char* const k10[] = {"14572338000122", "254128735108", "DOCERIA E CHOCOLATES", "CAMPOS DO JORDAO",
                                  "SP", "1236621845", "01/01/2013", "31/01/2013", "3", "3", "1"};
static const char* const k50[] = {"07.351.962/0001-34", "647381200112", "03/01/2013", "SP", "55", "1", "4521",
                                  "1101", "T", "3.412,50", "3.250,00", "585,00", "0", "162,50", "18,00", "N"};

/* Reads `typed` by the fields' table into `values` and builds the line into `line`. */
static int line_of(EscSession* s, const char* builder, const char* const* typed, int n, char values[][256],
                   char* line) {
  const char* fields[32];
  char remark[512];
  for (int i = 0; i < n; ++i) {
    if (esc_read_field(builder, i + 1, typed[i], values[i], 256, remark, sizeof remark) != ESC_ACCEPTED) {
      fprintf(stderr, "%s %d: %s\n", builder, i + 1, remark);
      return 0;
    }
    fields[i] = values[i];
  }
  return esc_session_build(s, builder, fields, n, line, ESC_LINE_CAPACITY) == ESC_ACCEPTED;
}

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return (double)t.tv_sec * 1e9 + (double)t.tv_nsec;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "uso: custo TABELAS LINHAS\n");
    return 2;
  }
  const long lines = atol(argv[2]);
  char error[512], line[ESC_LINE_CAPACITY], values[32][256];
  EscSession* s = esc_session_open(argv[1], 0, error, sizeof error);
  if (s == NULL) {
    fprintf(stderr, "%s\n", error);
    return 1;
  }
  if (!line_of(s, "Registro10", k10, 11, values, line)) return 1;
  for (long i = 0; i < lines / 10; ++i) /* warm-up */
    if (!line_of(s, "Registro50", k50, 16, values, line)) return 1;
  const double start = now();
  for (long i = 0; i < lines; ++i)
    if (!line_of(s, "Registro50", k50, 16, values, line)) return 1;
  printf("ns/linha %.1f\n%s\n", (now() - start) / (double)lines, line);
  esc_session_close(s);
  return 0;
}
