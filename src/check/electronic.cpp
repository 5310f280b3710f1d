/*
 * Checks the frame of the fiscal printers' electronic file. opening() takes each E record line in
 * file order and keeps the E00 rules, using head_line_ and the shared count of placed records.
 * Lines fed through append() build the digest that digest() compares with the single EAD line. In
 * an Ato COTEPE/ICMS 17/04 file only the signature's form is checked; unchecked() tallies that
 * file's record types without a layout. After the last line, finish() reports a missing EAD and
 * the COTEPE warning.
 */
#include "check/electronic.hpp"

#include <algorithm>

#include "check/lines.hpp"
#include "check/sources.hpp"

namespace esc::checking {

namespace {

constexpr Rule kRules[] = {
    {"E00", "E00", Severity::Erro, "o arquivo eletrônico gerado pela biblioteca começa pelo registro E00", kOwn},
    {"EAD", "EAD", Severity::Erro, "a linha EAD fecha o arquivo com o resumo MD5 das linhas anteriores", kOwn},
    {"COTEPE", "E01 a E22, EAD", Severity::Aviso,
     "num arquivo do Ato COTEPE/ICMS 17/04 os registros sem leiaute na biblioteca e a assinatura do EAD não são "
     "verificados",
     kCotepe},
    {"E01-COMANDO", "E01", Severity::Erro, "num arquivo do Ato COTEPE/ICMS 17/04 o comando de geração é TDM ou MFD",
     kCotepe},
};

// The EAD line is "EAD" followed by the first 16 hex digits of the digest, 19 characters in all.
constexpr std::size_t kDigestDigits = 16;
constexpr std::size_t kSignatureDigits = 256;  // Ato COTEPE/ICMS 17/04: a signature, not a digest
constexpr std::string_view kDigestType = "EAD";
constexpr std::string_view kCotepeCommands[] = {"TDM", "MFD"};

}  // namespace

std::span<const Rule> electronic_rules() { return kRules; }

Electronic::Electronic(FileState& file) : file_(file) {}

void Electronic::opening(std::size_t n, std::string_view type, std::string_view record) {
  const std::string r(record);
  if (type == "E00") {
    // A repeated E00 is reported against the first one, which alone is kept in head_line_.
    if (head_line_ != 0)
      file_.add(n, 1, "E00", record, "", "o registro " + r + " aparece uma só vez; já está na linha " + std::to_string(head_line_));
    else if (file_.records != 1)
      file_.add(n, 1, "E00", record, "", "o registro " + r + " é a primeira linha do arquivo");
    if (head_line_ == 0) head_line_ = n;
    return;
  }
  // This fires only while the first placed record is read, so it comes at most once per file.
  if (head_line_ == 0 && file_.records == 1)
    file_.add(n, 1, "E00", record, "", "falta o registro E00 na primeira linha do arquivo");
}

const std::string& Electronic::unchecked(std::size_t n, std::string_view type) {
  // The earliest unchecked line is where finish() places the COTEPE finding.
  if (first_unchecked_ == 0) first_unchecked_ = n;
  auto at = std::find_if(unchecked_.begin(), unchecked_.end(), [&](const Unchecked& u) { return u.type == type; });
  if (at == unchecked_.end()) {
    unchecked_.push_back({std::string(type), visible(type), 1});
    return unchecked_.back().name;
  }
  ++at->count;
  return at->name;
}

void Electronic::command(const Placed& line) {
  if (line.layout.type != "E01") return;
  // A missing field gives the field count: its text is empty, and the test below skips the report.
  const std::size_t i = field_index(line.layout, "Comando de Geração");
  // Spaces around the command do not count, so "TDM " passes.
  const std::string_view command = trim(line.field(i));
  if (i < line.fields.size() &&
      std::find(std::begin(kCotepeCommands), std::end(kCotepeCommands), command) == std::end(kCotepeCommands))
    file_.add(line.number, line.column(i), "E01-COMANDO", line.record, line.name(i),
              shown(command) + ": o comando de geração do arquivo do Ato COTEPE/ICMS 17/04 é TDM ou MFD");
}

void Electronic::digest(std::size_t n, std::string_view line) {
  // Only the first EAD is judged. A repeated one is reported against it, and closing_line keeps
  // the first.
  if (file_.closing_line != 0) {
    file_.add(n, 1, "EAD", "EAD", "", "a linha EAD aparece uma só vez; já está na linha " + std::to_string(file_.closing_line));
    return;
  }
  file_.closing_line = n;
  if (file_.kind == Kind::Cotepe) {
    // A signature made with the printer's key: what can be seen is its form.
    const std::string_view signature = line.substr(kDigestType.size());
    const bool hex = std::all_of(signature.begin(), signature.end(),
                                 [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); });
    // Exactly 256 hex digits, in either case.
    if (signature.size() != kSignatureDigits || !hex)
      file_.add(n, kDigestType.size() + 1, "EAD", "EAD", "Assinatura Digital",
                "a assinatura do EAD tem " + std::to_string(kSignatureDigits) + " algarismos hexadecimais");
    return;
  }
  // Only the lines appended before this call enter the digest.
  const std::string expected = std::string(kDigestType) + e_file_.digest_hex().substr(0, kDigestDigits);
  if (line.size() != expected.size()) {
    // The column is one past the shorter length: a 20-character line against the expected 19
    // points at column 20.
    file_.add(n, std::min(line.size(), expected.size()) + 1, "EAD", "EAD", "",
              "a linha tem " + std::to_string(line.size()) + " caracteres; a do EAD tem " + std::to_string(expected.size()));
  } else if (line != expected) {
    file_.add(n, kDigestType.size() + 1, "EAD", "EAD", "Assinatura Digital",
              shown(line.substr(kDigestType.size())) + " não confere com as linhas anteriores, cujo resumo é " +
                  shown(std::string_view(expected).substr(kDigestType.size())));
  }
}

void Electronic::after_closing(std::size_t n) {
  file_.add(n, 1, "EAD", "", "",
            "a linha " + std::to_string(file_.closing_line) + " (EAD) fecha o arquivo; esta linha e as seguintes vêm depois dela");
}

void Electronic::finish() {
  // A missing EAD is placed on the last line read.
  if (file_.closing_line == 0) file_.add(file_.lines, 1, "EAD", "EAD", "", "falta a linha EAD no fim do arquivo");
  if (file_.kind != Kind::Cotepe) return;
  std::string which;
  // Reads like "E02: 3, E14: 1", with types in the order they were first met.
  for (const Unchecked& u : unchecked_) which += (which.empty() ? "" : ", ") + u.name + ": " + std::to_string(u.count);
  file_.add(first_unchecked_ != 0 ? first_unchecked_ : 1, 1, "COTEPE", "", "",
            "arquivo do Ato COTEPE/ICMS 17/04: " +
                (which.empty() ? std::string() : "registros sem leiaute na biblioteca não verificados (" + which + "); ") +
                "a assinatura do EAD não é verificada");
}

}  // namespace esc::checking
