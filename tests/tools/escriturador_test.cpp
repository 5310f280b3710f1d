// The escriturador program, run as a user runs it: on the examples and on faulty inputs.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The lines of a file whose every line ends in CR LF; a stray CR or LF fails the test.
std::vector<std::string> crlf_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) {
      ADD_FAILURE() << "the last line has no CR LF";
      break;
    }
    std::string line = bytes.substr(at, end - at);
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "a stray line break in " << line;
    lines.push_back(line);
    at = end + 2;
  }
  return lines;
}

// The record lines of an input: neither blank nor a comment.
std::size_t record_lines(const std::string& input) {
  std::size_t n = 0;
  std::size_t at = 0;
  while (at < input.size()) {
    std::size_t end = input.find('\n', at);
    if (end == std::string::npos) end = input.size();
    std::string line = input.substr(at, end - at);
    if (!line.empty() && line.front() == '|') ++n;
    at = end + 1;
  }
  return n;
}

// Latin-1 letters written in UTF-8 as Windows-1252 bytes (the examples use no others).
std::string latin1(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    auto b = static_cast<unsigned char>(utf8[i]);
    if (b == 0xC2 || b == 0xC3) {
      out.push_back(static_cast<char>(((b & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F)));
    } else {
      out.push_back(utf8[i]);
    }
  }
  return out;
}

class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("ESCRITURADOR_BIBLIOTECA");
    std::string pattern = (fs::temp_directory_path() / "escriturador-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    dir_ = root_ / "work";
    fs::create_directory(dir_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // Runs the program in `dir_` with `args`, and `env` added to the environment.
  Outcome run(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    std::vector<std::string> argv_text{ESCRITURADOR_PROGRAM};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_text(env);
    for (char** e = environ; *e != nullptr; ++e) env_text.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);

    const fs::path out = root_ / "stdout", err = root_ / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The program resolves relative paths from its working directory, like a user's shell.
    const fs::path here = fs::current_path();
    fs::current_path(dir_);
    pid_t pid;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    fs::current_path(here);
    posix_spawn_file_actions_destroy(&actions);
    Outcome r;
    if (spawned != 0) {
      ADD_FAILURE() << "cannot start " << argv[0];
      return r;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = read_file(out);
    r.err = read_file(err);
    return r;
  }

  std::vector<std::string> files_in_dir() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path root_;
  fs::path dir_;
};

const std::string kExamples = ESCRITURADOR_EXAMPLES;

TEST_F(Program, ExampleSintegraFileHasFixedLinesAndMatchingTotals) {
  Outcome r = run({"gerar", kExamples + "/loja-janeiro-2013.txt", "-o", "loja.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::vector<std::string> lines = crlf_lines(read_file(dir_ / "loja.txt"));
  ASSERT_GE(lines.size(), 3u);

  std::map<std::string, std::size_t> counted;
  std::vector<std::string> totals;
  for (const std::string& line : lines) {
    EXPECT_EQ(line.size(), 126u) << line;
    std::string type = line.substr(0, 2);
    if (type == "90") totals.push_back(line);
    else counted[type]++;
  }
  EXPECT_EQ(lines.front().substr(0, 2), "10");
  EXPECT_EQ(lines[1].substr(0, 2), "11");
  ASSERT_FALSE(totals.empty());
  EXPECT_EQ(lines.back(), totals.back()) << "record 90 closes the file";
  EXPECT_EQ(lines.size(), record_lines(read_file(kExamples + "/loja-janeiro-2013.txt")) + totals.size());

  // Each record 90 line: 30 characters of taxpayer, entries of type and count, and the
  // number of record 90 lines in its last column.
  std::map<std::string, std::size_t> reported;
  for (const std::string& line : totals) {
    EXPECT_EQ(line.substr(2, 28), lines.front().substr(2, 28));
    EXPECT_EQ(line.back(), static_cast<char>('0' + totals.size()));
    for (std::size_t at = 30; at + 10 <= 125 && line[at] != ' '; at += 10)
      reported[line.substr(at, 2)] = std::stoul(line.substr(at + 2, 8));
  }
  for (const auto& [type, count] : counted) {
    if (type == "10" || type == "11") continue;
    EXPECT_EQ(reported[type], count) << "record " << type;
  }
  EXPECT_EQ(reported["99"], lines.size());
  EXPECT_EQ(reported.size(), counted.size() - 2 + 1) << "one entry per counted type and the total";

  // The taxpayer's name and town, in Windows-1252 bytes and not in UTF-8.
  EXPECT_NE(lines.front().find("CHOCOLATES S\xC3O BENTO"), std::string::npos) << lines.front();
  EXPECT_NE(lines.front().find("CAMPOS DO JORD\xC3O"), std::string::npos);
  EXPECT_EQ(lines.front().find("\xC3\x83"), std::string::npos);
}

TEST_F(Program, ExampleEcfFileHasItsLineLengthsAndEndsWithTheDigest) {
  const std::map<std::string, std::size_t> widths = {
      {"E00", 297}, {"E01", 166}, {"E02", 272}, {"E12", 101}, {"E13", 72},
      {"E14", 191}, {"E15", 267}, {"E16", 90},  {"E21", 106}, {"EAD", 19}};
  Outcome r = run({"gerar", kExamples + "/ecf.txt", "-o", "ecf.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::vector<std::string> lines = crlf_lines(read_file(dir_ / "ecf.txt"));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.size(), record_lines(read_file(kExamples + "/ecf.txt")) + 1);
  std::map<std::string, std::size_t> seen;
  for (const std::string& line : lines) {
    std::string type = line.substr(0, 3);
    ASSERT_TRUE(widths.count(type)) << line;
    EXPECT_EQ(line.size(), widths.at(type)) << line;
    seen[type]++;
  }
  EXPECT_EQ(seen.size(), widths.size()) << "the example holds every E record";
  EXPECT_EQ(lines.front().substr(0, 3), "E00");
  EXPECT_EQ(seen["EAD"], 1u);
  EXPECT_EQ(lines.back().substr(0, 3), "EAD");
  EXPECT_EQ(lines.back().find_first_not_of("0123456789ABCDEF", 3), std::string::npos) << lines.back();
  // The accented buyer's name of E14 and the address of E02 (a wide-string result).
  EXPECT_NE(read_file(dir_ / "ecf.txt").find("JO\xC3O PEREIRA"), std::string::npos);
  EXPECT_NE(read_file(dir_ / "ecf.txt").find("CAMPOS DO JORD\xC3O - SP"), std::string::npos);
}

TEST_F(Program, Cp1252InputGivesTheSameFileAsUtf8) {
  for (const char* example : {"loja-janeiro-2013.txt", "ecf.txt"}) {
    write_file(dir_ / "entrada.txt", latin1(read_file(kExamples + "/" + example)));
    Outcome utf8 = run({"gerar", kExamples + "/" + example, "-o", "utf8.txt"});
    Outcome cp1252 = run({"gerar", "entrada.txt", "-o", "cp1252.txt", "--cp1252"});
    ASSERT_EQ(utf8.status, 0) << utf8.err;
    ASSERT_EQ(cp1252.status, 0) << cp1252.err;
    EXPECT_EQ(read_file(dir_ / "cp1252.txt"), read_file(dir_ / "utf8.txt")) << example;
  }
}

const std::string k10 =
    "|10|14572338000122|254128735108|DOCERIA E CHOCOLATES S\xC3\x83O BENTO LTDA|CAMPOS DO JORD\xC3\x83O|SP|"
    "1236621845|01012013|31012013|3|3|1|";
const std::string k11 = "|11|AVENIDA FREI ORESTES GIRARDI|1475|LOJA 2|CAPIVARI|12460000|MARIA|1236621844|";
const std::string k50 =
    "|50|07351962000134|647381200112|03012013|SP|55|1|4521|1101|T|3412,50|3250,00|585,00|0|162,50|18,00|N|";

struct Fault {
  std::string line;
  std::string record;  // as the message names it
  std::string text;    // a part of the message
};

TEST_F(Program, EveryRefusedLineIsReportedAndNoFileIsWritten) {
  const std::vector<Fault> faults = {
      {"|99|a|b|", "99", "registro desconhecido"},
      {"|50|07351962000134|647381200112|03012013|SP|55|1|4521|1101|T|1|1|1|0|1|N|", "50",
       "15 campos; o registro tem 16"},
      // The library's own message, in UTF-8 on the terminal.
      {"|50|07351962000135|647381200112|03012013|SP|55|1|4521|1101|T|1|1|1|0|1|18|N|", "50",
       "-2   CNPJ ou CPF Inv\xC3\xA1lido :: 07351962000135"},
      {"|50|07351962000134|647381200112|03022013|SP|55|1|4521|1101|T|1|1|1|0|1|18|N|", "50",
       "fora do per\xC3\xADodo indicado no Registro10"},
      {"|90|14572338000122|254128735108|", "90", "escrita pelo programa"},
      {"|EAD|", "EAD", "escrita pelo programa"},
      {"|E13|BE0912|A|MP-4200|01|000201|F1|1200|", "E13", "registro do arquivo eletr\xC3\xB4nico de ECF"},
      {"50|07351962000134|647381200112|", "", "a linha n\xC3\xA3o tem a forma"},
      {"|11|" + std::string(256, 'A') + "|1|||12460000||1|", "11", "o campo 1 tem 256 bytes; o m\xC3\xA1ximo \xC3\xA9 255"},
      {"|11|RUA \xE2\x86\x92 CENTRO|1|||12460000||1|", "11", "o campo 1 tem um caractere que n\xC3\xA3o existe em Windows-1252"},
      {"|11|RUA \xFF|1|||12460000||1|", "11", "o campo 1 n\xC3\xA3o \xC3\xA9 UTF-8 v\xC3\xA1lido"},
  };
  // Blank and comment lines between the faults still count in the line numbers.
  std::string input = k10 + "\n" + k11 + "\r\n" + k50 + "\n";
  std::size_t number = 3;
  std::vector<std::string> where;
  for (const Fault& f : faults) {
    input += "\n# coment\xC3\xA1rio\n" + f.line + "\n";
    number += 3;
    where.push_back("entrada.txt:" + std::to_string(number) + ": " + (f.record.empty() ? "" : f.record + ": "));
  }
  write_file(dir_ / "entrada.txt", input);

  Outcome r = run({"gerar", "entrada.txt", "-o", "saida.txt"});
  EXPECT_EQ(r.status, 1);
  std::vector<std::string> reported;
  for (std::size_t at = 0, end; at < r.err.size(); at = end + 1) {
    end = r.err.find('\n', at);
    reported.push_back(r.err.substr(at, end - at));
  }
  ASSERT_EQ(reported.size(), faults.size() + 1) << r.err;
  for (std::size_t i = 0; i < faults.size(); ++i) {
    EXPECT_EQ(reported[i].rfind(where[i], 0), 0u) << "expected at " << where[i] << "\nreported: " << reported[i];
    EXPECT_NE(reported[i].find(faults[i].text), std::string::npos) << reported[i];
  }
  EXPECT_EQ(reported.back(), "entrada.txt: 11 erros; saida.txt n\xC3\xA3o foi escrito");
  EXPECT_EQ(files_in_dir(), std::vector<std::string>{"entrada.txt"}) << "no output, no temporary file";
}

TEST_F(Program, RefusedInputLeavesAnExistingOutputAsItWas) {
  write_file(dir_ / "entrada.txt", k10 + "\n|99|\n");
  write_file(dir_ / "saida.txt", "anterior");
  EXPECT_EQ(run({"gerar", "entrada.txt", "-o", "saida.txt"}).status, 1);
  EXPECT_EQ(read_file(dir_ / "saida.txt"), "anterior");
  EXPECT_EQ(files_in_dir(), (std::vector<std::string>{"entrada.txt", "saida.txt"}));

  write_file(dir_ / "entrada.txt", k10 + "\n" + k11 + "\n" + k50 + "\n");
  EXPECT_EQ(run({"gerar", "entrada.txt", "-o", "saida.txt"}).status, 0);
  EXPECT_EQ(crlf_lines(read_file(dir_ / "saida.txt")).size(), 4u);
  EXPECT_EQ(files_in_dir(), (std::vector<std::string>{"entrada.txt", "saida.txt"}));
}

TEST_F(Program, EcfInputRefusesSintegraLinesAndReportsTheLibrarysMessages) {
  std::string e00 =
      "|E00|BE091210100011265448||01|ECF-IF|BEMATECH|MP-4200 TH FI II|004297|01|45819372000182|"
      "254044276127|3817492|SERRA SISTEMAS|PDV SERRA|2.3.1|LINHA 1|LINHA 2|";
  std::string e14 = "|E14|BE091210100011265448||MP-4200 TH FI II|01|000085|004294|02012013|4900|0|p|0|V|4900|N|0|D|||";
  write_file(dir_ / "entrada.txt", e00 + "\n" + e14 + "\n" + k50 + "\n");
  Outcome r = run({"gerar", "entrada.txt", "-o", "saida.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("entrada.txt:2: E14: -2   Indicador do Tipo de Desconto sobre subtotal Inv\xC3\xA1lido :: p"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("entrada.txt:3: 50: registro do SINTEGRA num arquivo eletr\xC3\xB4nico de ECF"), std::string::npos)
      << r.err;
  EXPECT_EQ(files_in_dir(), std::vector<std::string>{"entrada.txt"});
}

TEST_F(Program, InputWithoutRecordsIsRefused) {
  write_file(dir_ / "entrada.txt", "# nada\n\n   \n");
  Outcome r = run({"gerar", "entrada.txt", "-o", "saida.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("entrada.txt: nenhum registro na entrada"), std::string::npos) << r.err;
  EXPECT_EQ(files_in_dir(), std::vector<std::string>{"entrada.txt"});
}

TEST_F(Program, FilesAndLibraryThatCannotBeUsedFailWithAMessage) {
  write_file(dir_ / "entrada.txt", k10 + "\n");
  fs::create_directory(dir_ / "pasta");
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string text;
  };
  const std::vector<Case> cases = {
      {{"gerar", "falta.txt", "-o", "saida.txt"}, {}, "falta.txt: n\xC3\xA3o foi poss\xC3\xADvel ler"},
      {{"gerar", "pasta", "-o", "saida.txt"}, {}, "pasta: \xC3\xA9 um diret\xC3\xB3rio"},
      {{"gerar", "entrada.txt", "-o", "nao/existe/saida.txt"}, {}, "nao/existe/saida.txt: n\xC3\xA3o foi poss\xC3\xADvel criar"},
      {{"gerar", "entrada.txt", "-o", "saida.txt", "--biblioteca", "/nao/existe.so"}, {},
       "n\xC3\xA3o foi poss\xC3\xADvel carregar /nao/existe.so"},
      {{"gerar", "entrada.txt", "-o", "saida.txt"}, {"ESCRITURADOR_BIBLIOTECA=/outra/lib.so"},
       "n\xC3\xA3o foi poss\xC3\xADvel carregar /outra/lib.so"},
  };
  for (const Case& c : cases) {
    Outcome r = run(c.args, c.env);
    EXPECT_EQ(r.status, 1) << c.text;
    EXPECT_NE(r.err.find(c.text), std::string::npos) << r.err;
    EXPECT_EQ(files_in_dir(), (std::vector<std::string>{"entrada.txt", "pasta"})) << c.text;
  }
}

TEST_F(Program, UsageErrorsExitWithTwo) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, "falta o comando"},
      {{"escrever", "a.txt"}, "comando desconhecido: escrever"},
      {{"gerar", "-o", "saida.txt"}, "falta o arquivo de entrada"},
      {{"gerar", "a.txt"}, "falta -o SAIDA"},
      {{"gerar", "a.txt", "-o"}, "falta o valor de -o"},
      {{"gerar", "a.txt", "b.txt", "-o", "c.txt"}, "argumento a mais: b.txt"},
      {{"gerar", "a.txt", "-o", "c.txt", "--utf16"}, "op\xC3\xA7\xC3\xA3o desconhecida: --utf16"},
  };
  for (const auto& [args, text] : cases) {
    Outcome r = run(args);
    EXPECT_EQ(r.status, 2) << text;
    EXPECT_NE(r.err.find("escriturador: " + text + "\nuso: escriturador gerar"), std::string::npos) << r.err;
  }
  Outcome help = run({"--ajuda"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("uso: escriturador gerar ENTRADA -o SAIDA", 0), 0u) << help.out;
}

}  // namespace
