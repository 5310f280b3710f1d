// What the module's C functions share: where the reference tables are, and JSON texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace esc {
struct Field;
struct Layout;
}  // namespace esc

namespace web {

// The reference tables' folder in the module's file system (embedded at link time).
inline constexpr const char* kTables = "/tabelas";

// The lines of a file in memory, without their line breaks (CR LF or LF).
std::vector<std::string_view> split_lines(std::string_view bytes);

// A JSON string of UTF-8 text.
void json_text(std::string& out, std::string_view utf8);
// A JSON string of bytes, one character per byte (U+0000 to U+00FF), which the page
// turns back into the bytes.
void json_bytes(std::string& out, std::string_view bytes);

// {"achados": [as validar --json], "linhas", "erros", "avisos", "registros": [["50", n],
// ...]} of a whole file; the findings name the file `name`.
void validar(std::string_view bytes, bool utf8, std::string_view name, std::string& out);

// The same check taken in steps: `bytes` must outlive it.
class Validation {
 public:
  Validation(std::string_view bytes, bool utf8, std::string_view name);
  ~Validation();
  // Checks up to `most_lines` more lines; false once the whole file is checked.
  bool step(std::size_t most_lines);
  // Bytes read so far.
  std::size_t offset() const;
  // validar's answer, once step() said the file is checked.
  void answer(std::string& out) const;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

// Editing. Lines are Windows-1252 without their break; `head` is the file's record 10
// (or E00) line, `uf` its state. Each answers {"linha": bytes, "aviso"?} or {"erro"}.
// Field `index` (of the record's field table) of `line` typed anew, as gerar reads it.
void editar(std::string_view line, std::string_view head, std::string_view uf, std::size_t index,
            std::string_view typed_utf8, std::string& out);
// A line of `record` ("50") from its typed fields (UTF-8) in argument order, each ended
// by 0x1F.
void construir(std::string_view record, std::string_view head, std::string_view uf, std::string_view fields_utf8,
               std::string& out);
// {"linhas": [bytes, ...]}: record 90 of a file of `head` whose lines count `counts` (by
// esc::Counter); {"linhas": null} when `head` is no record 10.
void registro90(std::string_view head, std::string_view uf, std::span<const std::int32_t> counts, std::string& out);
// {"registro", "contador", "cabeca"} of a line.
void tipo(std::string_view line, std::string_view uf, std::string& out);
// The counter (esc::Counter) a line of `layout` adds to record 90, or -1.
int counter_of(const esc::Layout& layout);
// Every record a person may insert, with its fields in argument order.
void registros(std::string& out);
// The repair of a whole file, as `escriturador corrigir` makes it: {"arquivo": bytes,
// "mudancas": [...], "pendentes": [...], "erros", "avisos", "recusado"}, the file with the
// changes numbered in `turned_down` ("2,5") put back as they were; `estrito` as
// `corrigir --estrito`.
void corrigir(std::string_view bytes, std::string_view turned_down, bool estrito, std::string& out);
// {"nome", "argumento", "largura", "tipo", "decimais", "editavel", "dica"} of a field.
void field_json(const esc::Field& field, std::string& out);
// {"achados": [{"linha", "registro", "severidade", "mensagem"}], "linhas", "arquivo"}:
// the file built from a UTF-8 input, or "arquivo" null when a line was refused.
void gerar(std::string_view input, std::string& out);
// {"entrada": the input of gerar (UTF-8), "achados": [as gerar's]} of a whole file: its
// lines read back, but record 90 and EAD, which building makes again.
void ler(std::string_view bytes, bool utf8, std::string& out);

}  // namespace web
