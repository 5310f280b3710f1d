// escriturador: writes a SINTEGRA file or a fiscal-printer electronic file from a
// pipe-delimited text file, through the shared library, as any host program would.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "format/ansi.hpp"
#include "corrigir.hpp"
#include "gerar.hpp"
#include "ler.hpp"
#include "library.hpp"
#include "platform.hpp"
#include "records/catalog.hpp"
#include "input/input.hpp"
#include "validar.hpp"

namespace {

using escriturador::GerarOptions;
using escriturador::Library;

// Exit code for a command line that does not parse or does not fit its command.
constexpr int kUsageError = 2;

// Printed only with the help text; a usage error prints one line pointing to `ajuda` instead.
constexpr std::string_view kUsage =
    "uso: escriturador gerar ENTRADA -o SAIDA [--cp1252|--utf8] [--biblioteca ARQUIVO]\n"
    "     escriturador campos [REGISTRO]\n"
    "     escriturador validar ARQUIVO|PASTA... [-j N] [--cp1252|--utf8] [--json] [--estrito]\n"
    "                          [--avisos-sao-erros]\n"
    "     escriturador validar --regras\n"
    "     escriturador ler ARQUIVO -o ENTRADA [--cp1252|--utf8]\n"
    "     escriturador corrigir ARQUIVO -o SAIDA [--simular] [--json] [--estrito]\n"
    "     escriturador ajuda | --versao\n";

constexpr std::string_view kHelp =
    "\n"
    "gerar    escreve SAIDA (Windows-1252, linhas terminadas em CR LF) a partir de ENTRADA,\n"
    "         um registro por linha: |50|campo|campo|...|, com os campos na ordem que\n"
    "         `escriturador campos 50` mostra. Linhas em branco e linhas que começam com #\n"
    "         são ignoradas. Um arquivo do SINTEGRA recebe as linhas do registro 90; um\n"
    "         arquivo eletrônico de ECF (registros E), a linha EAD. -o - escreve na saída\n"
    "         padrão. Se alguma linha for recusada, cada erro sai em stderr como\n"
    "         ENTRADA:LINHA: registro: mensagem, SAIDA não é escrito e o programa termina\n"
    "         com 1. Um SAIDA que já existe só é substituído quando tudo deu certo; não é\n"
    "         substituído se for a própria ENTRADA, um diretório ou um arquivo que você não\n"
    "         pode alterar ou marcado como somente leitura. Uma ligação simbólica é seguida:\n"
    "         o arquivo a que ela leva recebe a saída. Um FIFO ou um dispositivo (como\n"
    "         /dev/null) nunca é substituído: recebe a saída toda no fim, como -o - (ou\n"
    "         -o /dev/stdout). Interrompido (Ctrl-C), o programa não escreve nada.\n"
    "campos   lista os registros; com REGISTRO, os seus campos na ordem da entrada, com\n"
    "         tamanho, forma e o que a biblioteca verifica em cada um.\n"
    "validar  lê ARQUIVO, do SINTEGRA ou eletrônico de ECF (Windows-1252; UTF-8 com --utf8),\n"
    "         e o julga como o validador das secretarias: o leiaute de cada linha, as\n"
    "         verificações da biblioteca e as regras do arquivo inteiro (ordem, registro 90,\n"
    "         notas e seus itens, registro 75, dias de ECF, EAD). Cada problema sai como\n"
    "         ARQUIVO:LINHA:COLUNA: registro campo: mensagem [REGRA] (--json: uma lista\n"
    "         JSON com regra e severidade); um resumo sai em stderr. --regras lista as\n"
    "         regras; --estrito aponta também o que o Escriturador escreveria de outro\n"
    "         modo (aviso). Termina com 0 sem erros (avisos não contam, salvo com\n"
    "         --avisos-sao-erros), 1 com erros e 2 se o arquivo não puder ser lido.\n"
    "         Com vários arquivos, ou uma PASTA (os seus arquivos em ordem de nome, sem\n"
    "         subpastas nem ocultos), eles são verificados ao mesmo tempo, um por núcleo\n"
    "         (-j N: N de cada vez). Os problemas de cada arquivo saem juntos, na ordem\n"
    "         dada, seguidos do seu resumo; no fim, em stderr, uma tabela com arquivo,\n"
    "         linhas, erros, avisos e resultado (aceito, recusado, não lido). Com --json,\n"
    "         um documento só: uma lista com um objeto por arquivo, que traz a lista dos\n"
    "         seus problemas em \"achados\". Um arquivo que não pode ser lido é apontado e\n"
    "         os outros seguem; termina com 2 se algum não foi lido, senão 1 se algum\n"
    "         tem erros. Interrompido (Ctrl-C), nenhum relatório sai pela metade.\n"
    "ler      escreve ENTRADA (UTF-8), a entrada de gerar com os registros de ARQUIVO, sem\n"
    "         as linhas do registro 90 e do EAD, que gerar faz. Como em gerar, ENTRADA só é\n"
    "         escrito se todas as linhas forem lidas; cada problema sai em stderr.\n"
    "corrigir escreve SAIDA, ARQUIVO do SINTEGRA com o que se corrige sem mudar nenhum\n"
    "         dado: linhas em branco, fins de linha, espaços a mais ou a menos no fim da\n"
    "         linha, textos à esquerda, códigos e números à direita com zeros, brancos\n"
    "         escritos com zeros, a ordem dos registros, o registro 90. Valores, datas,\n"
    "         CNPJ, inscrições, códigos e descrições nunca mudam: o que só uma pessoa\n"
    "         decide é listado. ARQUIVO nunca é alterado. Cada correção sai com a linha\n"
    "         da entrada e da saída, a regra, o campo e antes -> depois; no fim, o\n"
    "         julgamento de validar sobre SAIDA. --simular só mostra; --json dá o\n"
    "         relatório como dados; --estrito corrige também o que o Escriturador\n"
    "         escreveria de outro modo. Termina com 0 se SAIDA não tem erros, 1 se\n"
    "         restam erros (SAIDA é escrito, com as correções feitas) e 2 se ARQUIVO\n"
    "         ou SAIDA não puderem ser lidos ou escritos.\n"
    "ajuda    este texto (também help, --ajuda, --help).\n"
    "\n"
    "Como escrever os campos:\n"
    "  datas     ddmmaaaa (31012013); 31/01/2013 também serve\n"
    "  valores   como nos documentos: 8.460,00 ou 8460,00 ou 0,5 ou 0, com no máximo as\n"
    "            casas decimais do campo e sem sinal; 8460 sem vírgula é recusado\n"
    "  inteiros  códigos, quantidades de itens, números de documentos, CNPJ, CPF, CEP e\n"
    "            telefones: só algarismos; a pontuação . / - ( ) : e espaços é ignorada\n"
    "            (11.222.333/0001-81, 12460-000, (11) 3333-4444); mais algarismos do que\n"
    "            o campo tem é erro\n"
    "  textos    como estão; um texto maior do que o campo é cortado, com um aviso.\n"
    "            Dentro de um campo, \\| é uma barra | e \\\\ é uma barra invertida \\\n"
    "            (AVENIDA A \\| B); outra \\ vale por si mesma. ler escreve assim.\n"
    "\n"
    "Ordem: um arquivo do SINTEGRA começa com os registros 10 e 11, e os outros vêm em\n"
    "ordem crescente do tipo (os 60A, 60D e 60I depois do seu 60M, os 60R depois deles,\n"
    "o 61R depois dos 61). Um arquivo eletrônico de ECF começa com o E00, e os outros\n"
    "vêm em ordem crescente. A linha fora de ordem é recusada: a que veio antes do seu\n"
    "lugar (um 54 antes dos 50) ou a que veio depois (um 50 depois dos 54).\n"
    "\n"
    "--cp1252             ENTRADA está em Windows-1252 (sem esta opção, ou com --utf8, UTF-8)\n"
    "--biblioteca ARQUIVO a biblioteca a carregar; também a variável ESCRITURADOR_BIBLIOTECA;\n"
    "                     sem elas, a que estiver ao lado deste programa\n"
    "\n"
    "A biblioteca lê as tabelas cfop.res e ncm.res da pasta deste programa, ou da pasta\n"
    "dada na variável ESCRITURADOR_TABELAS.\n"
    "\n"
    "O guia do Escriturador, para quem confere arquivos e para quem programa, está na\n"
    "pasta guia do arquivo .zip do Windows, em /usr/share/doc/escriturador/guia no pacote\n"
    "do Debian e em docs/guia no código-fonte (comece pelo README.md).\n";

// The names an unknown command is compared with to suggest the closest one.
constexpr std::string_view kCommands[] = {"gerar", "campos", "validar", "ler", "corrigir", "ajuda", "help"};

// Filled by parse in one pass. Repeats of -o, -j and --biblioteca are refused, while repeats of
// the flags are harmless.
struct Arguments {
  std::vector<std::string> positional;  // the command, then its operands
  std::vector<std::string> given;       // the options, as written
  // The optionals tell "not given" apart from an empty value, which is how a repeat is detected.
  std::optional<std::string> output;
  std::optional<std::string> library;
  std::optional<std::string> jobs;
  // Both flags may be set at once; run refuses the pair only for the commands that read text.
  bool cp1252 = false;
  bool utf8 = false;
  bool json = false;
  bool estrito = false;
  bool avisos_sao_erros = false;
  bool regras = false;
  bool simular = false;
  bool help = false;
  bool version = false;
};

// One line: the problem, and where the uses are explained.
int usage_error(const std::string& problem) {
  // Always returns kUsageError, so callers can `return usage_error(...)` directly.
  escriturador::print(stderr, "escriturador: %s; veja escriturador ajuda\n", problem.c_str());
  return kUsageError;
}

// Parses the arguments; answers the problem, or nothing when they parse.
std::optional<std::string> parse(int argc, char** argv, Arguments& a) {
  // After "--" every argument is an operand, even one that starts with '-'.
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Takes the next argument as the value even if it starts with '-', and advances i past it. "-o
    // out.txt" stores "out.txt"; a final "-o" with nothing after it gives "falta o valor de -o".
    auto value = [&](std::optional<std::string>& slot) -> std::optional<std::string> {
      if (slot) return std::string(arg) + " repetida";
      if (i + 1 >= argc) return "falta o valor de " + std::string(arg);
      slot = argv[++i];
      return std::nullopt;
    };
    std::optional<std::string> problem;
    // Every option is recorded as written, before it is recognised, so foreign_option can later
    // refuse one the command does not take. A lone "-" is an operand, and "--" is neither.
    if (options && arg.starts_with("-") && arg != "-" && arg != "--") a.given.emplace_back(arg);
    if (!options || !arg.starts_with("-") || arg == "-") {
      a.positional.emplace_back(arg);
    } else if (arg == "--") {
      options = false;
    } else if (arg == "-o") {
      problem = value(a.output);
    } else if (arg == "-j") {
      problem = value(a.jobs);
    } else if (arg.starts_with("-j")) {
      if (a.jobs) problem = "-j repetida";
      else a.jobs = std::string(arg.substr(2));
      a.given.back() = "-j";
    } else if (arg == "--biblioteca") {
      problem = value(a.library);
    } else if (arg == "--cp1252") {
      a.cp1252 = true;
    } else if (arg == "--utf8") {
      a.utf8 = true;
    } else if (arg == "--json") {
      a.json = true;
    } else if (arg == "--estrito") {
      a.estrito = true;
    } else if (arg == "--avisos-sao-erros") {
      a.avisos_sao_erros = true;
    } else if (arg == "--regras") {
      a.regras = true;
    } else if (arg == "--simular") {
      a.simular = true;
    } else if (arg == "--ajuda" || arg == "--help" || arg == "-h") {
      a.help = true;
    } else if (arg == "--versao" || arg == "--version") {
      a.version = true;
    } else {
      problem = "opção desconhecida: " + std::string(arg);
    }
    // Parsing stops at the first problem; later arguments are not looked at.
    if (problem) return problem;
  }
  return std::nullopt;
}

// Whether the user chose the library to load, rather than the one beside this program.
bool chosen_library(const Arguments& a) { return a.library || !escriturador::environment("ESCRITURADOR_BIBLIOTECA").empty(); }

// Order of choice: --biblioteca, then ESCRITURADOR_BIBLIOTECA, then the library file beside the
// executable. On failure the reason is printed and null is returned; callers exit with 1.
std::unique_ptr<Library> load_library(const Arguments& a) {
  std::filesystem::path path;
  if (a.library) {
    path = escriturador::path_of(*a.library);
  } else if (std::string env = escriturador::environment("ESCRITURADOR_BIBLIOTECA"); !env.empty()) {
    path = escriturador::path_of(env);
  } else {
    path = escriturador::executable_dir() / escriturador::library_file_name();
  }
  std::string why;
  auto library = Library::load(path, why);
  if (!library)
    escriturador::print(stderr, "escriturador: não foi possível carregar %s: %s\n", escriturador::text_of(path).c_str(), why.c_str());
  return library;
}

// The folder the library will read its reference tables from, as it will choose it.
std::filesystem::path tables_dir() {
  if (std::string named = escriturador::environment("ESCRITURADOR_TABELAS"); !named.empty())
    return escriturador::path_of(named);
  return escriturador::executable_dir();
}

std::string utf8(std::string_view ansi) { return esc::AnsiToUtf8(ansi); }

// A check's message up to its value, without the " :: " that leads to it.
std::string check_text(const esc::Check& c) {
  std::string text = utf8(c.text);
  while (text.ends_with(" ") || text.ends_with(":")) text.pop_back();
  return text;
}

std::string count(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// `escriturador campos`: every record in file order, by family; with a record (any
// case), its fields in input order.
int campos(const std::vector<std::string>& operands) {
  if (operands.empty()) {
    escriturador::print(stdout, "Registros, na ordem do arquivo (escriturador campos REGISTRO mostra os campos de um deles):\n");
    std::string_view family;
    for (const esc::NamedLayout* l : escriturador::records_in_file_order()) {
      if (escriturador::family_of(*l) != family) {
        family = escriturador::family_of(*l);
        escriturador::print(stdout, "\n%s\n", std::string(family).c_str());
      }
      const std::size_t fields = esc::arguments(*l->layout);
      escriturador::print(stdout, "  %-16s %2zu %s, linha de %zu caracteres\n", std::string(escriturador::record_name(*l)).c_str(),
                  fields, fields == 1 ? "campo" : "campos", l->layout->length);
    }
    return 0;
  }
  // Only one record can be shown at a time.
  if (operands.size() > 1) return usage_error("argumento a mais: " + operands[1]);
  const std::string& wanted = operands.front();
  const esc::NamedLayout* named = escriturador::find_record_any_case(wanted);
  if (named == nullptr) {
    std::vector<std::string_view> names;
    for (const esc::NamedLayout& l : esc::all_layouts()) names.push_back(escriturador::record_name(l));
    // closest may find nothing near, and then no guess is offered.
    std::string guess = escriturador::closest(wanted, names);
    return usage_error("registro desconhecido: " + wanted + (guess.empty() ? "" : " (seria " + guess + "?)"));
  }
  const esc::Layout* layout = named->layout;
  const std::string name(escriturador::record_name(*named));
  const std::size_t fields = esc::arguments(*layout);
  escriturador::print(stdout, "Registro %s (%s): %s; linha de %zu caracteres que começa com \"%s\"\n", name.c_str(),
              std::string(escriturador::family_of(*named)).c_str(), count(fields, "campo", "campos").c_str(),
              layout->length, std::string(layout->type).c_str());
  // One field gives "|50|campo 1|"; several give "|50|campo 1|...|campo N|".
  escriturador::print(stdout, "entrada: |%s|%s|\n\n", name.c_str(), fields == 1 ? "campo 1" : ("campo 1|...|campo " + std::to_string(fields)).c_str());
  // Fields are numbered from 1, as checks name them. A number with no field is skipped.
  for (std::size_t arg = 1; arg <= fields; ++arg) {
    const esc::Field* f = escriturador::field_of(*layout, arg);
    if (f == nullptr) continue;
    escriturador::print(stdout, "%2zu  %s\n    %s; %s\n", arg, std::string(f->name).c_str(),
                count(f->width, "posição", "posições").c_str(), escriturador::describe_form(*f).c_str());
    for (const esc::Check& c : layout->checks)
      if (c.field == arg && !c.text.empty()) escriturador::print(stdout, "    verifica: %s\n", check_text(c).c_str());
  }
  bool heading = false;
  // Checks with field 0 belong to the whole record; their heading is printed once, before the
  // first of them.
  for (const esc::Check& c : layout->checks) {
    if (c.field != 0 || c.text.empty()) continue;
    if (!heading) escriturador::print(stdout, "\nverificações do registro:\n");
    heading = true;
    escriturador::print(stdout, "    %s\n", check_text(c).c_str());
  }
  return 0;
}

// The options each command takes; any other is refused rather than ignored.
struct CommandOptions {
  std::string_view command;
  std::string_view options;  // space-separated
};
// A command missing from this table (ajuda, help or an unknown one) is not checked here and is
// handled later in run.
constexpr CommandOptions kCommandOptions[] = {
    {"gerar", "-o --cp1252 --utf8 --biblioteca"},
    {"validar", "-j --cp1252 --utf8 --json --estrito --avisos-sao-erros --regras"},
    {"ler", "-o --cp1252 --utf8"},
    {"corrigir", "-o --simular --json --estrito"},
    {"campos", ""},
};

// The first option `command` does not take, or nothing.
std::optional<std::string> foreign_option(std::string_view command, const std::vector<std::string>& given) {
  // The list is padded with spaces so only whole words match. For "ler", searching " --json " in "
  // -o --cp1252 --utf8 " fails and returns "--json".
  for (const CommandOptions& c : kCommandOptions) {
    if (c.command != command) continue;
    std::string words = " " + std::string(c.options) + " ";
    for (const std::string& option : given)
      if (words.find(" " + option + " ") == std::string::npos) return option;
  }
  return std::nullopt;
}

// More threads than this would only wait on one another and on the disk.
constexpr unsigned kMostJobs = 1024;

// `-j N`: a whole number from 1 to kMostJobs.
bool parse_jobs(std::string_view text, unsigned& jobs) {
  // At most four digits, so n stays under 10000 and cannot overflow. "0" fails the lower bound,
  // "2000" fails kMostJobs, and "16" gives 16.
  if (text.empty() || text.size() > 4) return false;
  unsigned n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<unsigned>(c - '0');
  }
  if (n < 1 || n > kMostJobs) return false;
  jobs = n;
  return true;
}

// The order matters. Help wins over everything else after a clean parse, --versao comes before any
// command check, and foreign options are refused before the command runs.
int run(int argc, char** argv) {
  Arguments a;
  if (auto problem = parse(argc, argv, a)) return usage_error(*problem);
  const std::string command = a.positional.empty() ? std::string() : a.positional.front();
  if (a.help || command == "ajuda" || command == "help") {
    escriturador::print(stdout, "%s%s", std::string(kUsage).c_str(), std::string(kHelp).c_str());
    return 0;
  }
  // Shows the program's version and the loaded library's own, so the library must load; failure
  // exits with 1.
  if (a.version) {
    auto library = load_library(a);
    if (!library) return 1;
    escriturador::print(stdout, "escriturador %s\n%s\n", ESCRITURADOR_VERSION, esc::AnsiToUtf8(library->version()).c_str());
    return 0;
  }
  if (a.positional.empty()) return usage_error("falta o comando");
  if (auto option = foreign_option(command, a.given)) return usage_error(*option + " não se aplica a " + command);
  if (command == "campos") return campos({a.positional.begin() + 1, a.positional.end()});
  // --regras with no file prints the rule list and exits with 0.
  if (command == "validar" && a.regras && a.positional.size() == 1) return escriturador::print_rules(), 0;
  if (command == "validar" || command == "ler") {
    if (a.positional.size() < 2) return usage_error("falta o arquivo a ler");
    if (command == "ler" && a.positional.size() > 2) return usage_error("argumento a mais: " + a.positional[2]);
    if (a.cp1252 && a.utf8) return usage_error("--cp1252 e --utf8 juntas");
    if (command == "validar") {
      unsigned jobs = 0;
      // jobs stays 0 when -j is absent, and validar chooses the number itself.
      if (a.jobs && !parse_jobs(*a.jobs, jobs))
        return usage_error("-j " + *a.jobs + ": dê o número de arquivos a verificar ao mesmo tempo, de 1 a " +
                           std::to_string(kMostJobs));
      return escriturador::validar({.files = {a.positional.begin() + 1, a.positional.end()},
                                    .jobs = jobs,
                                    .utf8 = a.utf8,
                                    .json = a.json,
                                    .tables = tables_dir(),
                                    .estrito = a.estrito,
                                    .avisos_sao_erros = a.avisos_sao_erros});
    }
    if (!a.output) return usage_error("falta -o ENTRADA");
    return escriturador::ler({a.positional[1], *a.output, a.utf8});
  }
  if (command == "corrigir") {
    if (a.positional.size() < 2) return usage_error("falta o arquivo a corrigir");
    if (a.positional.size() > 2) return usage_error("argumento a mais: " + a.positional[2]);
    // Without -o, --simular is required; the output name is then empty, as CorrigirOptions
    // expects.
    if (!a.output && !a.simular) return usage_error("falta -o SAIDA (ou --simular)");
    return escriturador::corrigir({.file = a.positional[1],
                                   .output = a.output.value_or(""),
                                   .simular = a.simular,
                                   .json = a.json,
                                   .estrito = a.estrito,
                                   .tables = tables_dir()});
  }
  // Every command but gerar has returned by this point, so anything else is unknown.
  if (command != "gerar") {
    std::string guess = escriturador::closest(command, kCommands);
    return usage_error("comando desconhecido: " + command + (guess.empty() ? "" : " (seria " + guess + "?)"));
  }
  if (a.positional.size() < 2) return usage_error("falta o arquivo de entrada");
  if (a.positional.size() > 2) return usage_error("argumento a mais: " + a.positional[2]);
  if (!a.output) return usage_error("falta -o SAIDA");
  if (a.cp1252 && a.utf8) return usage_error("--cp1252 e --utf8 juntas");

  auto library = load_library(a);
  if (!library) return 1;
  // The last argument tells gerar whether the library is the one installed beside the program,
  // which lets its check skip rejudging what one build guarantees.
  return escriturador::gerar(*library, GerarOptions{a.positional[1], *a.output, a.cp1252, tables_dir(), !chosen_library(a)});
}

}  // namespace

int main(int argc, char** argv) {
  // The system's own messages (a file not found, a permission denied) in the user's
  // language; numbers keep the plain form.
  std::setlocale(LC_ALL, "");
  // Set after LC_ALL, so only numbers go back to the "C" form.
  std::setlocale(LC_NUMERIC, "C");
  // Set up before any work, so an interruption during a command is handled from the start.
  escriturador::handle_interruption();
  escriturador::prepare_console();
  try {
    // The arguments as UTF-8, as every text of the program (on Windows, from the wide
    // command line: a folder named in any language reaches the file system intact).
    std::vector<std::string> arguments = escriturador::program_arguments(argc, argv);
    // A null-ended pointer array like argv. The pointers refer into `arguments`, which lives until
    // run returns.
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    return run(static_cast<int>(arguments.size()), pointers.data());
  } catch (const std::exception& e) {
    escriturador::print(stderr, "escriturador: %s\n", e.what());
    return 1;
  }
}
