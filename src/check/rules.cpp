#include "check/rules.hpp"

#include <cstdlib>

namespace esc {

namespace {

constexpr std::string_view kConvenio = "Convênio ICMS 57/95, Manual de Orientação";
constexpr std::string_view kGuia = "Guia Prático do Convênio ICMS 57/95 (Grupo Gestor SINTEGRA)";
constexpr std::string_view kGuiaFaq = "Guia Prático do Convênio ICMS 57/95, dúvidas mais frequentes";
constexpr std::string_view kMg = "RICMS/MG 2002, Anexo VII, Parte 2 (Manual de Orientação transcrito)";
constexpr std::string_view kTotvs = "mensagem do validador citada por TOTVS TDN (RMFIS00007)";
constexpr std::string_view kOwn = "Escriturador: as verificações que os construtores dos registros fazem";
constexpr std::string_view kCotepe = "Ato COTEPE/ICMS 17/04 (arquivo eletrônico de ECF)";
constexpr std::string_view kCorretor = "ferramentas de terceiros (corretor-sintegra, OpenSintegra): não confirmado no validador oficial";

constexpr Rule kRules[] = {
    // The single line and its fields.
    {"ARQUIVO", "todos", Severity::Erro,
     "o arquivo é um arquivo do SINTEGRA ou um arquivo eletrônico de ECF: linhas de texto, não vazio", kConvenio},
    {"LINHA", "todos", Severity::Erro, "cada linha tem o tamanho do seu registro (126 no SINTEGRA), sem linhas em branco",
     kGuia},
    {"CRLF", "todos", Severity::Erro, "cada linha termina em CR LF, a última também", kGuia},
    {"TEXTO", "todos", Severity::Erro, "só caracteres de texto de Windows-1252, sem caracteres de controle", kConvenio},
    {"TIPO", "todos", Severity::Erro, "cada linha começa pelo tipo de um registro conhecido", kConvenio},
    {"FORMA", "todos", Severity::Erro,
     "campos numéricos só com algarismos, alinhados à direita com zeros; alfanuméricos alinhados à esquerda; datas "
     "AAAAMMDD que existem; brancos em branco",
     kConvenio},
    {"CAMPO", "todos", Severity::Erro,
     "CNPJ/CPF, inscrição estadual pela UF, CFOP, códigos, datas no período do registro 10 e demais verificações "
     "campo a campo, como a biblioteca as faz ao escrever o registro",
     kOwn},
    {"ESCRITA", "todos", Severity::Aviso,
     "(só com --estrito) o campo difere de como o Escriturador o escreveria, sem ser um erro de leiaute", kOwn},
    // The file as a whole.
    {"ORDEM-10-11", "10, 11", Severity::Erro, "o registro 10 é a primeira linha e o 11 a segunda, uma vez cada", kGuia},
    {"ORDEM", "todos", Severity::Erro, "os registros seguem a ordem crescente dos tipos", kGuia},
    {"R90-FIM", "90", Severity::Erro, "o registro 90 fecha o arquivo: nada depois dele, e ele não falta", kGuia},
    {"R10-PERIODO", "10", Severity::Erro,
     "o período do registro 10 é um mês inteiro: do dia 01 ao último dia do mesmo mês", kGuia},
    {"R10-CONVENIO", "10", Severity::Erro,
     "código de convênio 3 (Convênio ICMS 76/03) para os períodos a partir de 2004", kGuia},
    {"R10-CNPJ", "10", Severity::Erro, "o CNPJ do registro 10 é o do declarante: não pode ser só zeros", kGuia},
    {"R90-10", "10, 90", Severity::Erro, "CNPJ e inscrição estadual de cada registro 90 são os do registro 10", kGuia},
    {"R90-TOTAL", "90", Severity::Erro,
     "o registro 90 dá o número de linhas de cada tipo do arquivo (60, 61 e 88 contam todos os seus subtipos); um tipo "
     "dado com a contagem certa, ainda que zero, está certo",
     kMg},
    {"R90-99", "90", Severity::Erro, "o tipo 99 dá o total de linhas do arquivo, só no último registro 90", kMg},
    {"R90-LINHAS", "90", Severity::Erro,
     "a posição 126 de cada registro 90 dá o número de registros 90; cada tipo aparece uma só vez", kMg},
    {"R50-SITUACAO", "50", Severity::Aviso, "todos os registros 50 de uma nota fiscal têm a mesma situação", kGuia},
    {"R50-CANCELADA", "50", Severity::Aviso,
     "a nota fiscal cancelada (situação S) tem os valores zerados", kGuiaFaq},
    {"R50-MODELO", "50, 53, 54", Severity::Erro,
     "notas fiscais de modelo 06 e 22 vão só no registro 50, nunca nos registros 53 ou 54", kGuia},
    {"R51-50", "50, 51", Severity::Erro,
     "cada registro 51 tem um registro 50 de modelo 01 com o mesmo CNPJ, data, UF, série, número e CFOP", kGuiaFaq},
    {"R53-50", "50, 53", Severity::Erro,
     "cada registro 53 tem um registro 50 com o mesmo CNPJ, data, UF, modelo, série, número e CFOP", kGuia},
    {"R54-50", "50, 54", Severity::Erro,
     "cada registro 54 tem um registro 50 com o mesmo CNPJ, modelo, série, número e CFOP", kGuiaFaq},
    {"R54-ITEM", "54", Severity::Erro,
     "o número do item é de 001 a 990, ou 991 (frete), 992 (seguro), 993 (PIS/COFINS) ou 999 (outras despesas); "
     "nestes a situação tributária fica em branco",
     kGuiaFaq},
    {"R75-PRODUTO", "54, 60D, 60I, 60R, 61R, 74, 75, 77", Severity::Erro,
     "cada código de produto ou serviço usado tem o seu registro 75", kTotvs},
    {"R75-SOBRA", "75", Severity::Erro,
     "cada registro 75 descreve um produto usado num registro 54, 57, 60D, 60I, 60R, 61R, 74, 77 ou 86", kTotvs},
    {"R71-70", "70, 71", Severity::Erro,
     "cada registro 71 tem o registro 70 do seu conhecimento (mesmo tomador, modelo, série, subsérie e número)", kGuia},
    {"R60-MESTRE", "60M, 60A, 60D, 60I", Severity::Erro,
     "cada registro 60A, 60D e 60I tem um registro 60M do mesmo dia e equipamento", kCorretor},
    {"R60-COO", "60M", Severity::Erro, "o contador de ordem de operação final do dia não é menor que o inicial",
     kConvenio},
    {"R60-DUPLICADO", "60M", Severity::Erro, "um só registro 60M por dia e equipamento", kGuia},
    {"R60-TOTALIZADOR", "60A, 60D, 60I, 60R", Severity::Erro,
     "a situação tributária é uma alíquota de quatro algarismos ou um totalizador (F, I, N, CANC, DESC, ISS)", kConvenio},
    {"R60-VENDA", "60M, 60A", Severity::Aviso,
     "a venda bruta do registro 60M é a soma dos registros 60A do dia e equipamento", kCorretor},
    {"R88-UF", "88", Severity::Aviso, "um registro próprio de um estado vem num arquivo do mesmo estado (UF do registro 10)",
     kMg},
    // The fiscal printers' electronic file.
    {"E00", "E00", Severity::Erro, "o arquivo eletrônico gerado pela biblioteca começa pelo registro E00", kOwn},
    {"EAD", "EAD", Severity::Erro, "a linha EAD fecha o arquivo com o resumo MD5 das linhas anteriores", kOwn},
    {"COTEPE", "E01 a E22, EAD", Severity::Aviso,
     "num arquivo do Ato COTEPE/ICMS 17/04 os registros sem leiaute na biblioteca e a assinatura do EAD não são "
     "verificados",
     kCotepe},
    {"E01-COMANDO", "E01", Severity::Erro, "num arquivo do Ato COTEPE/ICMS 17/04 o comando de geração é TDM ou MFD",
     kCotepe},
};

constexpr bool ids_unique() {
  for (std::size_t i = 0; i < std::size(kRules); ++i)
    for (std::size_t k = i + 1; k < std::size(kRules); ++k)
      if (kRules[i].id == kRules[k].id) return false;
  return true;
}
static_assert(ids_unique());

}  // namespace

std::string_view severity_name(Severity s) { return s == Severity::Erro ? "erro" : "aviso"; }

std::span<const Rule> all_rules() { return kRules; }

const Rule& rule(std::string_view id) {
  for (const Rule& r : kRules)
    if (r.id == id) return r;
  std::abort();  // a programming error: every id used is in the table
}

}  // namespace esc
