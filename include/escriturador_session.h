/* Escriturador's session interface: independent sessions for hosts in any language.
 *
 * The exports of escriturador.h keep one session for the whole process, as the library
 * always had. This interface, Escriturador's own, gives a host as many sessions as it
 * wants, each a handle with its own taxpayer, period, record counters, E-line digest and
 * reference tables: a server writes the files of many taxpayers at once, one session per
 * file, on any threads. It is the C form of the C++ API's escriturador::Session
 * (escriturador.hpp), exported by the same libescriturador.so / Escriturador.dll, and
 * it also gives the one reading of typed values (8.460,00 and 31/01/2013) that the
 * command-line program uses.
 *
 *   char error[512], line[ESC_LINE_CAPACITY];
 *   EscSession* s = esc_session_open("/usr/share/escriturador", 0, error, sizeof error);
 *   if (!s) { fprintf(stderr, "%s\n", error); return 1; }
 *   const char* r10[] = {"14572338000122", "254128735108", ...};   // 11 fields
 *   if (esc_session_build(s, "10", r10, 11, line, sizeof line) != ESC_ACCEPTED) ...
 *   for (int32_t i = 0; esc_session_totals_line(s, i, line, sizeof line) == ESC_ACCEPTED; ++i) ...
 *   esc_session_close(s);
 *
 * TEXT
 *
 * Every string is zero-terminated. Fields, lines and refusal messages are Windows-1252,
 * as in escriturador.h; a field ends at its first zero byte. Folder names are UTF-8 on
 * every system. The reader's remarks and a failed open's reason are UTF-8 (they are for
 * people, not for the file).
 *
 * RESULTS
 *
 * A result buffer `out` / `value` / `remark` / `error` and its capacity in bytes (the
 * terminating zero included) belong to the caller; the library writes at most
 * `capacity` bytes there and always terminates what it writes. The answers:
 */
#ifndef ESCRITURADOR_SESSION_H
#define ESCRITURADOR_SESSION_H

#include "escriturador.h"

#ifdef __cplusplus
extern "C" {
#endif

#define ESC_ACCEPTED 1   /* a line, or a field read */
#define ESC_REFUSED 0    /* a refusal message in its place */
#define ESC_BAD_CALL (-1) /* a null handle or argument, an unknown builder or field, or a
                             buffer below its stated size: nothing done, nothing counted,
                             empty strings written where a buffer was given */

/* A result buffer of this many bytes holds every line and every message in full. */
#define ESC_LINE_CAPACITY 1024

/* Flags of esc_session_open. */
#define ESC_SESSION_WITHOUT_TABLES 1

/* A session; its contents are the library's. */
typedef struct EscSession EscSession;

/* Opens a session on the reference tables cfop.res and ncm.res in the folder `tables`
 * (UTF-8; null: the folder of ESCRITURADOR_TABELAS when set and not empty, else the
 * directory of the host's executable, as Inicia_SIntegra seeks them).
 * The tables must be there and hold codes: otherwise the answer is null and `error`
 * (when not null; `error_capacity` bytes) says why, naming the folder, since every CFOP
 * and NCM would read as invalid. With the flag ESC_SESSION_WITHOUT_TABLES no folder is
 * read (`tables` is ignored) and a line that looks a code up is refused with
 * "sem tabela de CFOP" / "sem tabela de NCM".
 * The handle is the caller's, until esc_session_close; null also when memory is short. */
ESC_API EscSession* ESC_CALL esc_session_open(const char* tables, int32_t flags, char* error,
                                               int32_t error_capacity);

/* Closes the session and frees it; the handle is then invalid. Null is ignored. */
ESC_API void ESC_CALL esc_session_close(EscSession* session);

/* The line of the builder `builder` ("Registro50", "50", "RegistroE14", "E14": the names
 * of escriturador.h) over `count` fields, in the order of that builder's arguments
 * (null entries read as empty), written into `out` (`capacity` bytes, at least
 * ESC_LINE_CAPACITY). ESC_ACCEPTED: the line, counted in the session (and for record 10
 * its taxpayer and period, for E records the digest). ESC_REFUSED: the message
 * "-N   text", the session unchanged; a wrong count of fields is the message
 * "-1   Registro50 takes 16 fields, 15 given". The fields are the builder's own digit
 * strings (escriturador.h, FIELD TEXT): read typed values with esc_read_field first. */
ESC_API int32_t ESC_CALL esc_session_build(EscSession* session, const char* builder,
                                            const char* const* fields, int32_t count, char* out,
                                            int32_t capacity);

/* Line `index` (from 0) of record 90, from the session's counters, into `out` (at least
 * ESC_LINE_CAPACITY bytes). ESC_REFUSED past the last line, with the -3 message. */
ESC_API int32_t ESC_CALL esc_session_totals_line(EscSession* session, int32_t index, char* out,
                                                  int32_t capacity);

/* The EAD line of the E lines accepted so far, into `out` (at least ESC_LINE_CAPACITY
 * bytes); once per session, as RegistroEAD. */
ESC_API int32_t ESC_CALL esc_session_ead(EscSession* session, char* out, int32_t capacity);

/* Reads `typed` (Windows-1252) as argument `arg` (from 1) of the builder `builder` takes
 * it, by the field's own table: amounts as 8.460,00 / 8460,00 / 0,5 / 0 with the
 * field's implied decimals; codes and identifiers with their punctuation
 * (11.222.333/0001-81); dates as dd/mm/aaaa, ddmmaaaa or aaaa-mm-dd, of a year from
 * 1900 to 2099; text as typed. Null `typed` is refused as a missing value.
 * ESC_ACCEPTED: `value` (`value_capacity` bytes, at least the length of `typed` plus
 * one and never more than 256 needed) holds what goes to esc_session_build, and
 * `remark` (`remark_capacity` bytes; may be null) a warning naming the field (a
 * character the library drops, a text longer than its field) or nothing.
 * ESC_REFUSED: `value` is empty and `remark` says why, naming the field ("campo 10
 * (Valor Total): \"-5,00\" tem sinal; ..."). No session is needed; any thread may call. */
ESC_API int32_t ESC_CALL esc_read_field(const char* builder, int32_t arg, const char* typed,
                                         char* value, int32_t value_capacity, char* remark,
                                         int32_t remark_capacity);

/* Field kinds of esc_field_info. */
#define ESC_FIELD_TEXT 0     /* text, taken as typed */
#define ESC_FIELD_AMOUNT 1   /* a number with `decimals` implied decimal places */
#define ESC_FIELD_INTEGER 2  /* a code, count or identifier: digits */
#define ESC_FIELD_DIGITS 3   /* a number whose decimals the layout leaves open: digits */
#define ESC_FIELD_DATE 4     /* a date */
#define ESC_FIELD_SESSION 5  /* filled from the session's record 10: any value */

/* How argument `arg` (from 1) of `builder` is typed: its name (UTF-8, into `name` of
 * `name_capacity` bytes; may be null), kind, width and implied decimals (any of the
 * three pointers may be null). ESC_ACCEPTED, or ESC_BAD_CALL for an unknown builder or
 * an argument it does not have. No session is needed; any thread may call. */
ESC_API int32_t ESC_CALL esc_field_info(const char* builder, int32_t arg, char* name,
                                         int32_t name_capacity, int32_t* kind, int32_t* width,
                                         int32_t* decimals);

/* REPAIRING A WHOLE FILE
 *
 * The repair of `escriturador corrigir`, for a SINTEGRA file the host holds in memory:
 * every defect of form that can be mended without changing a fact (blank lines, line
 * ends, blanks past or short of a line's end, text not at the left, codes not zero-
 * filled, fillers written as zeros, the order of the records, record 90) is mended, each
 * change tied to the rule of `escriturador validar` it answers; what only a person can
 * decide (an amount, a date, an identifier, a code) is listed, never changed; the output
 * is judged as validar judges it.
 *
 *   EscRepair* r = esc_repair_open(NULL, 0, bytes, size, error, sizeof error);
 *   int64_t n = esc_repair_output(r, NULL, 0);         // the output's size
 *   char* out = malloc(n); esc_repair_output(r, out, n);
 *   for (int32_t i = 0; i < esc_repair_count(r, ESC_REPAIR_CHANGES); ++i) ...
 *   esc_repair_close(r);
 */

/* Flags of esc_repair_open. */
#define ESC_REPAIR_ESTRITO 2  /* also mend where a field is written otherwise than Escriturador writes it */

/* What esc_repair_count counts. */
#define ESC_REPAIR_CHANGES 0   /* changes made */
#define ESC_REPAIR_PENDING 1   /* findings left in the output, for a person */
#define ESC_REPAIR_ERRORS 2    /* erros left in the output (0: the validator accepts it) */
#define ESC_REPAIR_WARNINGS 3  /* avisos left in the output */
#define ESC_REPAIR_REFUSED 4   /* 1 when nothing could be repaired (a file of another format,
                                  a fiscal printer's signed file), else 0 */

/* Texts of a change, for esc_repair_change_text. */
#define ESC_CHANGE_REPAIR 0  /* the repair's id: "TEXTO-A-ESQUERDA", "90-TOTAL" */
#define ESC_CHANGE_RULE 1    /* the rule of validar it answers: "FORMA", "R90-TOTAL" */
#define ESC_CHANGE_RECORD 2  /* "75"; empty for a line of no record */
#define ESC_CHANGE_FIELD 3   /* the field's name; empty for the whole line */
#define ESC_CHANGE_BEFORE 4  /* as in the input */
#define ESC_CHANGE_AFTER 5   /* as in the output */

/* Texts of a finding left for a person, for esc_repair_pending_text (also
 * ESC_FINDING_RULE 0, _RECORD 1, _FIELD 2 and _MESSAGE 3 when the header of the whole-file
 * check defines them). */
#define ESC_PENDING_RULE 0
#define ESC_PENDING_RECORD 1
#define ESC_PENDING_FIELD 2
#define ESC_PENDING_MESSAGE 3
#define ESC_PENDING_VALUE 4   /* the field as written */
#define ESC_PENDING_DECIDE 5  /* what the person must decide */

/* A repaired file and its report; its contents are the library's. */
typedef struct EscRepair EscRepair;

/* Repairs the whole file `bytes` (`size` bytes, Windows-1252, read during the call only;
 * null with size 0 is the empty file), judging it and its output against the reference
 * tables cfop.res and ncm.res of the folder `tables` (UTF-8; null: the folder of
 * ESCRITURADOR_TABELAS when set and not empty, else the directory of the host's
 * executable). `flags`: ESC_REPAIR_ESTRITO or 0. The input is never written.
 * The answer holds the output and the report, all made before it returns; it is the
 * caller's, until esc_repair_close. Null, with the reason in `error` (UTF-8;
 * `error_capacity` bytes; may be null), when the tables are missing or hold no code
 * (naming the folder), for a negative size, null bytes of a positive size, an unknown
 * flag, or when memory is short. No session is touched; any number of repairs may run
 * at once on any threads. */
ESC_API EscRepair* ESC_CALL esc_repair_open(const char* tables, int32_t flags, const char* bytes, int64_t size,
                                             char* error, int32_t error_capacity);

/* The repaired file's size in bytes; when `capacity` is at least that, the bytes are
 * copied into `out` (no terminating zero: it is a file), else nothing is written (`out`
 * may be null with capacity 0 to ask the size). The input's own bytes when nothing was
 * changed. ESC_BAD_CALL for a null repair or a negative capacity. */
ESC_API int64_t ESC_CALL esc_repair_output(const EscRepair* repair, char* out, int64_t capacity);

/* ESC_REPAIR_CHANGES, _PENDING, _ERRORS, _WARNINGS or _REFUSED of `repair`; ESC_BAD_CALL
 * for a null repair or an unknown `what`. */
ESC_API int32_t ESC_CALL esc_repair_count(const EscRepair* repair, int32_t what);

/* Change `index` (from 0, in the order made): its line in the input (0 for a line
 * corrigir wrote, record 90) and in the output (0 for a line taken out), and how many
 * further lines had the same change (the line ends), into any pointer that is not null.
 * ESC_ACCEPTED, or ESC_BAD_CALL for a null repair or an index out of range. */
ESC_API int32_t ESC_CALL esc_repair_change(const EscRepair* repair, int32_t index, int64_t* input_line,
                                            int64_t* output_line, int64_t* more);

/* Text `part` (ESC_CHANGE_...) of change `index`, UTF-8 and zero-terminated, into `out`
 * (`capacity` bytes; may be null with capacity 0 to ask the size). Returns the bytes the
 * text takes with its terminating zero: when that is more than `capacity`, `out` gets
 * the empty string (never a cut text). ESC_BAD_CALL for a null repair, an index out of
 * range or an unknown part (an empty string written where a buffer was given). */
ESC_API int32_t ESC_CALL esc_repair_change_text(const EscRepair* repair, int32_t index, int32_t part, char* out,
                                                 int32_t capacity);

/* Finding `index` left in the output (from 0, in the order found): its line in the input
 * (0 for a line corrigir wrote or the file as a whole), its line and column in the
 * output, and its severity (ESC_SEVERITY_ERRO 0 or ESC_SEVERITY_AVISO 1), into any
 * pointer that is not null. ESC_ACCEPTED, or ESC_BAD_CALL as esc_repair_change. */
ESC_API int32_t ESC_CALL esc_repair_pending(const EscRepair* repair, int32_t index, int64_t* input_line,
                                             int64_t* output_line, int64_t* column, int32_t* severity);

/* Text `part` (ESC_PENDING_...) of finding `index`, as esc_repair_change_text. */
ESC_API int32_t ESC_CALL esc_repair_pending_text(const EscRepair* repair, int32_t index, int32_t part, char* out,
                                                  int32_t capacity);

/* Frees the repair; the handle is then invalid. Null is ignored. */
ESC_API void ESC_CALL esc_repair_close(EscRepair* repair);

/* THREADS of the repair: a repair's handle is read-only once opened, so any threads may
 * read it at once; it is closed once, when none reads it any more. */

/* THREADS: a session is for one thread at a time (the host locks it if it shares one);
 * distinct sessions share nothing and may be used on as many threads at once, beside
 * the process-wide session of escriturador.h, which they do not touch. */

/* Name_fn types for hosts that load the library at run time. */
#define ESC_SESSION_FUNCTION(ret, name, params) typedef ret (ESC_CALL* name##_fn) params;
#include "escriturador_exports_session.inc"

#ifdef __cplusplus
}
#endif

#endif /* ESCRITURADOR_SESSION_H */
