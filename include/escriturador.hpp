// Escriturador for C++ hosts: a Session object per file, as many at once as the host
// wants (one per thread, one per taxpayer in a server), each with its own taxpayer,
// period, counters and E-line digest. The C exports of escriturador.h keep their one
// process-wide session; this API does not touch it.
//
//   escriturador::Session s("/usr/share/escriturador");   // folder of cfop.res, ncm.res
//   auto r10 = s.Registro10("14572338000122", "254128735108", ...);
//   auto r50 = s.build("Registro50", fields);              // any builder by name
//   if (!r50) std::cerr << r50.error().code << ' ' << r50.error().field;
//   for (const std::string& line : s.totals()) ...         // record 90
//
// Fields and lines are Windows-1252 text, as in the C exports; fields are as a host
// types them (dates ddmmaaaa, amounts digit strings with their implied decimals).
// A Session is not for two threads at once; distinct Sessions share nothing.
// Link the target escriturador_cpp (Escriturador::escriturador_cpp once installed): a
// static library with the library's core built in. The C exports are this same API
// with one process-wide Session behind a lock.
//
// Where every line counts, a host keeps a builder's handle and takes the line as a view:
//
//   const escriturador::Builder* r50 = escriturador::Session::builder("Registro50");
//   escriturador::LineView v = s.line(*r50, fields);     // no allocation once warm
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace esc {
struct Field;
struct Layout;
struct Session;
}  // namespace esc

namespace escriturador {

// A record builder's handle, as Session::builder gives it; its contents are the
// library's own.
using Builder = esc::Layout;

// A field of a builder's table, as field_of gives it; its contents are the library's own.
using Field = esc::Field;

// Reading typed values. A person or a host types an amount as 8.460,00 and a date as
// 31/01/2013; a builder takes the digit strings 846000 and 31012013. These functions
// bring a typed field to what the builder takes, by the field's own table (its form
// and implied decimals), the one reading the command-line program and the bindings
// share. They need no Session and may be called from any thread.
//
// What `read_field` accepts (every text in Windows-1252 bytes):
// - an amount (a number with implied decimals) as in Brazilian documents: 8.460,00,
//   8460,00, 0,5 or 0; a sign, a value other than 0 without its decimal comma, more
//   decimals than the field holds, a value too wide or any other character is refused;
// - a number whose decimals the layout leaves open (E15's quantity): digits only;
// - a code, count or identifier: digits, with the punctuation . / - ( ) : and spaces
//   dropped (11.222.333/0001-81); letters, a sign, a comma or too many digits refused;
// - a date as dd/mm/aaaa, ddmmaaaa or aaaa-mm-dd (ISO), of a year from kFirstYear to
//   kLastYear and a day the calendar has; it goes on as ddmmaaaa; anything else is
//   refused, quoting the date as typed and naming the forms;
// - text as typed, with a warning naming each character the library drops (outside its
//   field set: ' º ª ( ) ...) and when it is longer than its field;
// - a field the session fills (record 10's CNPJ repeated) as typed.
inline constexpr int kFirstYear = 1900;
inline constexpr int kLastYear = 2099;

struct Reading {
  std::string value;    // what goes to the builder (Windows-1252)
  std::string problem;  // why the field is refused, naming it (UTF-8); empty when taken
  std::string warning;  // a remark that does not refuse it, naming it (UTF-8)
};
Reading read_field(const Field& field, std::string_view typed);
// The same into `reading`, whose storage serves again field after field.
void read_field(const Field& field, std::string_view typed, Reading& reading);

// The field of `builder` that its argument `arg` (from 1) fills; null when none.
const Field* field_of(const Builder& builder, std::size_t arg);

// How a field is typed, for a host that converts its own typed values (a binding's
// decimal numbers and dates) before read_field.
enum class FieldKind { Text, Amount, Integer, Digits, Date };
struct FieldInfo {
  int arg = 0;
  std::string_view name;  // UTF-8, as "Valor Total"; lives as long as the program
  int width = 0;
  FieldKind kind = FieldKind::Text;
  int decimals = 0;        // Amount: its implied decimal places
  bool from_session = false;  // the builder takes record 10's value instead
};
FieldInfo field_info(const Field& field);

// A line or a message in the session's own buffers, valid until the next call on the
// same session.
struct LineView {
  bool ok = false;
  std::string_view text;
};

// How a session reads its reference tables and writes the dates of its period text.
struct Settings {
  // How long the codes read from cfop.res and ncm.res are trusted before the files'
  // identity (size, times, inode) is looked at again; zero looks at every lookup.
  std::chrono::milliseconds tables_trusted_for{0};
  // Writes a date value (days since 30/12/1899) as the period text shows it; null for
  // the pattern dd/MM/yyyy.
  std::string (*period_date)(double date_value) = nullptr;
  // What the session asks of its reference tables cfop.res and ncm.res:
  // - Required: both must be in the folder and hold codes; opening fails otherwise
  //   (TablesError naming the folder), since every CFOP or NCM would then read invalid;
  // - None: the session opens without tables (the folder is not read); a line that
  //   looks a code up is refused with "sem tabela de CFOP" / "sem tabela de NCM" in
  //   place of its invalid-code message;
  // - AsFound: a missing or empty table makes every code invalid, as the C exports
  //   answer (they keep that for their callers).
  enum class Tables { Required, None, AsFound };
  Tables tables = Tables::Required;
};

// Opening a session whose tables cannot serve; what() names the folder and the table
// (UTF-8).
class TablesError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Why the tables in `folder` cannot serve a session (UTF-8, naming the folder and the
// table: missing, unreadable, or holding no code after its heading); empty when both
// serve.
std::string unusable_tables(const std::filesystem::path& folder);

// A refused line: "-2   CNPJ ou CPF Inválido :: 07351962000135" is code 2, text
// "CNPJ ou CPF Inválido :: 07351962000135" (Windows-1252, as the line), field "CNPJ ou
// CPF" (the layout's name of the field checked, in UTF-8; empty where none is).
struct Error {
  int code = 0;
  std::string message;  // the whole answer, as the C exports give it
  std::string text;     // the message after its five-character code column
  std::string field;
};

// The answer of a builder: the line, or the error.
class Line {
 public:
  static Line accepted(std::string line) { return Line(std::move(line), {}, true); }
  static Line refused(Error error) { return Line({}, std::move(error), false); }

  explicit operator bool() const { return ok_; }
  bool ok() const { return ok_; }
  // The line; throws std::runtime_error with the message when the line was refused.
  const std::string& value() const {
    if (!ok_) throw std::runtime_error(error_.message);
    return line_;
  }
  const std::string& operator*() const { return value(); }
  const Error& error() const { return error_; }

 private:
  Line(std::string line, Error error, bool ok)
      : line_(std::move(line)), error_(std::move(error)), ok_(ok) {}
  std::string line_;
  Error error_;
  bool ok_;
};

// corrigir: a SINTEGRA file repaired where the repair changes no fact (Session::corrigir).
// Texts of the file (`before`, `after`, `value`, `bytes`) are Windows-1252; the others UTF-8.
struct RepairChange {
  std::size_t input_line = 0;   // 1-based; 0 for a line corrigir wrote (record 90)
  std::size_t output_line = 0;  // 1-based; 0 when the line was taken out
  std::string repair;           // the repair's id, as "TEXTO-A-ESQUERDA"
  std::string rule;             // the checker's rule it answers, as "FORMA"
  std::string record;           // "75"; empty for a line of no record
  std::string field;            // the field's name; empty for the whole line
  std::string before;
  std::string after;
  std::size_t more = 0;         // further lines with the same change (line ends)
};
// A finding left in the output, for a person to decide; nothing of it was changed.
struct RepairPending {
  std::size_t input_line = 0;   // 0 for a line corrigir wrote, or the file as a whole
  std::size_t output_line = 0;  // the finding's line, in the output
  std::size_t column = 0;
  std::string rule;
  bool erro = true;             // false: an aviso
  std::string record;
  std::string field;
  std::string value;            // the field as written
  std::string message;          // as validar gives it
  std::string decide;           // what the person must decide
};
struct Repaired {
  std::string bytes;                  // the repaired file; the input itself when nothing changed
  std::vector<RepairChange> changes;
  std::vector<std::size_t> origin;    // for each output line, its input line (0: written anew)
  std::vector<RepairPending> pending;
  std::size_t errors = 0;             // erros left in the output, as validar counts them
  std::size_t warnings = 0;
  std::string refused;                // why nothing was repaired, or empty
};

class Session {
 public:
  // A closed session: open() it before building.
  Session();
  // An open session whose reference tables cfop.res and ncm.res are in `tables`; throws
  // TablesError as open() does.
  explicit Session(const std::filesystem::path& tables, const Settings& settings = {});
  ~Session();
  Session(Session&&) noexcept;
  Session& operator=(Session&&) noexcept;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The line of the builder `builder` ("Registro50", "RegistroE14"; "50" is taken as
  // "Registro50"). An unknown builder or a wrong number of fields is an error of code
  // -1 with no field.
  Line build(std::string_view builder, std::span<const std::string_view> fields);
  Line build(std::string_view builder, std::initializer_list<std::string_view> fields) {
    return build(builder, std::span<const std::string_view>(fields.begin(), fields.size()));
  }

  // Record 90, every line of it; and the EAD line.
  std::vector<std::string> totals();
  Line ead();

  // Opens the session on the tables in `tables` (Inicia_SIntegra). An open session stays
  // as it is, but that its tables are looked at again by the next lookup. With
  // settings.tables Required (the default), throws TablesError and stays closed when
  // the tables cannot serve.
  void open(const std::filesystem::path& tables, const Settings& settings = {});
  // Closes it (Finaliza_SIntegra): the period and the counters stay until the next
  // open, the E lines' digest goes.
  void close();
  bool is_open() const;

  // The handle of a builder ("Registro50"; "50" is taken as "Registro50"), null for an
  // unknown name; it lives as long as the program.
  static const Builder* builder(std::string_view name);
  // How many fields the builder takes.
  static std::size_t arguments(const Builder& builder);
  // The builder's line or message, formatted in the session's own buffers. The fields
  // are the builder's in order; missing ones are empty. Allocates nothing once the
  // buffers have grown to the widest line run.
  LineView line(const Builder& builder, std::span<const std::string_view> fields);
  // Line `index` (from 0) of record 90; past the last one, "-3   Registro ..." with ok false.
  LineView totals_line(std::int32_t index);
  LineView ead_line();

  // Whether the code is in the session's cfop.res / ncm.res (false while closed).
  bool valid_cfop(std::string_view cfop) const;
  bool valid_ncm(std::string_view ncm) const;
  // Reads again the reference tables that changed, those `builder` looks codes up in
  // (both when null). A host that guards one Session with its own lock calls this
  // before taking it, so that no file is read while the lock is held.
  void refresh_tables(const Builder* builder = nullptr) const;
  enum class Table { Cfop, Ncm };
  void refresh_table(Table table) const;

  // `bytes`, a whole SINTEGRA or fiscal-printer file, repaired (see Repaired): each
  // change tied to the checker's rule it answers, what a person decides listed, the
  // output judged as `validar` judges it. `estrito` also mends where a field is written
  // otherwise than Escriturador writes it. The session (open) judges with its tables and
  // is afterwards as just opened, with no record counted.
  Repaired corrigir(std::string_view bytes, bool estrito = false);

  // The session's state, for the library's own layers (their headers are not installed).
  esc::Session& core();
  const esc::Session& core() const;

  // Typed calls, one per builder of the export list: s.Registro50(f1, ..., f16).
#define ESC_CPP_TYPED(name, n)                                                      \
  template <class... F>                                                             \
  Line name(const F&... fields) {                                                   \
    static_assert(sizeof...(F) == n, #name " takes " #n " fields");                 \
    return build(#name, {std::string_view(fields)...});                             \
  }
#define ESC_RECORD(name, n, params) ESC_CPP_TYPED(name, n)
#define ESC_RECORD_WIDE(name, n, params) ESC_CPP_TYPED(name, n)
#define ESC_COM_ENTRY(ret, name, params)
#include "escriturador_exports.inc"
#undef ESC_CPP_TYPED

  // The names of the builders this API knows, in the order of the export list.
  static std::vector<std::string_view> builders();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace escriturador
