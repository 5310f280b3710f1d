// Where the rules come from, as `validar --regras` names them.
#pragma once

#include <string_view>

namespace esc::checking {

// Each constant is the text a rule row carries in its source column, shown when the rules are
// listed.
inline constexpr std::string_view kConvenio = "Convênio ICMS 57/95, Manual de Orientação";
inline constexpr std::string_view kGuia = "Guia Prático do Convênio ICMS 57/95 (Grupo Gestor SINTEGRA)";
inline constexpr std::string_view kGuiaFaq = "Guia Prático do Convênio ICMS 57/95, dúvidas mais frequentes";
inline constexpr std::string_view kMg = "RICMS/MG 2002, Anexo VII, Parte 2 (Manual de Orientação transcrito)";
inline constexpr std::string_view kTotvs = "mensagem do validador citada por TOTVS TDN (RMFIS00007)";
// Used for checks the record builders already make when writing.
inline constexpr std::string_view kOwn = "Escriturador: as verificações que os construtores dos registros fazem";
inline constexpr std::string_view kCotepe = "Ato COTEPE/ICMS 17/04 (arquivo eletrônico de ECF)";
// Used for rules taken from third-party tools and not confirmed against the official validator.
inline constexpr std::string_view kCorretor =
    "ferramentas de terceiros (corretor-sintegra, OpenSintegra): não confirmado no validador oficial";

}  // namespace esc::checking
