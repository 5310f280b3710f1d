// escriturador: writes a SINTEGRA file or a fiscal-printer electronic file from a
// pipe-delimited text file, through the shared library, as any host program would.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "format/ansi.hpp"
#include "gerar.hpp"
#include "library.hpp"
#include "platform.hpp"

namespace {

using escriturador::GerarOptions;
using escriturador::Library;

constexpr int kUsageError = 2;

constexpr std::string_view kUsage =
    "uso: escriturador gerar ENTRADA -o SAIDA [--cp1252] [--biblioteca ARQUIVO]\n"
    "     escriturador --versao\n";

constexpr std::string_view kHelp =
    "\n"
    "gerar   escreve o arquivo SAIDA (Windows-1252, linhas terminadas em CR LF) a partir\n"
    "        de ENTRADA, um registro por linha: |50|campo|campo|...|, com os campos na\n"
    "        ordem dos argumentos da função RegistroXX da biblioteca. Linhas em branco e\n"
    "        linhas que começam com # são ignoradas. Um arquivo do SINTEGRA recebe as\n"
    "        linhas do registro 90; um arquivo eletrônico de ECF (registros E), a linha EAD.\n"
    "        Se alguma linha for recusada, cada erro sai em stderr como ENTRADA:LINHA:\n"
    "        registro: mensagem, SAIDA não é escrito e o programa termina com 1.\n"
    "\n"
    "--cp1252             ENTRADA está em Windows-1252 (sem esta opção, UTF-8)\n"
    "--biblioteca ARQUIVO a biblioteca a carregar; também a variável ESCRITURADOR_BIBLIOTECA;\n"
    "                     sem elas, a que estiver ao lado deste programa\n"
    "\n"
    "A biblioteca procura cfop.res e ncm.res ao lado deste programa.\n";

struct Arguments {
  std::vector<std::string> positional;  // the command, then its operands
  std::optional<std::string> output;
  std::optional<std::string> library;
  bool cp1252 = false;
  bool help = false;
  bool version = false;
};

int usage_error(const std::string& problem) {
  std::fprintf(stderr, "escriturador: %s\n%s", problem.c_str(), std::string(kUsage).c_str());
  return kUsageError;
}

// Parses the arguments; answers the problem, or nothing when they parse.
std::optional<std::string> parse(int argc, char** argv, Arguments& a) {
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    auto value = [&](std::optional<std::string>& slot) -> std::optional<std::string> {
      if (slot) return std::string(arg) + " repetida";
      if (i + 1 >= argc) return "falta o valor de " + std::string(arg);
      slot = argv[++i];
      return std::nullopt;
    };
    std::optional<std::string> problem;
    if (!options || !arg.starts_with("-")) {
      a.positional.emplace_back(arg);
    } else if (arg == "--") {
      options = false;
    } else if (arg == "-o") {
      problem = value(a.output);
    } else if (arg == "--biblioteca") {
      problem = value(a.library);
    } else if (arg == "--cp1252") {
      a.cp1252 = true;
    } else if (arg == "--ajuda" || arg == "--help" || arg == "-h") {
      a.help = true;
    } else if (arg == "--versao" || arg == "--version") {
      a.version = true;
    } else {
      problem = "opção desconhecida: " + std::string(arg);
    }
    if (problem) return problem;
  }
  return std::nullopt;
}

std::unique_ptr<Library> load_library(const Arguments& a) {
  std::filesystem::path path;
  if (a.library) {
    path = *a.library;
  } else if (const char* env = std::getenv("ESCRITURADOR_BIBLIOTECA"); env != nullptr && *env != '\0') {
    path = env;
  } else {
    path = escriturador::executable_dir() / escriturador::library_file_name();
  }
  std::string why;
  auto library = Library::load(path, why);
  if (!library)
    std::fprintf(stderr, "escriturador: não foi possível carregar %s: %s\n", path.string().c_str(), why.c_str());
  return library;
}

int run(int argc, char** argv) {
  Arguments a;
  if (auto problem = parse(argc, argv, a)) return usage_error(*problem);
  if (a.help) {
    std::printf("%s%s", std::string(kUsage).c_str(), std::string(kHelp).c_str());
    return 0;
  }
  if (a.version) {
    auto library = load_library(a);
    if (!library) return 1;
    std::printf("escriturador %s\n%s\n", ESCRITURADOR_VERSION, esc::AnsiToUtf8(library->version()).c_str());
    return 0;
  }
  if (a.positional.empty()) return usage_error("falta o comando");
  if (a.positional.front() != "gerar") return usage_error("comando desconhecido: " + a.positional.front());
  if (a.positional.size() < 2) return usage_error("falta o arquivo de entrada");
  if (a.positional.size() > 2) return usage_error("argumento a mais: " + a.positional[2]);
  if (!a.output) return usage_error("falta -o SAIDA");

  auto library = load_library(a);
  if (!library) return 1;
  return escriturador::gerar(*library, GerarOptions{a.positional[1], *a.output, a.cp1252});
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "escriturador: %s\n", e.what());
    return 1;
  }
}
