// `escriturador validar` and `escriturador ler`, run as a user runs them: on the files
// `gerar` writes from every example, and on those files with one fault each.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../support/files.hpp"
#include "program_files.hpp"

namespace {

namespace fs = std::filesystem;

using namespace program_test;

using test_files::split_crlf;

// Each line gets a CRLF ending, including the last, so a file split by split_crlf and joined here
// comes back with the same bytes; an empty vector gives an empty string.
std::string join_crlf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// The 1-based number of the first line for which `match` holds; 0 when none.
std::size_t line_where(const std::vector<std::string>& lines, const std::function<bool(const std::string&)>& match) {
  // Returns i + 1 so callers can use the result both as a reported line number and, less one, as
  // an index; callers that index with it rely on a match existing.
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (match(lines[i])) return i + 1;
  return 0;
}

// Latin-1 letters (the examples use no other) in UTF-8.
std::string utf8_of(const std::string& ansi) {
  std::string utf8;
  for (char c : ansi) {
    // The cast keeps bytes above 0x7F from being negative, so they fall into the two-byte branch.
    auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      utf8 += c;
    } else {
      // For a byte from 0x80 to 0xFF, b >> 6 is 2 or 3, so the lead byte is 0xC2 or 0xC3, and the
      // low six bits go into the continuation byte; for example 0xE9 becomes 0xC3 0xA9.
      utf8 += static_cast<char>(0xC0 | (b >> 6));
      utf8 += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return utf8;
}

class Reading : public ::testing::Test {
 protected:
  // Each test gets its own fresh directory, so files such as gerado.txt or saida.txt never carry
  // over between tests.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "escriturador-validar-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in the buffer itself, which is why dir_ is taken from
    // pattern only after the call succeeds.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Every command runs with dir_ as its working directory, so the relative file names in the
  // arguments and the names printed in reports are relative to it.
  Outcome run(const std::vector<std::string>& args) { return run_in(dir_, ESCRITURADOR_PROGRAM, args); }

  // The file `gerar` writes from an example, as its lines.
  std::vector<std::string> generated(const std::string& example) {
    // The example is given by absolute path while the output lands in dir_; every call overwrites
    // the same gerado.txt.
    Outcome r = run({"gerar", std::string(ESCRITURADOR_EXAMPLES) + "/" + example, "-o", "gerado.txt"});
    // EXPECT rather than ASSERT lets the function still return, possibly with no lines, so callers
    // that index the result check for emptiness first.
    EXPECT_EQ(r.status, 0) << r.err;
    return split_crlf(read_file(dir_ / "gerado.txt"));
  }

  fs::path dir_;
};

// Only .txt entries are taken, and they are sorted so the loop order, and with it the trace in a
// failure, is the same on every run.
std::vector<std::string> examples() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(ESCRITURADOR_EXAMPLES))
    if (e.path().extension() == ".txt") names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// gerar -> validar finds nothing; gerar -> ler -> gerar gives the same file, byte for byte.
TEST_F(Reading, EveryExampleValidatesCleanAndRoundTripsThroughLer) {
  const std::vector<std::string> names = examples();
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // The first file is written from the example itself, so everything after it depends on gerar
    // succeeding.
    ASSERT_EQ(run({"gerar", std::string(ESCRITURADOR_EXAMPLES) + "/" + name, "-o", "primeiro.txt"}).status, 0);
    Outcome checked = run({"validar", "primeiro.txt"});
    EXPECT_EQ(checked.status, 0) << checked.out;
    EXPECT_EQ(checked.out, "");
    // The success message goes to standard error; standard output must stay empty when there are
    // no findings.
    EXPECT_NE(checked.err.find("nenhum problema encontrado"), std::string::npos) << checked.err;

    Outcome back = run({"ler", "primeiro.txt", "-o", "entrada.txt"});
    ASSERT_EQ(back.status, 0) << back.err;
    const std::string input = read_file(dir_ / "entrada.txt");
    // The text ler writes must hold no record 90 and no EAD line; the test relies on gerar
    // rebuilding these when it runs again.
    EXPECT_EQ(input.find("|90|"), std::string::npos);
    EXPECT_EQ(input.find("|EAD|"), std::string::npos);
    ASSERT_EQ(run({"gerar", "entrada.txt", "-o", "segundo.txt"}).status, 0) << read_file(dir_ / "err.txt");
    // Byte equality between the two gerar outputs shows that ler gives back an input from which
    // gerar rebuilds the identical file.
    EXPECT_EQ(read_file(dir_ / "segundo.txt"), read_file(dir_ / "primeiro.txt"));
  }
}

// One entry per kind of defect: the example it starts from, how to damage the generated lines, and
// the text its report must contain.
struct Fault {
  const char* name;
  const char* example;
  // Breaks the lines; answers the line (1-based) the finding must name.
  std::function<std::size_t(std::vector<std::string>&)> apply;
  const char* message;  // a part of the finding's text
};

// Matches the record type at the start of the line, so "50" finds the first invoice line; the
// result is 0 when no line of that type exists.
std::size_t first_of(const std::vector<std::string>& lines, const std::string& type) {
  return line_where(lines, [&](const std::string& l) { return l.starts_with(type); });
}

const Fault kFaults[] = {
    {"wrong check digit", "loja-janeiro-2013.txt",
     [](std::vector<std::string>& lines) {
       std::size_t n = first_of(lines, "50");
       char& digit = lines[n - 1][15];  // the CNPJ's last check digit
       // Wrapping 9 to 0 keeps the character a digit while making sure it differs from the
       // original, so the CNPJ is always invalid.
       digit = digit == '9' ? '0' : static_cast<char>(digit + 1);
       return n;
     },
     ":3: 50 CNPJ ou CPF: -2   CNPJ ou CPF Inválido :: "},
    {"record 90 count off by one", "loja-janeiro-2013.txt",
     [](std::vector<std::string>& lines) {
       // The totals record is the file's last line; the count of lines of type 51 follows the
       // first "51" found at or after offset 30.
       std::string& totals = lines.back();
       std::size_t at = totals.find("51", 30);
       // The eight-digit count is read, incremented and written back with its zeros kept: for
       // "00000020", 20 + 1 + 100000000 gives "100000021", and dropping the leading 1 gives
       // "00000021".
       totals.replace(at + 2, 8, std::to_string(100000000 + std::stoi(totals.substr(at + 2, 8)) + 1).substr(1));
       return lines.size();
     },
     "o registro 90 dá 21 linhas do tipo 51; o arquivo tem 20"},
    {"a line out of order", "loja-janeiro-2013.txt",
     [](std::vector<std::string>& lines) {
       // The first 51 line is taken out and put back as the fifth line, ahead of the record 50 it
       // belongs after, so the report must name that new position.
       std::size_t n = first_of(lines, "51");
       std::string moved = lines[n - 1];
       lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(n - 1));
       lines.insert(lines.begin() + 4, moved);
       return std::size_t{5};
     },
     "fora de ordem: o registro 51 vem antes do registro 50 (linha 6)"},
    {"a product without record 75", "loja-ecf-janeiro-2013.txt",
     [](std::vector<std::string>& lines) {
       // Only the product code in the 75 line is renamed, so BAN001 stays in use elsewhere with no
       // 75 describing it.
       std::size_t described = line_where(lines, [](const std::string& l) { return l.starts_with("75") && l.find("BAN001") != std::string::npos; });
       lines[described - 1].replace(lines[described - 1].find("BAN001"), 6, "BAN002");
       // The report is expected at the first line outside the 75 records that still uses BAN001;
       // the message then counts the other such lines.
       return line_where(lines, [](const std::string& l) { return !l.starts_with("75") && l.find("BAN001") != std::string::npos; });
     },
     "Código do Produto ou Serviço: o produto \"BAN001\" não tem registro 75 (e aparece em mais 2 linhas)"},
    {"an EAD that does not match", "ecf.txt",
     [](std::vector<std::string>& lines) {
       // Only the last character of the second line is flipped, between 0 and 1, so that line
       // always changes by exactly one character and the signature check on the last line fails.
       lines[1][lines[1].size() - 1] = lines[1].back() == '0' ? '1' : '0';
       return lines.size();
     },
     "EAD Assinatura Digital: "},
    {"a short line", "loja-janeiro-2013.txt",
     [](std::vector<std::string>& lines) {
       std::size_t n = first_of(lines, "53");
       // Dropping one character takes the line from the fixed 126 to 125, the lengths the message
       // states.
       lines[n - 1].pop_back();
       return n;
     },
     "53: a linha tem 125 caracteres; a do registro 53 tem 126"},
    {"letters in a number", "loja-janeiro-2013.txt",
     [](std::vector<std::string>& lines) {
       std::size_t n = first_of(lines, "11");
       // The last character of the first record 11 line becomes a letter inside a numeric field.
       lines[n - 1].back() = 'X';
       return n;
     },
     "11 Telefone: \"00123662184X\" fora da forma do campo"},
    {"lines after record 90", "loja-janeiro-2013.txt",
     [](std::vector<std::string>& lines) {
       // A copy of a 53 line after the final record 90 becomes the new last line, which is where
       // the report must point.
       lines.push_back(lines[first_of(lines, "53") - 1]);
       return lines.size();
     },
     "(registro 90) fecha o arquivo"},
};

TEST_F(Reading, EachFaultIsFoundAtItsLine) {
  for (const Fault& fault : kFaults) {
    SCOPED_TRACE(fault.name);
    std::vector<std::string> lines = generated(fault.example);
    ASSERT_FALSE(lines.empty());
    // Each fault hands back the line its report must name; 0 would mean the line it needed was not
    // found.
    const std::size_t line = fault.apply(lines);
    ASSERT_GT(line, 0u);
    // The damaged lines are joined back with CRLF, so apart from the fault the file keeps the
    // bytes gerar wrote.
    write_file(dir_ / "falho.txt", join_crlf(lines));
    Outcome r = run({"validar", "falho.txt"});
    // Status 1 stands for a file read with findings, as against 2 for usage or reading errors in
    // the other tests.
    EXPECT_EQ(r.status, 1);
    const std::string where = "falho.txt:" + std::to_string(line) + ":";
    bool found = false;
    std::istringstream out(r.out);
    for (std::string report; std::getline(out, report);)
      found = found || (report.starts_with(where) && report.find(fault.message) != std::string::npos);
    EXPECT_TRUE(found) << "expected " << where << " ... " << fault.message << "\ngot:\n" << r.out;
  }
}

// Files that are not what they should be: a finding or an error, never a crash.
TEST_F(Reading, BadFilesGetAClearFinding) {
  // Every SINTEGRA line here is 126 characters plus CRLF, 128 bytes, which the byte offsets below
  // rely on.
  const std::string sintegra = join_crlf(generated("loja-janeiro-2013.txt"));
  struct Bad {
    const char* name;
    std::string bytes;
    const char* expected;  // the start of the first report
  };
  // The expected column is a byte offset within the line plus one: the \x81 replaces byte 300,
  // which is 44 bytes into the third line (after 2 × 128), hence column 45; cutting 60 bytes from
  // the 46-line file leaves a last line of 68 bytes, hence column 69.
  const Bad bad[] = {
      {"empty", "", "arquivo:1:1: o arquivo está vazio"},
      {"binary", std::string("\x7f" "ELF\x02\x01\x01\0\0\0\0", 12) + std::string(5000, '\0'),
       "arquivo:1:1: o arquivo não é um arquivo do SINTEGRA nem um arquivo eletrônico de ECF: tem bytes nulos"},
      {"another format", "<html>\n<body></body>\n</html>\n",
       "arquivo:1:1: o arquivo não é um arquivo do SINTEGRA nem um arquivo eletrônico de ECF: a primeira linha"},
      {"a very long line", sintegra.substr(0, 256) + std::string(1 << 20, '5') + "\r\n" + sintegra.substr(256),
       "arquivo:3:1: linha de 1048576 bytes"},
      {"a byte that is not Windows-1252", sintegra.substr(0, 300) + "\x81" + sintegra.substr(301),
       "arquivo:3:45: o byte \\x81 não é um caractere de Windows-1252"},
      {"a truncated last line", sintegra.substr(0, sintegra.size() - 60),
       "arquivo:46:69: a última linha termina sem fim de linha"},
      {"a UTF-8 file", utf8_of(sintegra.substr(0, 128)),
       "arquivo:1:127: 10: a linha tem 128 caracteres; a do registro 10 tem 126 (o arquivo parece estar em UTF-8"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    write_file(dir_ / "arquivo", b.bytes);
    Outcome r = run({"validar", "arquivo"});
    // Every bad input must end in status 1 with a report, never a crash or a usage error.
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(r.out.starts_with(b.expected)) << r.out.substr(0, 300);
    // Even for unreadable content, the summary on standard error must still be printed.
    EXPECT_NE(r.err.find("encontrado"), std::string::npos) << r.err;
  }
}

// The JSON array read back gives the same findings as the lines.
TEST_F(Reading, JsonFindingsParseBackToTheLines) {
  if (std::system("python3 -c 'import json' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  std::vector<std::string> lines = generated("loja-janeiro-2013.txt");
  // Three findings are planted: a wrong check digit in the third line, a letter in the phone field
  // of the second line, and odd characters in the fourth.
  lines[2][15] = lines[2][15] == '9' ? '0' : static_cast<char>(lines[2][15] + 1);
  lines[1].back() = 'X';
  // Three bytes replace one, so the resize that follows trims the line back to 126, keeping the
  // length rule from adding another finding.
  lines[3].replace(60, 1, "\"\\\x01");  // a quote, a backslash and a control character
  lines[3].resize(126);
  // The file name itself holds quotes, so the arquivo member must be escaped in the JSON and still
  // match the plain text report.
  write_file(dir_ / "a \"b\".txt", join_crlf(lines));
  Outcome text = run({"validar", "a \"b\".txt"});
  Outcome json = run({"validar", "--json", "a \"b\".txt"});
  EXPECT_EQ(json.status, 1);
  // --json only changes standard output; the summary on standard error must be the same.
  EXPECT_EQ(json.err, text.err);
  write_file(dir_ / "found.json", json.out);
  Outcome parsed;
  // The script rebuilds each text report line from the JSON members, the record and field prefix
  // included only when present and " aviso" added to the rule for warnings.
  const std::string script =
      "import json,sys\n"
      "for f in json.load(open(sys.argv[1], encoding='utf-8')):\n"
      "    head = f['registro'] + (' ' + f['campo'] if f['campo'] else '') + ': ' if f['registro'] else ''\n"
      "    rule = f['regra'] + (' aviso' if f['severidade'] == 'aviso' else '')\n"
      "    sys.stdout.write('%s:%d:%d: %s%s [%s]\\n' % (f['arquivo'], f['linha'], f['coluna'], head, f['mensagem'], rule))\n";
  write_file(dir_ / "read.py", script);
  // The directory is quoted for the shell because temp_directory_path may contain spaces or other
  // special characters.
  std::string command = "cd " + shell_quote(dir_.string()) + " && python3 read.py found.json > parsed.txt";
  ASSERT_EQ(std::system(command.c_str()), 0) << json.out;
  EXPECT_EQ(read_file(dir_ / "parsed.txt"), text.out);
  // At least three report lines must exist, one for each planted fault, so the comparison cannot
  // pass on a nearly empty output.
  EXPECT_GE(std::count(text.out.begin(), text.out.end(), '\n'), 3);

  write_file(dir_ / "clean.txt", join_crlf(generated("ecf.txt")));
  Outcome clean = run({"validar", "--json", "clean.txt"});
  EXPECT_EQ(clean.status, 0);
  // A file with no findings still gives a valid JSON document, an empty array.
  EXPECT_EQ(clean.out, "[]\n");
}

// gerar judges the file it built by the same whole-file rules: an erro keeps it from
// being written, naming the line of the built file; an aviso is only printed.
TEST_F(Reading, GerarRefusesAFileValidarWouldReject) {
  // A minimal input in the pipe-separated form gerar reads: the header records, one record 50, one
  // item and its product.
  const std::string head =
      "|10|11.222.333/0001-81|110.042.490.114|LOJA EXEMPLO LTDA|SAO PAULO|SP|1133334444|01012013|31012013|3|3|1|\n"
      "|11|RUA DAS FLORES|12||CENTRO|01001000|MARIA DA SILVA|1133334444|\n"
      "|50|07351962000134|647381200112|07012013|SP|01|1|8812|1102|T|732,00|732,00|51,24|0,00|0,00|7,00|N|\n";
  const std::string item = "|54|07351962000134|01|1|8813|1102|000|1|CAF500|120,000|732,00|0,00|732,00|0,00|0,00|7,00|\n";
  const std::string product = "|75|01012013|31012013|CAF500|09012100|CAFE|UN|0,00|7,00|0,00|0,00|\n";
  write_file(dir_ / "entrada.txt", head + item + product);
  write_file(dir_ / "saida.txt", "anterior");
  Outcome refused = run({"gerar", "entrada.txt", "-o", "saida.txt"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("linha 4 do arquivo gerado: 54"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("[R54-50]"), std::string::npos) << refused.err;
  // The earlier contents of the output file must survive a refusal.
  EXPECT_EQ(read_file(dir_ / "saida.txt"), "anterior");

  std::string matching = item;
  // The item now agrees with its invoice, so the only finding left is the aviso below.
  matching.replace(matching.find("8813"), 4, "8812");
  std::string cancelled = head;  // an aviso: a cancelled invoice with values
  // rfind is used because the last "|N|" in the header is the record 50 cancellation flag.
  cancelled.replace(cancelled.rfind("|N|"), 3, "|S|");
  write_file(dir_ / "entrada.txt", cancelled + matching + product);
  Outcome written = run({"gerar", "entrada.txt", "-o", "saida.txt"});
  EXPECT_EQ(written.status, 0) << written.err;
  EXPECT_NE(written.err.find("[R50-CANCELADA]"), std::string::npos) << written.err;
  Outcome checked = run({"validar", "saida.txt"});
  EXPECT_EQ(checked.status, 0) << checked.out;
  EXPECT_NE(checked.out.find("[R50-CANCELADA aviso]"), std::string::npos) << checked.out;
  // The same aviso becomes a failing status when warnings are made errors.
  EXPECT_EQ(run({"validar", "--avisos-sao-erros", "saida.txt"}).status, 1);
}

TEST_F(Reading, Utf8FilesAndUsage) {
  // The same file in UTF-8 validates clean with --utf8.
  const std::string ansi = join_crlf(generated("loja-janeiro-2013.txt"));
  const std::string utf8 = utf8_of(ansi);
  // The examples must hold non-ASCII letters, otherwise the conversion would change nothing and
  // the check would prove nothing.
  ASSERT_NE(utf8, ansi);
  write_file(dir_ / "utf8.txt", utf8);
  EXPECT_EQ(run({"validar", "--utf8", "utf8.txt"}).status, 0);

  // Status 2 covers usage and reading errors: no file, a missing file, an empty folder,
  // conflicting encodings, ler without -o, or -o naming its own input.
  EXPECT_EQ(run({"validar"}).status, 2);
  EXPECT_EQ(run({"validar", "nao-existe.txt"}).status, 2);
  fs::create_directory(dir_ / "vazia");
  EXPECT_EQ(run({"validar", "vazia"}).status, 2);  // a folder with nothing to check
  EXPECT_EQ(run({"validar", "--utf8", "--cp1252", "utf8.txt"}).status, 2);
  EXPECT_EQ(run({"ler", "utf8.txt"}).status, 2);  // no -o
  Outcome same = run({"ler", "utf8.txt", "-o", "utf8.txt"});
  EXPECT_EQ(same.status, 2);
  EXPECT_EQ(read_file(dir_ / "utf8.txt"), utf8) << "the file read is never written over";

  // An input that cannot be read leaves an earlier output as it was, and no temporary
  // file beside it.
  write_file(dir_ / "saida.txt", "anterior");
  // Reading "." fails because it is a directory, so ler stops before writing anything.
  EXPECT_EQ(run({"ler", ".", "-o", "saida.txt"}).status, 2);
  EXPECT_EQ(read_file(dir_ / "saida.txt"), "anterior");
  // Any leftover name containing ".tmp-" would mean a temporary output file was left behind.
  for (const auto& e : std::filesystem::directory_iterator(dir_))
    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

}  // namespace

namespace {

// A finding of ler means nothing written, as in gerar: no file, an earlier one as it was,
// nothing on standard output; a UTF-8 file read without --utf8 gets the hint validar gives.
TEST_F(Reading, LerWritesNothingWhenItReportsAFinding) {
  const std::string utf8 = utf8_of(join_crlf(generated("loja-janeiro-2013.txt")));
  write_file(dir_ / "utf8.txt", utf8);
  // Without --utf8 the UTF-8 bytes are read as Windows-1252, giving a finding, so nothing is
  // written.
  Outcome r = run({"ler", "utf8.txt", "-o", "entrada.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("utf8.txt: o arquivo parece estar em UTF-8: use --utf8\n"), std::string::npos) << r.err;
  // The message is matched as the UTF-8 bytes the program prints.
  EXPECT_NE(r.err.find("; entrada.txt n\xC3\xA3o foi escrito\n"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "entrada.txt"));

  write_file(dir_ / "entrada.txt", "anterior");
  EXPECT_EQ(run({"ler", "utf8.txt", "-o", "entrada.txt"}).status, 1);
  EXPECT_EQ(read_file(dir_ / "entrada.txt"), "anterior");
  // With -o - the output would go to standard output, which must stay empty when there is a
  // finding.
  r = run({"ler", "utf8.txt", "-o", "-"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("; nada foi escrito\n"), std::string::npos) << r.err;

  // Given --utf8, the same file reads back whole.
  r = run({"ler", "utf8.txt", "-o", "entrada.txt", "--utf8"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Any text other than the placeholder shows that the output file was written.
  EXPECT_NE(read_file(dir_ / "entrada.txt"), "anterior");
}

}  // namespace

// Many files at once: each file's report is the one `validar` gives it alone, printed
// whole and in the order given, whatever order the threads finish in.
namespace {

// A SINTEGRA file of the example's head and `invoices` record 50 lines, one in `every`
// with a wrong CNPJ check digit (a finding each), closed by the example's record 90.
std::string many_invoices(const std::vector<std::string>& example, std::size_t invoices, std::size_t every) {
  std::vector<std::string> fifties;
  for (const std::string& l : example)
    if (l.starts_with("50")) fifties.push_back(l);
  // The example's first two lines serve as the head, and its last line, record 90, closes the
  // file; its totals are not recomputed.
  std::vector<std::string> lines(example.begin(), example.begin() + 2);
  for (std::size_t i = 0; i < invoices; ++i) {
    std::string line = fifties[i % fifties.size()];
    // Invoices 0, every, 2 × every and so on get a wrong check digit: with 30000 and 25 that is
    // 1200 damaged lines.
    if (i % every == 0) line[15] = line[15] == '9' ? '0' : static_cast<char>(line[15] + 1);
    lines.push_back(line);
  }
  lines.push_back(example.back());
  return join_crlf(lines);
}

// The erros a summary line counts ("...; 2 erros, 0 avisos encontrados").
std::string errors_in(const std::string& summary) {
  std::smatch m;
  // The optional s lets "1 erro" and "2 erros" both match; a summary without the pattern counts as
  // "0".
  return std::regex_search(summary, m, std::regex("; ([0-9]+) erros?, ")) ? m[1].str() : "0";
}

std::string first_line_with(const std::string& text, const std::string& part) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.find(part) != std::string::npos) return line;
  return {};
}

// Shares Reading's temporary directory and runs, and adds four files made once per test: a large
// file, one with a finding, a clean one and an ECF file.
class ManyFiles : public Reading {
 protected:
  void SetUp() override {
    Reading::SetUp();
    example_ = generated("loja-janeiro-2013.txt");
    // 2 head lines, 30000 invoices and the record 90 make 30003 lines, the count the summary table
    // must show.
    write_file(dir_ / "grande.txt", many_invoices(example_, 30000, 25));
    std::vector<std::string> bad = example_;
    // The third line is the first record 50, so ruim.txt gets exactly one wrong check digit.
    bad[2][15] = bad[2][15] == '9' ? '0' : static_cast<char>(bad[2][15] + 1);
    write_file(dir_ / "ruim.txt", join_crlf(bad));
    write_file(dir_ / "limpo.txt", join_crlf(example_));
    write_file(dir_ / "ecf.txt", join_crlf(generated("ecf.txt")));
  }

  // What `validar` prints for one file alone, findings and summary.
  Outcome alone(const std::string& file, const std::vector<std::string>& options = {}) {
    std::vector<std::string> args{"validar"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(file);
    return run(args);
  }

  std::vector<std::string> example_;
};

TEST_F(ManyFiles, EachFileIsPrintedWholeInTheOrderGiven) {
  // The large file first finishes last on two threads; last, it is started last.
  const std::vector<std::vector<std::string>> orders{
      {"grande.txt", "ruim.txt", "limpo.txt", "ecf.txt"}, {"ruim.txt", "ecf.txt", "limpo.txt", "grande.txt"}};
  for (const auto& files : orders) {
    std::string expected_out;
    std::vector<std::string> summaries;
    // The expected output is built from each file run alone, in the order given.
    for (const std::string& f : files) {
      Outcome one = alone(f);
      expected_out += one.out;
      summaries.push_back(one.err);
    }
    // The same output is expected with one, two and eight threads.
    for (const char* jobs : {"-j2", "-j1", "-j8"}) {
      SCOPED_TRACE(files.front() + " first, " + jobs);
      std::vector<std::string> args{"validar", jobs};
      args.insert(args.end(), files.begin(), files.end());
      Outcome r = run(args);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, expected_out);
      // Each file's summary, in order, then the table with one row per file.
      std::size_t at = 0;
      for (const std::string& summary : summaries) {
        // Each summary is searched for after the end of the one before it, so the summaries must
        // appear in file order; what follows the last one is the table.
        std::size_t found = r.err.find(summary, at);
        ASSERT_NE(found, std::string::npos) << summary << "\nin:\n" << r.err;
        at = found + summary.size();
      }
      const std::string table = r.err.substr(at);
      EXPECT_TRUE(table.starts_with("arquivo ")) << table;
      for (const std::string& f : files) EXPECT_NE(first_line_with(table, f + " "), "") << table;
      for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string row = first_line_with(table, files[i] + " ");
        const std::string errors = errors_in(summaries[i]);
        // A row must end with the file's erro count, 0 avisos and the verdict, "recusado" whenever
        // that count is not 0.
        EXPECT_TRUE(std::regex_search(row, std::regex(" " + errors + " +0  " + (errors == "0" ? "aceito" : "recusado") + "$")))
            << row << " / " << summaries[i];
      }
      EXPECT_NE(first_line_with(table, "grande.txt ").find(" 30003 "), std::string::npos) << table;
      EXPECT_TRUE(first_line_with(table, "ecf.txt ").ends_with("  aceito")) << table;
      // 30003 + 46 + 46 + 24 gives the 30119 total lines.
      EXPECT_TRUE(table.ends_with("4 arquivos, 30119 linhas: 2 aceitos, 2 recusados, 0 não lidos\n")) << table;
    }
  }
}

TEST_F(ManyFiles, AFileThatCannotBeReadIsNamedAndTheOthersGoOn) {
  Outcome r = run({"validar", "ruim.txt", "falta.txt", "limpo.txt"});
  // One file that cannot be read makes the whole run end with 2, while the other files are still
  // checked.
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, alone("ruim.txt").out);
  const std::size_t bad = r.err.find("ruim.txt: 46 linhas lidas");
  const std::size_t missing = r.err.find("falta.txt: não foi possível ler: ");
  const std::size_t clean = r.err.find("limpo.txt: 46 linhas lidas");
  // find gives npos, the largest size_t, when text is missing, so these comparisons together with
  // the check on clean fail if any message is absent.
  EXPECT_LT(bad, missing) << r.err;
  EXPECT_LT(missing, clean) << r.err;
  EXPECT_NE(clean, std::string::npos) << r.err;
  EXPECT_TRUE(first_line_with(r.err, "falta.txt  ").ends_with("-      -       -  não lido")) << r.err;
  EXPECT_TRUE(first_line_with(r.err, "limpo.txt  ").ends_with("  aceito")) << r.err;
}

TEST_F(ManyFiles, AFolderIsItsFilesInNameOrder) {
  const fs::path month = dir_ / "mes";
  fs::create_directories(month / "sub");
  write_file(month / "c.txt", join_crlf(generated("ecf.txt")));
  // Copies get fresh names, so the report for a.txt is ruim.txt's with only the name changed.
  fs::copy_file(dir_ / "ruim.txt", month / "a.txt");
  fs::copy_file(dir_ / "limpo.txt", month / "B.txt");
  // A hidden file and a subfolder are both placed in the folder, and neither may show up in the
  // report.
  write_file(month / ".oculto", "not a fiscal file\n");
  write_file(month / "sub" / "d.txt", "not a fiscal file\n");
  Outcome r = run({"validar", "mes"});
  EXPECT_EQ(r.status, 1);
  const std::string bad = alone("ruim.txt").out;
  // The dot is escaped in the pattern so only the literal name is replaced.
  EXPECT_EQ(r.out, std::regex_replace(bad, std::regex("ruim\\.txt"), "mes/a.txt"));
  const std::size_t b = r.err.find("mes/B.txt: 46 linhas lidas");
  const std::size_t a = r.err.find("mes/a.txt: 46 linhas lidas");
  const std::size_t c = r.err.find("mes/c.txt: 24 linhas lidas");
  // Name order compares bytes, so the capital B sorts before a.
  EXPECT_LT(b, a) << r.err;  // byte order: capitals first
  EXPECT_LT(a, c) << r.err;
  EXPECT_NE(c, std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("oculto"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("d.txt"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("3 arquivos, "), std::string::npos) << r.err;

  // A folder beside files; an empty folder is named as giving nothing.
  fs::create_directory(dir_ / "vazia");
  r = run({"validar", "limpo.txt", "vazia", "mes"});
  // The empty folder counts as a reading problem and makes the run end with 2, while the other
  // arguments are still checked.
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("vazia: a pasta não tem arquivos\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("mes/c.txt: 24 linhas lidas"), std::string::npos) << r.err;
}

TEST_F(ManyFiles, ExitCodesAndOptionsOverEveryFile) {
  // An invoice cancelled with values: an aviso only.
  const std::string input =
      "|10|11.222.333/0001-81|110.042.490.114|LOJA EXEMPLO LTDA|SAO PAULO|SP|1133334444|01012013|31012013|3|3|1|\n"
      "|11|RUA DAS FLORES|12||CENTRO|01001000|MARIA DA SILVA|1133334444|\n"
      "|50|07351962000134|647381200112|07012013|SP|01|1|8812|1102|T|732,00|732,00|51,24|0,00|0,00|7,00|S|\n";
  write_file(dir_ / "entrada.txt", input);
  // gerar writes the file with only the aviso, which the cases below rely on.
  ASSERT_EQ(run({"gerar", "entrada.txt", "-o", "aviso.txt"}).status, 0);
  write_file(dir_ / "limpo-utf8.txt", utf8_of(read_file(dir_ / "limpo.txt")));

  struct Case {
    std::vector<std::string> args;
    int status;
  };
  // The status depends only on the worst file: 0 when all pass or have only avisos, 1 with a
  // finding, 2 for a missing file or a bad -j value, including -j given twice.
  const Case cases[] = {
      {{"limpo.txt", "ecf.txt"}, 0},
      {{"limpo.txt", "ruim.txt"}, 1},
      {{"aviso.txt", "limpo.txt"}, 0},
      {{"--avisos-sao-erros", "aviso.txt", "limpo.txt"}, 1},
      {{"ruim.txt", "falta.txt"}, 2},
      {{"falta.txt", "limpo.txt"}, 2},
      {{"limpo-utf8.txt", "limpo-utf8.txt"}, 1},
      {{"--utf8", "limpo-utf8.txt", "limpo-utf8.txt"}, 0},
      {{"-j", "0", "limpo.txt", "ecf.txt"}, 2},
      {{"-j", "x", "limpo.txt"}, 2},
      {{"-j1", "-j", "2", "limpo.txt"}, 2},
      {{"-j", "3", "limpo.txt"}, 0},  // one file: as ever
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"validar"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::string shown;
    // The arguments are joined for the trace, so a failing case shows which command it was.
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    Outcome r = run(args);
    EXPECT_EQ(r.status, c.status) << r.err;
  }

  // --estrito and --avisos-sao-erros reach every file as they reach one.
  Outcome strict = run({"validar", "--estrito", "--avisos-sao-erros", "aviso.txt", "ruim.txt"});
  // Running several files with the options must print exactly the reports each file gives alone
  // with --estrito.
  EXPECT_EQ(strict.out, alone("aviso.txt", {"--estrito"}).out + alone("ruim.txt", {"--estrito"}).out);
  EXPECT_TRUE(first_line_with(strict.err, "aviso.txt  ").ends_with("  recusado")) << strict.err;
  EXPECT_TRUE(first_line_with(run({"validar", "aviso.txt", "ecf.txt"}).err, "aviso.txt  ").ends_with("  aceito"));
}

TEST_F(ManyFiles, JsonIsOneDocumentWithAnArrayPerFile) {
  if (std::system("python3 -c 'import json' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  Outcome r = run({"validar", "--json", "ruim.txt", "falta.txt", "grande.txt", "ecf.txt"});
  EXPECT_EQ(r.status, 2);
  write_file(dir_ / "many.json", r.out);
  write_file(dir_ / "ruim.json", alone("ruim.txt", {"--json"}).out);
  write_file(dir_ / "grande.json", alone("grande.txt", {"--json"}).out);
  // The two erro counts are passed to the script as arguments, in the order ruim, then grande.
  const std::string errors = errors_in(alone("ruim.txt").err) + " " + errors_in(alone("grande.txt").err);
  // Every member of every file's object, and each file's findings as --json gives them alone.
  const std::string script =
      "import json,sys\n"
      "d = json.load(open('many.json', encoding='utf-8'))\n"
      "keys = ['arquivo', 'achados', 'linhas', 'erros', 'avisos', 'resultado', 'problema']\n"
      "assert [list(f) for f in d] == [keys] * 4, [list(f) for f in d]\n"
      "assert [f['arquivo'] for f in d] == ['ruim.txt', 'falta.txt', 'grande.txt', 'ecf.txt']\n"
      "assert [f['resultado'] for f in d] == ['recusado', 'não lido', 'recusado', 'aceito']\n"
      "bad, large = map(int, sys.argv[1:])\n"
      "assert [f['erros'] for f in d] == [bad, 0, large, 0] and [f['linhas'] for f in d] == [46, 0, 30003, 24]\n"
      "assert d[0]['achados'] == json.load(open('ruim.json', encoding='utf-8'))\n"
      "assert d[2]['achados'] == json.load(open('grande.json', encoding='utf-8'))\n"
      "assert d[1]['achados'] == [] and d[3]['achados'] == []\n"
      "assert d[1]['problema'].startswith('não foi possível ler: ') and d[0]['problema'] is None\n";
  write_file(dir_ / "shape.py", script);
  const std::string command = "cd " + shell_quote(dir_.string()) + " && python3 shape.py " + errors + " 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << r.out.substr(0, 2000);
}

// Ctrl-C in the middle of many files: the reports printed are whole, the rest not begun.
TEST_F(ManyFiles, AnInterruptionLeavesOnlyWholeReports) {
  const std::string block = alone("grande.txt").out;
  // Each report must exceed 64 KiB, so the comparison below depends on reports far larger than one
  // write.
  ASSERT_GT(block.size(), std::size_t{64} << 10);  // kept in a temporary file while it waits
  constexpr int kFiles = 30;
  std::vector<std::string> args{ESCRITURADOR_PROGRAM, "validar", "-j", "2"};
  for (int i = 0; i < kFiles; ++i) args.push_back("grande.txt");
  const fs::path out = dir_ / "interrompido-out.txt";
  const fs::path err = dir_ / "interrompido-err.txt";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Any failure in the child ends it with _exit, so the test's own code and buffers never run in
    // the forked copy.
    if (chdir(dir_.c_str()) != 0) _exit(127);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Standard output and error are sent to files, so the test can watch the output grow while the
    // program runs.
    if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(127);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // Once the first report is out, Ctrl-C.
  for (int waited = 0; waited < 6000; ++waited) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(out, ec);
    if (!ec && size >= block.size()) break;
    usleep(10000);
  }
  kill(pid, SIGINT);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // The process must die from the signal itself; a normal exit would mean it finished all 30 files
  // before the interruption.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before it was interrupted: " << status;
  EXPECT_EQ(WTERMSIG(status), SIGINT);
  const std::string printed = read_file(out);
  // Integer division counts the complete reports; the equality below then rejects any partial
  // report after them.
  const std::size_t whole = printed.size() / block.size();
  EXPECT_GE(whole, 1u);
  EXPECT_LT(whole, std::size_t{kFiles});
  std::string expected;
  for (std::size_t i = 0; i < whole; ++i) expected += block;
  EXPECT_TRUE(printed == expected) << "not whole reports: " << printed.size() << " bytes, a report has " << block.size();
  const std::string messages = read_file(err);
  // The final message must report the same count of complete reports as found in the output.
  EXPECT_TRUE(messages.ends_with("escriturador: interrompido; saíram os relatórios de " + std::to_string(whole) +
                                 " dos 30 arquivos, cada um inteiro\n"))
      << messages.substr(messages.size() > 500 ? messages.size() - 500 : 0);
}

}  // namespace
