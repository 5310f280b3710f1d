/* A C host of the installed library: writes a small SINTEGRA file (records 10 and 11,
 * three invoices, the totals) to the path it is given.
 *
 *   arquivo_pequeno SAIDA
 *
 * The reference tables come from the folder named by ESCRITURADOR_TABELAS. */
#include <stdio.h>
#include <string.h>

#include "escriturador.h"

/* The fields of one call, as text; S() turns them into ShortStrings. */
#define FIELDS_MAX 16
static ShortString f[FIELDS_MAX][256];
#define S(i, text) esc_short(f[i], text)

/* Writes the line with CR LF, or reports the message and answers 0. */
static int keep(FILE* out, const ShortString* line, const char* what) {
  char text[256];
  esc_short_text(line, text, sizeof text);
  if (text[0] == '-') {
    fprintf(stderr, "%s: %s\n", what, text);
    return 0;
  }
  fprintf(out, "%s\r\n", text);
  return 1;
}

static int invoice(FILE* out, const char* fields[16]) {
  ShortString line[256];
  for (int i = 0; i < 16; ++i) S(i, fields[i]);
  Registro50(line, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11],
             f[12], f[13], f[14], f[15]);
  return keep(out, line, "Registro50");
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: arquivo_pequeno SAIDA\n");
    return 2;
  }
  FILE* out = fopen(argv[1], "wb");
  if (out == NULL) {
    perror(argv[1]);
    return 2;
  }
  int ok = 1;
  ShortString line[256];
  Inicia_SIntegra();

  /* Windows-1252 text: \xC3 is Ã. Dates ddmmaaaa; amounts with two implied decimals. */
  Registro10(line, S(0, "14572338000122"), S(1, "254128735108"),
             S(2, "DOCERIA E CHOCOLATES S\xC3O BENTO LTDA"), S(3, "CAMPOS DO JORD\xC3O"),
             S(4, "SP"), S(5, "1236621845"), S(6, "01012013"), S(7, "31012013"), S(8, "3"),
             S(9, "3"), S(10, "1"));
  ok &= keep(out, line, "Registro10");
  Registro11(line, S(0, "AVENIDA FREI ORESTES GIRARDI"), S(1, "1475"), S(2, "LOJA 2"),
             S(3, "CAPIVARI"), S(4, "12460000"), S(5, "MARIA APARECIDA DOS SANTOS"),
             S(6, "1236621844"));
  ok &= keep(out, line, "Registro11");

  const char* invoices[3][16] = {
      {"07351962000134", "647381200112", "03012013", "SP", "55", "1", "4521", "1101", "T",
       "341250", "325000", "58500", "0", "16250", "1800", "N"},
      {"60284715000145", "9041728636", "07012013", "PR", "55", "2", "18734", "2101", "T",
       "204600", "186000", "22320", "0", "18600", "1200", "N"},
      {"27501843000128", "86423170", "16012013", "RJ", "55", "1", "2304", "6101", "P",
       "325500", "310000", "37200", "0", "15500", "1200", "N"},
  };
  for (int i = 0; i < 3; ++i) ok &= invoice(out, invoices[i]);

  /* The totals lines, until the library answers that no further line exists. */
  for (int32_t index = 0;; ++index) {
    Registro90(line, index);
    if (line[0] > 0 && line[1] == '-') break;
    keep(out, line, "Registro90");
  }

  Finaliza_SIntegra();
  if (fclose(out) != 0) ok = 0;
  return ok ? 0 : 1;
}
