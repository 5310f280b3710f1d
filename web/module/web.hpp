// What the module's C functions share: where the reference tables are, and JSON texts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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

// {"achados": [as validar --json], "linhas", "erros", "avisos"} of a whole file; the
// findings name the file `name`.
void validar(std::string_view bytes, bool utf8, std::string_view name, std::string& out);
// {"achados": [{"linha", "registro", "severidade", "mensagem"}], "linhas", "arquivo"}:
// the file built from a UTF-8 input, or "arquivo" null when a line was refused.
void gerar(std::string_view input, std::string& out);
// {"entrada": the input of gerar (UTF-8), "achados": [as gerar's]} of a whole file: its
// lines read back, but record 90 and EAD, which building makes again.
void ler(std::string_view bytes, bool utf8, std::string& out);

}  // namespace web
