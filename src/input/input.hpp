// The pipe-delimited input of the program, one record per line:
//
//   |50|14572338000122|254128735108|01012013|SP|...|
//
// `|` separates the fields and frames the line; inside a field, `\|` stands for a `|`
// and `\\` for a `\` (any other `\` is itself). This is what `escriturador gerar` reads
// and `escriturador ler` writes, and what any host that wants the program's behaviour
// line by line (the web page among them) uses: no file system, no loaded library, no
// global state.
//
// Building a file from input lines, over a C++ API Session:
//
//   escriturador::Session session(tables);                 // open: cfop.res, ncm.res
//   escriturador::SessionLines lines(session);             // or any LineBuilder
//   escriturador::InputFile input(lines, {});              // the input is UTF-8
//   std::vector<escriturador::Finding> findings;
//   for (each input line `text`, numbered from 1 as `number`)
//     if (auto built = input.take(text, number, findings)) keep(built->line);
//   for (const auto& closing : input.finish(findings)) keep(closing.line);
//   // findings: every refusal, warning and note, in UTF-8, on the line it concerns;
//   // the file is good only when input.errors() == 0.
//
// Reading a finished file back into input lines:
//
//   escriturador::FileToInput back;
//   for (each file line `line` (Windows-1252, no break), numbered `number`)
//     if (auto text = back.take(line, number, findings)) keep(*text);  // UTF-8
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "format/ansi.hpp"
#include "api/reading.hpp"
#include "input/rules.hpp"
#include "records/catalog.hpp"

namespace escriturador {

class Session;

inline constexpr char kEscape = '\\';

using esc::is_utf8;

// Splits "|50|a|b\|c|" into {"50", "a", "b|c"}: views of `line`, or of `storage` for a
// field that had escapes. False when the line is not framed by bars or names no record.
bool split_input_line(std::string_view line, std::vector<std::string_view>& parts,
                      std::deque<std::string>& storage);
// The same, telling also whether the line is all ASCII (when it is split).
bool split_input_line(std::string_view line, std::vector<std::string_view>& parts,
                      std::deque<std::string>& storage, bool& ascii);
// Appends `field` to `out` with its `|` and `\` escaped.
void append_escaped(std::string_view field, std::string& out);

// A number with `decimals` implied places, as amounts are typed in the input:
// "000000846000" with 2 gives "8.460,00". Digits only; anything else comes back as it is.
std::string amount_text(std::string_view digits, int decimals);

enum class Severity { Error, Warning, Note };

// What the input said about a line: `line` 0 stands for the lines the file gets after
// the input (record 90, EAD) or for the input as a whole. Texts in UTF-8.
struct Finding {
  Severity severity = Severity::Error;
  std::size_t line = 0;
  std::string record;   // "50"; empty where no record is known
  std::string text;
  std::string context;  // the input line as typed (UTF-8), when there is one
};

// What builds the lines: the loaded library for the program, a Session in process.
class LineBuilder {
 public:
  virtual ~LineBuilder() = default;
  // The line (or the message: empty or starting with '-') of `builder` from `fields`,
  // Windows-1252; valid until the next call.
  virtual std::string_view build(const esc::NamedLayout& builder, std::span<const std::string_view> fields) = 0;
  // Line `index` of record 90; past the last one, the message "-3 ...".
  virtual std::string_view totals_line(int index) = 0;
  virtual std::string_view digest_line() = 0;
  // Why `builder` cannot be called here (an older library without it); empty if it can.
  // Asked once for each record type the input has.
  virtual std::string unavailable(const esc::NamedLayout& /*builder*/) const { return {}; }
};

// A LineBuilder over an open Session of the C++ API.
class SessionLines final : public LineBuilder {
 public:
  explicit SessionLines(Session& session) : session_(session) {}
  std::string_view build(const esc::NamedLayout& builder, std::span<const std::string_view> fields) override;
  std::string_view totals_line(int index) override;
  std::string_view digest_line() override;

 private:
  Session& session_;
};

// The builder named `record` ("50", "88SF", "E00"), exact case; null when none is.
const esc::NamedLayout* find_record(std::string_view record);
// The same taking any case ("88sf"); for names a person types.
const esc::NamedLayout* find_record_any_case(std::string_view record);
// "50" for "Registro50".
std::string_view record_name(const esc::NamedLayout& builder);

// Every builder in the order its lines take in a file: the SINTEGRA records by type,
// then the electronic file's E records.
std::vector<const esc::NamedLayout*> records_in_file_order();
// The family a record belongs to, in words (UTF-8): "SINTEGRA", "SINTEGRA, registros 88
// dos estados", "SINTEGRA, registros 88 da Paraíba", "arquivo eletrônico de ECF".
std::string_view family_of(const esc::NamedLayout& builder);

struct InputOptions {
  bool cp1252 = false;  // the input is Windows-1252 rather than UTF-8
};

// A file built line by line from the input. Until record 10 (or E00) is accepted the
// library would refuse every line for want of its period; the lines are then checked
// by their input form and their order only.
class InputFile {
 public:
  struct Built {
    std::string_view record;  // "50"
    std::string_view line;    // Windows-1252, without line break
  };
  struct Closing {
    std::string record;
    std::string line;
  };

  InputFile(LineBuilder& builder, InputOptions options);

  // Takes input line `number` (without its line break): the finished line, or nothing
  // for a blank line, a comment (#...) or a refused line. The findings are appended to
  // `findings`; one may concern an earlier line (a record found out of its place only
  // when the next one comes). The answer is valid until the next call.
  std::optional<Built> take(std::string_view text, std::size_t number, std::vector<Finding>& findings);
  // What the end of the input says, then the closing lines (record 90 of a SINTEGRA
  // file, EAD of an electronic one) when no error was found.
  std::vector<Closing> finish(std::vector<Finding>& findings);
  // The errors found so far; a file with any is not to be written.
  std::size_t errors() const { return errors_; }

 private:
  enum class Kind { None, Sintegra, Ecf };
  struct Type {
    const esc::NamedLayout* builder;
    std::string_view name;                  // "50"
    std::vector<const esc::Field*> fields;  // the field each argument fills, by 0-based argument
    std::vector<reading::Way> ways;         // how each is read
    std::string unavailable;                // why the builder cannot be called, or empty
  };
  const Type* type_of(std::string_view name);
  bool place(std::string_view name, std::size_t number, bool sound, std::vector<Finding>& findings);
  // A finding on the line being taken, or on `context` (an input line as typed).
  void add(std::vector<Finding>& findings, Severity severity, std::size_t line, std::string_view record,
           std::string text);
  void add(std::vector<Finding>& findings, Severity severity, std::size_t line, std::string_view record,
           std::string text, std::string_view context);

  LineBuilder& builder_;
  InputOptions options_;
  Kind kind_ = Kind::None;
  OrderRules order_;
  bool head_accepted_ = false;
  std::size_t head_refused_ = 0;  // the line of a refused record 10 or E00
  bool said_unchecked_ = false;
  std::size_t errors_ = 0;
  std::deque<Type> types_;  // a deque keeps them in place
  const Type* last_type_ = nullptr;
  // What one line needs, kept from line to line rather than made anew for each.
  // The record's name, then its fields as the library takes them, at its start: it
  // only grows, the line's count of them kept apart.
  std::vector<std::string_view> parts_;
  std::deque<std::string> unescaped_;  // a deque: the parts are views of its strings
  std::vector<std::string> converted_;
  std::vector<Reading> readings_;
  std::string why_;
  // The line being taken, as read (Windows-1252 with --cp1252), for its findings: made
  // UTF-8 only for a finding.
  std::string_view context_;
  // The last line the order took as in place, as read: its first `placed_length_` bytes.
  std::vector<char> placed_context_;
  std::size_t placed_length_ = 0;
};

// A finished file's lines back into input lines, through the layouts that write them.
class FileToInput {
 public:
  enum class Outcome {
    Read,       // the input line is in `text`
    Closing,    // a line of record 90 or EAD, which building makes again
    Unplaced,   // no record starts so
    Undecided,  // records of one type could not be told apart
  };
  // Takes file line `number` (Windows-1252, without line break). Problems with a line
  // read all the same (its length, a field out of its input form) go to `findings`.
  Outcome take(std::string_view line, std::size_t number, std::vector<Finding>& findings);
  // The last input line read (UTF-8, without line break).
  const std::string& text() const { return text_; }

 private:
  std::string uf_;  // of record 10, which tells apart the states' forms of a record
  std::vector<const esc::NamedLayout*> candidates_;
  std::string text_;
};

}  // namespace escriturador
