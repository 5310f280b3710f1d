/* A Windows host of Escriturador.dll: loads it by name with LoadLibraryA, as the hosts
 * do, finds every export of escriturador_exports.inc with GetProcAddress and calls the
 * exports through function pointers typed by the header, with ShortString and wide-string
 * values laid out as a host lays them out.
 *
 * It writes cfop.res and ncm.res beside itself and moves its current directory elsewhere,
 * so that the reference files are found only where the library must look for them. The
 * period text is compared with GetDateFormatA, Windows' own rendering of the user's short
 * date format, so the test holds under any regional settings.
 *
 * The last line of the output is "N passed, M failed"; the exit status is 1 on a failure. */
/* The whole of <windows.h>, COM declarations included, as a host would include it: the
 * library's header must live beside it. The COM entry points are then typed by Windows'
 * own declarations. */
#include <windows.h>
#include <olectl.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include "escriturador.h"
/* ESC_ARGS_n: the names a1..an of n arguments, as the library's own definitions use them. */
#include "boundary/params.hpp"

static HMODULE dll;
static int passed, failed;

/* The export `name`, typed by its declaration in the header; null when it is missing. */
#define ESC(name) ((__typeof__(&name))(void (*)(void))GetProcAddress(dll, #name))

static const char* const kExports[] = {
#define ESC_FUNCTION(ret, name, params) #name,
#define ESC_VALIDATOR(name, n, params) #name,
#define ESC_RECORD(name, n, params) #name,
#define ESC_RECORD_WIDE(name, n, params) #name,
#include "escriturador_exports.inc"
};
enum { kExportCount = sizeof kExports / sizeof kExports[0] };

static const char kNotStarted[] = "-0   Fun\xE7\xE3o Inicia_Sintegra n\xE3o chamada";
static const wchar_t kNotStartedWide[] = L"-0   Fun\u00E7\u00E3o Inicia_Sintegra n\u00E3o chamada";

/* ---- reporting ---- */

static void check(int ok, const char* what) {
  if (ok) {
    ++passed;
  } else {
    ++failed;
    printf("FAILED: %s\n", what);
  }
}

static void print_bytes(const char* label, const unsigned char* s, size_t n) {
  printf("  %s [", label);
  for (size_t i = 0; i < n; ++i) {
    if (s[i] >= 32 && s[i] < 127)
      putchar(s[i]);
    else
      printf("\\x%02X", s[i]);
  }
  printf("] (%u)\n", (unsigned)n);
}

static void check_short(const ShortString* got, const char* want, const char* what) {
  size_t n = strlen(want);
  int ok = got[0] == n && memcmp(got + 1, want, n) == 0;
  check(ok, what);
  if (!ok) {
    print_bytes("got ", got + 1, got[0]);
    print_bytes("want", (const unsigned char*)want, n);
  }
}

/* ---- host-side string values ---- */

typedef struct {
  ShortString b[256];
} Short;

static Short sh(const char* text) {
  Short s;
  size_t n = strlen(text);
  memset(&s, 0, sizeof s);
  s.b[0] = (ShortString)n;
  memcpy(s.b + 1, text, n);
  return s;
}

/* The header that precedes a wide string's text. */
static int32_t wide_length(WideString s) {
  int32_t n;
  memcpy(&n, (const char*)s - 4, 4);
  return n;
}
static int32_t wide_refs(WideString s) {
  int32_t n;
  memcpy(&n, (const char*)s - 8, 4);
  return n;
}
static void set_wide_refs(WideString s, int32_t n) { memcpy((char*)s - 8, &n, 4); }

static WideString wide(const wchar_t* text) {
  return ESC(Aloca_WideString)((const WideChar*)text, (int32_t)wcslen(text));
}

static int wide_equals(WideString s, const wchar_t* want) {
  size_t n = wcslen(want);
  return s != NULL && wide_length(s) == (int32_t)n && memcmp(s, want, n * 2) == 0 && s[n] == 0;
}

/* A wide string as a host's run-time keeps a literal: reference count -1, never freed. */
typedef struct {
  uint16_t code_page, element_size;
  int32_t refs, length;
  wchar_t text[4];
} WideConstant;

/* ---- the reference files beside the executable ---- */

static wchar_t exe_dir[MAX_PATH * 2];

static int write_beside_exe(const wchar_t* name, const char* text) {
  wchar_t path[MAX_PATH * 2];
  DWORD written = 0;
  HANDLE h;
  wcscat(wcscpy(path, exe_dir), name);
  h = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (h == INVALID_HANDLE_VALUE) return 0;
  WriteFile(h, text, (DWORD)strlen(text), &written, NULL);
  CloseHandle(h);
  return written == strlen(text);
}

static void remove_beside_exe(const wchar_t* name) {
  wchar_t path[MAX_PATH * 2];
  DeleteFileW(wcscat(wcscpy(path, exe_dir), name));
}

/* ---- the cases ---- */

static int every_export_is_found(void) {
  int missing = 0;
  for (int i = 0; i < kExportCount; ++i) {
    if (GetProcAddress(dll, kExports[i]) == NULL) {
      printf("missing export %s\n", kExports[i]);
      ++missing;
    }
  }
  check(missing == 0, "every export of the list is found by name");
  return missing == 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
/* Every record builder of the list, each field an empty string, called outside a session;
 * a1..a64 are the arguments ESC_ARGS_n passes. */
static void builders_answer_not_started(ESC_PARAMS_64) {
  char what[160];
#define ESC_RECORD(name, n, params)                                          \
  {                                                                          \
    Short out = sh("stale");                                                 \
    __typeof__(&name) fn = ESC(name);                                        \
    snprintf(what, sizeof what, "%s outside a session: not-started", #name); \
    if (fn != NULL) fn(out.b, ESC_ARGS_##n);                                 \
    check_short(out.b, kNotStarted, what);                                   \
  }
#define ESC_RECORD_WIDE(name, n, params)                                                 \
  {                                                                                      \
    WideConstant held = {1200, 2, -1, 3, L"old"};                                        \
    WideString out = (WideString)held.text;                                              \
    __typeof__(&name) fn = ESC(name);                                                    \
    snprintf(what, sizeof what, "%s outside a session: not-started as a wide string", #name); \
    if (fn != NULL) fn(&out, ESC_ARGS_##n);                                              \
    check(wide_equals(out, kNotStartedWide) && held.refs == -1, what);                   \
    if (out != (WideString)held.text) ESC(Libera_WideString)(out);                       \
  }
#include "escriturador_exports.inc"
}
#pragma GCC diagnostic pop

static void session_frame(void) {
  Short empty = sh("");
  const ShortString* e = empty.b;
  Short out;
  ESC(Finaliza_SIntegra)();
#define E8 e, e, e, e, e, e, e, e
  builders_answer_not_started(E8, E8, E8, E8, E8, E8, E8, E8);
#undef E8
  ESC(Registro90)(out.b, 0);
  check_short(out.b, kNotStarted, "Registro90 outside a session: not-started");
  ESC(Finaliza_SIntegra)();  /* twice, and without a session: harmless */

  ESC(Info_Versao)(out.b);
  check_short(out.b, "Escriturador.dll vers\xE3o v4.0.25 de 11/01/2013", "Info_Versao");
  ESC(Info_Versao)(NULL);
}

static void validators(void) {
  static const struct {
    const char* name;
    const char* value;
    EscBool want;
  } cases[] = {
      {"Verifica_CPF", "529.982.247-25", 1},  {"Verifica_CPF", "52998224724", 0},
      {"Verifica_CNPJ", "11.222.333/0001-81", 1}, {"Verifica_CNPJ", "11222333000182", 0},
      {"Verifica_UF", "SP", 1},               {"Verifica_UF", "XX", 0},
      {"IsSintegraDate", "20120229", 1},      {"IsSintegraDate", "20130229", 0},
      {"IsSintegraMesAno", "122013", 1},      {"IsSintegraMesAno", "132013", 0},
  };
  typedef EscBool(ESC_CALL * Validator)(const ShortString*);
  char what[160];
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    Validator v = (Validator)(void (*)(void))GetProcAddress(dll, cases[i].name);
    Short s = sh(cases[i].value);
    snprintf(what, sizeof what, "%s(\"%s\") is %d", cases[i].name, cases[i].value, cases[i].want);
    check(v != NULL && v(s.b) == cases[i].want, what);
  }
  /* A double comes back through the floating-point return register. */
  Short d = sh("20130101");
  check(ESC(SintegraDatetoDateTime)(d.b) == 41275.0, "SintegraDatetoDateTime(20130101) is 41275");
  check(ESC(SintegraDatetoDateTime)(NULL) == 0.0, "SintegraDatetoDateTime(null) is 0");
}

static void modifiable_strings(void) {
  /* A string of capacity 9 followed by a guard region the library must not touch. */
  unsigned char buf[48];
  int guard_kept = 1;
  memset(buf, 0xAA, sizeof buf);
  buf[0] = 3;
  memcpy(buf + 1, "123", 3);
  ESC(FormatoNum)(buf, 9, 200);
  check(buf[0] == 9 && memcmp(buf + 1, "000000123", 9) == 0, "FormatoNum: width cut to the capacity");
  for (size_t i = 10; i < sizeof buf; ++i) guard_kept &= buf[i] == 0xAA;
  check(guard_kept, "FormatoNum: nothing written past the capacity");

  memset(buf, 0xAA, sizeof buf);
  buf[0] = 200; /* a length byte beyond the capacity reads only the capacity */
  memcpy(buf + 1, "abcdefghi", 9);
  ESC(FormatoAlfa)(buf, 9, 5);
  check(buf[0] == 5 && memcmp(buf + 1, "abcde", 5) == 0, "FormatoAlfa: reads at most the capacity");
  guard_kept = 1;
  for (size_t i = 10; i < sizeof buf; ++i) guard_kept &= buf[i] == 0xAA;
  check(guard_kept, "FormatoAlfa: nothing written past the capacity");

  Short date = sh("31012013");
  ESC(ddmmaaaaToSintegraDate)(date.b, 255);
  check_short(date.b, "20130131", "ddmmaaaaToSintegraDate rewrites in place");

  /* A ShortString result is cut at 255 characters in the caller's 256 bytes. */
  unsigned char big[300];
  Short seven = sh("7");
  memset(big, 0xAA, sizeof big);
  ESC(AlfaStuff)(big, seven.b, 255);
  check(big[0] == 255 && big[1] == '7' && big[255] == ' ' && big[256] == 0xAA,
        "AlfaStuff to 255 fills the 256-byte result and no more");
  ESC(NumStuff)(big, seven.b, 256 + 3);
  check(big[0] == 3 && memcmp(big + 1, "007", 3) == 0, "NumStuff: only the low byte of the width counts");
}

static void wide_strings(void) {
  WideString w = wide(L"A\u00E7\u00E3o");
  uint16_t code_page = 0, element_size = 0;
  if (w != NULL) {
    memcpy(&code_page, (const char*)w - 12, 2);
    memcpy(&element_size, (const char*)w - 10, 2);
  }
  check(w != NULL && code_page == 1200 && element_size == 2 && wide_refs(w) == 1 &&
            wide_length(w) == 4 && w[4] == 0,
        "Aloca_WideString lays out code page, element size, count, length and terminator");
  ESC(Libera_WideString)(w);
  check(ESC(Aloca_WideString)(NULL, 0) == NULL, "Aloca_WideString of length 0 is null");
  ESC(Libera_WideString)(NULL);

  WideConstant constant = {1200, 2, -1, 2, L"AB"};
  ESC(Libera_WideString)((WideString)constant.text);
  check(constant.refs == -1, "Libera_WideString leaves a constant alone");

  WideString ie = wide(L"110042490114"), bad_ie = wide(L"110042491114"), sp = wide(L"SP");
  check(ESC(Verifica_InscEst)(ie, sp) == 1, "Verifica_InscEst(110042490114, SP) over wide strings");
  check(ESC(Verifica_InscEst)(bad_ie, sp) == 0, "Verifica_InscEst(110042491114, SP) is 0");
  check(wide_refs(ie) == 1 && wide_refs(sp) == 1, "wide arguments come back with their count unchanged");
  ESC(Libera_WideString)(ie);
  ESC(Libera_WideString)(bad_ie);
  ESC(Libera_WideString)(sp);

  /* The text crosses as UTF-16 and is compared in Windows-1252. */
  Short out;
  WideString valid = wide(L"\u00C7\u00C30123456789"), text = wide(L"\u00C7-\u00C3 1.2");
  ESC(RemoveInvalid)(out.b, valid, text);
  check_short(out.b, "\xC7\xC3" "12", "RemoveInvalid over wide strings with accented letters");
  ESC(Libera_WideString)(valid);
  ESC(Libera_WideString)(text);
}

/* Calcula_Hash_MD5 returns a wide string: what the result variable held is released once. */
static void md5_digest(void) {
  typedef void(ESC_CALL * HashFn)(WideString*, WideString);
  HashFn hash = (HashFn)(void (*)(void))GetProcAddress(dll, "Calcula_Hash_MD5");
  int listed = 0;
  for (int i = 0; i < kExportCount; ++i) listed |= strcmp(kExports[i], "Calcula_Hash_MD5") == 0;
  if (!listed) return;
  if (hash == NULL) return; /* already reported as missing */

  /* MD5 of the UTF-16LE bytes of "abc", the blanks at both ends left out. */
  const wchar_t* want = L"CE1473CF80C6B3FDA8E3DFC006ADC315";
  WideString text = wide(L" \t abc\r\n");
  WideString previous = wide(L"previous");
  WideString out = previous;
  set_wide_refs(previous, 2); /* the host keeps a reference of its own */
  hash(&out, text);
  check(wide_equals(out, want), "Calcula_Hash_MD5 of trimmed \"abc\" in UTF-16LE");
  check(out != previous && wide_refs(previous) == 1, "Calcula_Hash_MD5 releases the old result once");
  ESC(Libera_WideString)(previous);

  hash(&text, text); /* the argument may be the result variable's own string */
  check(wide_equals(text, want), "Calcula_Hash_MD5 with the result variable as its argument");
  ESC(Libera_WideString)(text);

  WideConstant held = {1200, 2, -1, 1, L"x"};
  WideString into_constant = (WideString)held.text;
  hash(&into_constant, NULL);
  check(wide_equals(into_constant, L"D41D8CD98F00B204E9800998ECF8427E") && held.refs == -1,
        "Calcula_Hash_MD5 of null is the digest of nothing; a constant result is not freed");
  ESC(Libera_WideString)(into_constant);
  ESC(Libera_WideString)(out);
}

/* A short date as Windows writes it with the user's format. */
static void windows_short_date(char* out, int size, WORD year, WORD month, WORD day) {
  SYSTEMTIME st;
  memset(&st, 0, sizeof st);
  st.wYear = year;
  st.wMonth = month;
  st.wDay = day;
  if (GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, NULL, out, size) == 0) out[0] = 0;
}

typedef struct {
  Short f[16];
} Fields;

static Fields registro10_fields(void) {
  static const char* const v[] = {"11.222.333/0001-81", "110.042.490.114", "LOJA EXEMPLO LTDA",
                                  "SAO PAULO", "SP", "(11) 3333-4444", "01012013", "31012013",
                                  "3", "3", "1"};
  Fields f;
  for (int i = 0; i < 11; ++i) f.f[i] = sh(v[i]);
  return f;
}

static void registro10(Short* out) {
  Fields f = registro10_fields();
  ESC(Registro10)(out->b, f.f[0].b, f.f[1].b, f.f[2].b, f.f[3].b, f.f[4].b, f.f[5].b, f.f[6].b,
                  f.f[7].b, f.f[8].b, f.f[9].b, f.f[10].b);
}

static void registro50(Short* out, const char* date) {
  static const char* const v[] = {"11.222.333/0001-81", "110.042.490.114", "", "SP", "01", "1",
                                  "123", "5102", "P", "1.234,56", "1.234,56", "222,22", "0",
                                  "0", "1800", "N"};
  Fields f;
  for (int i = 0; i < 16; ++i) f.f[i] = sh(i == 2 ? date : v[i]);
  ESC(Registro50)(out->b, f.f[0].b, f.f[1].b, f.f[2].b, f.f[3].b, f.f[4].b, f.f[5].b, f.f[6].b,
                  f.f[7].b, f.f[8].b, f.f[9].b, f.f[10].b, f.f[11].b, f.f[12].b, f.f[13].b,
                  f.f[14].b, f.f[15].b);
}

static int count_of_50(void) {
  Short out;
  char digits[9];
  ESC(Registro90)(out.b, 0);
  if (out.b[0] != 126 || memcmp(out.b + 1 + 30, "50", 2) != 0) return -1;
  memcpy(digits, out.b + 1 + 32, 8);
  digits[8] = 0;
  return atoi(digits);
}

static DWORD WINAPI fifty_lines(LPVOID unused) {
  (void)unused;
  Short out;
  for (int i = 0; i < 100; ++i) registro50(&out, "15012013");
  return 0;
}

static void session_lines(void) {
  Short out;
  char what[160];
  ESC(Inicia_SIntegra)();

  /* cfop.res and ncm.res lie beside the executable, not in the current directory. */
  Short cfop = sh("5102"), other_cfop = sh("5999"), ncm = sh("2202.10.00");
  check(ESC(Verifica_CFOP)(cfop.b) == 1, "Verifica_CFOP finds 5102 in cfop.res beside the executable");
  check(ESC(Verifica_CFOP)(other_cfop.b) == 0, "Verifica_CFOP: 5999 is not in cfop.res");
  check(ESC(Verifica_NCM)(ncm.b) == 1, "Verifica_NCM finds 22021000 in ncm.res beside the executable");

  registro10(&out);
  check(out.b[0] == 126 && memcmp(out.b + 1, "1011222333000181110042490114  LOJA EXEMPLO LTDA", 47) == 0,
        "Registro10 accepted: a line of 126 characters");
  registro10(&out);
  check(out.b[0] > 0 && out.b[1] == '-', "a second Registro10 in a session is refused");

  /* The period text, written with the user's short date format. */
  char start[80], end[80], want[400];
  windows_short_date(start, sizeof start, 2013, 1, 1);
  windows_short_date(end, sizeof end, 2013, 1, 31);
  snprintf(want, sizeof want,
           "-8   Data de Emiss\xE3o/Recebimento Inv\xE1lida (AAAAMMDD) :: A Data est\xE1 fora do per\xED"
           "odo indicado no Registro10 :: Data: 20130201 Per\xED" "odo: de %s at\xE9 %s",
           start, end);
  if (strlen(want) > 255) want[255] = 0;
  printf("short date as Windows writes it: %s\n", start);
  registro50(&out, "01022013");
  snprintf(what, sizeof what, "Registro50 out of the period quotes it as Windows writes it (%s)", start);
  check_short(out.b, want, what);

  registro50(&out, "15012013");
  check(out.b[0] == 126 && memcmp(out.b + 1, "5011222333000181", 16) == 0,
        "Registro50 accepted, its CFOP found in cfop.res");
  check(count_of_50() == 1, "Registro90 counts one record 50");

  /* Two Windows threads building lines at once: the library serialises them. */
  HANDLE threads[2];
  threads[0] = CreateThread(NULL, 0, fifty_lines, NULL, 0, NULL);
  threads[1] = CreateThread(NULL, 0, fifty_lines, NULL, 0, NULL);
  WaitForMultipleObjects(2, threads, TRUE, INFINITE);
  CloseHandle(threads[0]);
  CloseHandle(threads[1]);
  check(count_of_50() == 201, "two threads' 200 lines are all counted");

  /* A second Inicia_SIntegra changes nothing; Finaliza then Inicia starts afresh. */
  ESC(Inicia_SIntegra)();
  check(count_of_50() == 201, "a second Inicia_SIntegra keeps the session");
  ESC(Finaliza_SIntegra)();
  check(ESC(Verifica_CFOP)(cfop.b) == 0, "Verifica_CFOP is 0 without a session");
  ESC(Inicia_SIntegra)();
  registro10(&out);
  check(out.b[0] == 126, "a new session accepts Registro10 again");
  ESC(Registro90)(out.b, 0);
  check(out.b[0] == 126 && memcmp(out.b + 1 + 30, "99", 2) == 0,
        "a new session's Registro90 has no record 50 left");
}

/* Registro88SF stands in the export table under two ordinals: its own, which its name
 * leads to, and the next one, nameless. A host that binds it by either ordinal gets the
 * same builder. */
static void registro88sf_under_both_ordinals(void) {
  typedef __typeof__(&Registro88SF) Builder88SF;
  static const char* const v[] = {"110.042.490.114", "15012013", "SP", "01", "1", "A", "123", "5102",
                                  "1.234,56", "1.000,00", "180,00", "OBS", "N"};
  int index = -1;
  for (int i = 0; i < kExportCount; ++i)
    if (strcmp(kExports[i], "Registro88SF") == 0) index = i;
  if (index < 0) return; /* not in this list */

  /* Ordinals follow the list from 1; the nameless one comes right after the name's own. */
  WORD own = (WORD)(index + 1), nameless = (WORD)(index + 2);
  Builder88SF by_name = ESC(Registro88SF);
  Builder88SF by_own = (Builder88SF)(void (*)(void))GetProcAddress(dll, MAKEINTRESOURCEA(own));
  Builder88SF by_nameless = (Builder88SF)(void (*)(void))GetProcAddress(dll, MAKEINTRESOURCEA(nameless));
  check(by_own != NULL && by_own == by_name, "Registro88SF: its name leads to its own ordinal");
  check(by_nameless != NULL, "Registro88SF: the next ordinal is exported");
  check(GetProcAddress(dll, "Registro88SF_ordinal2") == NULL, "Registro88SF: the second ordinal has no name");
  if (by_name == NULL || by_nameless == NULL) return;

  Short out, line_by_name, line_by_nameless;
  Fields f;
  for (int i = 0; i < 13; ++i) f.f[i] = sh(v[i]);
  ESC(Finaliza_SIntegra)();
  ESC(Inicia_SIntegra)();
  registro10(&out);
  by_name(line_by_name.b, f.f[0].b, f.f[1].b, f.f[2].b, f.f[3].b, f.f[4].b, f.f[5].b, f.f[6].b, f.f[7].b,
          f.f[8].b, f.f[9].b, f.f[10].b, f.f[11].b, f.f[12].b);
  by_nameless(line_by_nameless.b, f.f[0].b, f.f[1].b, f.f[2].b, f.f[3].b, f.f[4].b, f.f[5].b, f.f[6].b,
              f.f[7].b, f.f[8].b, f.f[9].b, f.f[10].b, f.f[11].b, f.f[12].b);
  check(line_by_name.b[0] == 128 && memcmp(line_by_name.b + 1, "88SF110042490114  20130115SP", 28) == 0 &&
            line_by_name.b[128] == 'N',
        "Registro88SF by name: a line of 128 characters, the situation last");
  check(memcmp(line_by_name.b, line_by_nameless.b, 129) == 0,
        "Registro88SF by its nameless ordinal: the same line");
  /* Both lines count as type 88. */
  ESC(Registro90)(out.b, 0);
  check(out.b[0] == 126 && memcmp(out.b + 1 + 30, "8800000002", 10) == 0,
        "Registro90 counts both lines under type 88");
}

static void com_entry_points(void) {
  void* object = &object;
  check(ESC(DllRegisterServer)() == 0, "DllRegisterServer is S_OK");
  check(ESC(DllUnregisterServer)() == 0, "DllUnregisterServer is S_OK");
  check(ESC(DllCanUnloadNow)() == 0, "DllCanUnloadNow is S_OK");
  check((uint32_t)ESC(DllGetClassObject)(NULL, NULL, &object) == 0x80040111u && object == NULL,
        "DllGetClassObject clears the object and answers CLASS_E_CLASSNOTAVAILABLE");
  check((uint32_t)ESC(DllGetClassObject)(NULL, NULL, NULL) == 0x80040111u,
        "DllGetClassObject without an object pointer");
  ESC(TMethodImplementationIntercept)();
}

/* Unloading with a session open, then loading again: a closed session, as at first load. */
static void reload(void) {
  Short out, empty = sh("");
  const ShortString* e = empty.b;
  check(FreeLibrary(dll) != 0, "FreeLibrary with a session open");
  dll = LoadLibraryA("Escriturador.dll");
  check(dll != NULL, "LoadLibraryA again");
  if (dll == NULL) return;
  ESC(Registro11)(out.b, e, e, e, e, e, e, e);
  check_short(out.b, kNotStarted, "after a reload the session is closed");
}

int main(void) {
  char dll_path[MAX_PATH * 2];
  wchar_t temp[MAX_PATH + 1];

  DWORD n = GetModuleFileNameW(NULL, exe_dir, sizeof exe_dir / sizeof exe_dir[0]);
  wchar_t* slash = wcsrchr(exe_dir, L'\\');
  if (n == 0 || slash == NULL) return 2;
  slash[1] = 0;
  int files = write_beside_exe(L"cfop.res", "CFOP DESCRICAO\r\n1102 Compra\r\n5102 Venda\r\n") &&
              write_beside_exe(L"ncm.res", "NCM DESCRICAO\r\n22021000 Aguas\r\n");
  check(files, "cfop.res and ncm.res written beside the executable");
  if (GetTempPathW(MAX_PATH + 1, temp) != 0) SetCurrentDirectoryW(temp);

  dll = LoadLibraryA("Escriturador.dll");
  check(dll != NULL, "LoadLibraryA(\"Escriturador.dll\")");
  if (dll != NULL && GetModuleFileNameA(dll, dll_path, sizeof dll_path) != 0)
    printf("loaded %s\n", dll_path);

  if (dll != NULL && every_export_is_found()) {
    session_frame();
    validators();
    modifiable_strings();
    wide_strings();
    md5_digest();
    session_lines();
    registro88sf_under_both_ordinals();
    com_entry_points();
    reload();
  }
  if (dll != NULL) FreeLibrary(dll);
  remove_beside_exe(L"cfop.res");
  remove_beside_exe(L"ncm.res");

  printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 && passed > 0 ? 0 : 1;
}
