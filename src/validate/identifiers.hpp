// Checks of the identifiers found in the records: CPF, CNPJ, UF, CEP and e-mail.
// Arguments are Windows-1252 bytes; every check is pure and needs no session.
#pragma once

#include <string_view>

namespace esc {

// The modulus-11 check digits of an individual's number; only the first eleven digits
// count, and fewer are completed with zeros on the right.
bool Verifica_CPF(std::string_view cpf);
// The same for a company's number over its first fourteen digits.
bool Verifica_CNPJ(std::string_view cnpj);
// One of the 27 states or "EX", in either case, with no blanks around it.
bool Verifica_UF(std::string_view uf);
// At least eight digits, more than 1000000 as a number, a prefix of at least 010.
bool Verifica_CEP(std::string_view cep);
// A plausible postal code whose three-digit prefix lies in the ranges of `uf`
// (capitals, no blanks).
bool Verifica_CEP_UF(std::string_view cep, std::string_view uf);
// Holds an "@" and a ".".
bool Verifica_EMail(std::string_view email);

}  // namespace esc
