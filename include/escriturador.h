/* Escriturador: the lines of the SINTEGRA magnetic file (Convênio ICMS 57/95) and of the
 * fiscal-printer electronic file, one call per line.
 *
 * This header is all a host needs: it declares every export of libescriturador.so /
 * Escriturador.dll with its calling form. The exports themselves are listed once, in
 * escriturador_exports.inc, which this header includes.
 *
 * STRING FORMS
 *
 * ShortString  One length byte L (0-255) followed by L characters in Windows-1252.
 *              An argument `const ShortString* s` is the address of the length byte;
 *              the library copies it on entry and never writes to it. A null pointer
 *              is read as the empty string.
 *              A result `ShortString* out` comes first and must point to a buffer of
 *              256 bytes that the caller owns; the library writes the length byte and
 *              at most 255 characters (longer results are cut at 255). A null `out`
 *              makes the call do nothing.
 *
 * Modifiable   `ShortString* s, int32_t capacity`: the string is rewritten in place.
 * ShortString  `capacity` is the largest length the caller's string can hold (255 for
 *              a full ShortString; values above 255 count as 255, below 0 as 0). The
 *              library reads at most `capacity` characters of it and never writes
 *              more than `capacity` characters after the length byte. A width above
 *              the capacity is taken as the capacity.
 *
 * WideString   A counted UTF-16 string: the pointer addresses the first code unit;
 *              before it lie, from the pointer backwards, the length in code units
 *              (int32), the reference count (int32; -1 marks a constant that is never
 *              released), the element size (uint16, 2) and the code page (uint16,
 *              1200); a zero code unit follows the text. A null pointer is the empty
 *              string.
 *              Arguments are borrowed for the duration of the call and not changed.
 *              Results go through `WideString* out`, the address of the caller's
 *              variable: the library first releases the string the variable holds
 *              (through Libera_WideString; constants are never released), then stores
 *              a new string that the caller owns and releases with Libera_WideString.
 *              Aloca_WideString makes wide-string arguments with this layout.
 *
 * Booleans are one byte, 1 true, 0 false. Dates are doubles counting days since
 * 30 December 1899 (1 January 2013 is 41275). Widths and indexes are 32-bit integers;
 * of a width only the low byte counts (0-255).
 *
 * FIELD TEXT
 *
 * Every field of a record builder is text, as it would be typed: dates ddmmaaaa
 * ("31012013"; the line holds AAAAMMDD), months mmaaaa; amounts, quantities and rates
 * digit strings whose last digits are the decimal places the record's layout implies
 * (2 for amounts: "150000" is 1500,00; signs, points and commas are dropped, so
 * "1.500,00" gives the same line); codes and numbers plain digits, text in
 * Windows-1252. The library pads, cuts and aligns every field to its width.
 *
 * THE SESSION
 *
 * Between Inicia_SIntegra and Finaliza_SIntegra the library keeps one session for the
 * whole process: the taxpayer and period of the accepted record 10, one counter per
 * record type (for record 90 and the once-per-file rules), and the digest of the
 * accepted E lines (for the EAD line). Every record builder answers
 * "-0   Função Inicia_Sintegra não chamada" while no session is open.
 *
 * RECORD BUILDERS
 *
 * `RegistroXX(ShortString* out, const ShortString* field1, ...)` takes the fields in
 * the order of the record's layout and writes either the finished line or an error
 * message: a code "-N" in a five-character column followed by the Portuguese text,
 * usually ending in " :: " and the offending value as formatted. An accepted line
 * raises its record type's counter (and, for record 10, stores the taxpayer and the
 * period; for E records, joins the digest); a refused line changes nothing.
 * RegistroE00, RegistroE02 and RegistroE15 write their line as a WideString.
 *
 * THREADS
 *
 * Every export may be called from any thread; calls that touch the session are
 * serialised by the library. A process has one session: two threads writing two files
 * at once would mix their counters, so a host writes one file at a time.
 *
 * FAILURES
 *
 * No export raises an exception or ends the process: failures are answers (an error
 * message, the not-started message, a false Boolean, a date of 0, an empty string).
 */
#ifndef ESCRITURADOR_H
#define ESCRITURADOR_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#if defined(_WIN32)
#  if defined(ESCRITURADOR_BUILDING)
#    define ESC_API __declspec(dllexport)
#  else
#    define ESC_API __declspec(dllimport)
#  endif
#  if defined(_WIN64)
#    define ESC_CALL
#  else
#    define ESC_CALL __stdcall
#  endif
#else
#  define ESC_API __attribute__((visibility("default")))
#  define ESC_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned char ShortString; /* element of a ShortString: s[0] length, s[1..] text */
typedef unsigned char EscBool;     /* 1 true, 0 false */
typedef uint16_t WideChar;         /* a UTF-16 code unit */
typedef WideChar* WideString;      /* address of the first code unit, or null */

#define ESC_UNPAREN(...) __VA_ARGS__
#define ESC_FUNCTION(ret, name, params) ESC_API ret ESC_CALL name params;
#define ESC_VALIDATOR(name, n, params) ESC_API EscBool ESC_CALL name params;
#define ESC_RECORD(name, n, params) \
  ESC_API void ESC_CALL name(ShortString* out, ESC_UNPAREN params);
#define ESC_RECORD_WIDE(name, n, params) \
  ESC_API void ESC_CALL name(WideString* out, ESC_UNPAREN params);
#if defined(_WIN32) && !defined(ESCRITURADOR_BUILDING)
/* Windows declares the COM server entry points itself (<objbase.h>, with its own type
 * names); a host that includes <windows.h> must not meet a second declaration. They are
 * for regsvr32 and COM, not for hosts. */
#define ESC_COM_ENTRY(ret, name, params)
#endif
#include "escriturador_exports.inc"

/* Per export, beyond the forms above:
 *
 * Inicia_SIntegra      opens the session; the reference files cfop.res and ncm.res are
 *                      sought in the folder named by the environment variable
 *                      ESCRITURADOR_TABELAS when it is set and not empty (for hosts
 *                      such as Python or Java, whose executable is not theirs to
 *                      furnish), else in the directory of the host's executable. The
 *                      variable is read here, once per session. No effect when a
 *                      session is open, but that the next lookup looks at both reference
 *                      files again.
 * Finaliza_SIntegra    closes the session and drops the E lines' digest; harmless twice.
 * Info_Versao          the version text, with or without a session.
 * Aloca_WideString     a new WideString of `length` code units copied from `text` (null
 *                      `text`: zeros), reference count 1, owned by the caller; null for
 *                      a length of 0 or less or when memory is short.
 * Libera_WideString    lowers the reference count of a WideString made by this library
 *                      and frees it at zero; null and constants (count -1) are ignored.
 *                      Strings from any other allocator must not be passed.
 * RemoveInvalid        the characters of `s` (upper-cased a-z) found in `valid`.
 * AlfaStuff, NumStuff  `s` padded with spaces on the right / zeros on the left to width.
 * FormatoAlfa          the text field of the width (blanks in front dropped, characters
 *                      outside the field set dropped, cut, padded with spaces).
 * FormatoNum           the numeric field of the width (digits only, cut, zeros in front).
 * ddmmaaaaToSintegraDate  rearranges ddmmaaaa into AAAAMMDD, without checking it.
 * IsSintegraDate, IsSintegraMesAno, SintegraDatetoDateTime  read AAAAMMDD / MMAAAA.
 * Verifica_*           1 when the value is valid. Verifica_CFOP and Verifica_NCM look the
 *                      code up in the reference file and answer 0 while no session is
 *                      open or when the file cannot be read.
 *                      Freshness: the codes are kept in memory and the file's identity
 *                      (size, modification and change times, device and inode or file
 *                      index) is looked at again at most every 100 ms of a monotonic
 *                      clock, and on the first lookup after every Inicia_SIntegra. A
 *                      cfop.res or ncm.res rewritten in place, replaced by rename or
 *                      deleted is thus seen by every lookup made 100 ms after the change
 *                      or after the next Inicia_SIntegra; lookups in between, and the
 *                      record builders that make them, answer for the file as it was.
 *                      Between those looks a lookup makes no system call.
 * Registro90           the totals line of the given index (0, 1, ...), rebuilt from the
 *                      counters on every call; past the last line, the -3 message with
 *                      the largest valid index.
 * RegistroE00          starts the session's list of E lines with its own; once per session.
 * RegistroE01..E21     before an accepted RegistroE00: "-99  RegistroE00 não informado ::
 *                      Função RegistroEnn chamada antes da RegistroE00", nothing kept.
 *                      RegistroE01 and RegistroE02 once per session.
 * RegistroEAD          "EAD" and the first 16 hexadecimal digits of the MD5 of the E lines
 *                      accepted so far (joined by CR LF, trimmed, as UTF-16LE); once per
 *                      session, the -99 message before an E00. The E lines are kept.
 * Calcula_Hash_MD5     32 upper-case hexadecimal digits: the MD5 of `text` trimmed of every
 *                      character of code 32 or below at both ends, as UTF-16LE; null `text`
 *                      is empty. `*out` may hold `text` itself. No session is needed.
 * Dll*                 COM entry points: no class is served; DllGetClassObject clears
 *                      *object and answers CLASS_E_CLASSNOTAVAILABLE (0x80040111), the
 *                      others S_OK (0).
 * TMethodImplementationIntercept  run-time support entry; does nothing.
 */

/* HOST HELPERS
 *
 * Name_fn: the type of a pointer to the export Name, for hosts that load the library at
 * run time (dlopen/dlsym, LoadLibrary/GetProcAddress):
 *   Registro50_fn registro50 = (Registro50_fn)dlsym(library, "Registro50");
 */
#define ESC_FUNCTION(ret, name, params) typedef ret (ESC_CALL* name##_fn) params;
#define ESC_VALIDATOR(name, n, params) typedef EscBool (ESC_CALL* name##_fn) params;
#define ESC_RECORD(name, n, params) \
  typedef void (ESC_CALL* name##_fn)(ShortString* out, ESC_UNPAREN params);
#define ESC_RECORD_WIDE(name, n, params) \
  typedef void (ESC_CALL* name##_fn)(WideString* out, ESC_UNPAREN params);
#include "escriturador_exports.inc"

/* A ShortString made of the first `n` bytes of `text` (cut at 255) in `s`, a buffer of
 * 256 bytes; answers `s`. */
static inline ShortString* esc_short_n(ShortString* s, const char* text, size_t n) {
  if (n > 255) n = 255;
  s[0] = (ShortString)n;
  if (n > 0) memcpy(s + 1, text, n);
  return s;
}
/* The same of a zero-terminated `text` (null is the empty string). */
static inline ShortString* esc_short(ShortString* s, const char* text) {
  return esc_short_n(s, text, text ? strlen(text) : 0);
}
/* The text of the ShortString `s` in `text`, zero-terminated and cut to fit `capacity`
 * bytes (the zero included); answers the length of `s` (the whole of it, as snprintf). */
static inline size_t esc_short_text(const ShortString* s, char* text, size_t capacity) {
  size_t n = s[0];
  if (capacity > 0) {
    size_t kept = n < capacity - 1 ? n : capacity - 1;
    memcpy(text, s + 1, kept);
    text[kept] = '\0';
  }
  return n;
}

#ifdef __cplusplus
}
#endif

#endif /* ESCRITURADOR_H */
