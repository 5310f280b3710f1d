// The escriturador program, run as a user runs it: on the examples and on faulty inputs.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "program_files.hpp"

// The process environment; start() copies it after any extra entries into each child it spawns.
extern char** environ;

namespace {

namespace fs = std::filesystem;

using namespace program_test;

// The lines of a file whose every line ends in CR LF; a stray CR or LF fails the test.
std::vector<std::string> crlf_lines(const std::string& bytes) {
  // Cuts the bytes at each CR LF. A line holding a lone CR or LF adds a failure but is still kept.
  // A tail without CR LF adds a failure and is dropped. Example: "A\r\nB" gives {"A"} and one
  // failure.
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
  // Cuts the input at LF and counts the lines whose first byte is a bar. Empty lines, comment
  // lines and lines starting with a blank are not counted. A CR before the LF stays in the line
  // and changes nothing. Example: "|10|\n# x\n\n|11|" gives 2.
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
  // Each two-byte sequence led by 0xC2 or 0xC3 becomes one byte: the lead's low two bits give the
  // top two bits, and the continuation's low six bits the rest. Example: 0xC3 0x83 gives (3 << 6)
  // | 0x03 = 0xC3. Every other byte is copied as it is.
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

// root_ comes from mkdtemp and holds the captured stdout and stderr files and any side folders.
// dir_ = root_/work is where the program runs, so files_in_dir() sees only what the program and
// the test put there.
class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    // start() passes this process's environment on, so a library path set by whoever runs the
    // tests would otherwise reach every run.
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
    // argv[0] is the program's path, which posix_spawn also uses as the file to start.
    std::vector<std::string> argv{ESCRITURADOR_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    return wait(start(argv, env));
  }

  // Starts `argv` in `dir_`, its output and errors going to files read by wait().
  pid_t start(std::vector<std::string> argv_text, const std::vector<std::string>& env = {}) {
    // These pointer arrays point into argv_text and env_text, which stay alive until posix_spawn
    // returns.
    std::vector<char*> argv;
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The extra entries go in front of the inherited environment.
    std::vector<std::string> env_text(env);
    for (char** e = environ; *e != nullptr; ++e) env_text.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);

    // stdout and stderr go to fixed files under root_ and are truncated on each start. wait() must
    // therefore read them before the next start(), so only one child's output can be collected at
    // a time.
    const fs::path out = root_ / "stdout", err = root_ / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input is /dev/null, so the program never waits on the terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The program resolves relative paths from its working directory, like a user's shell.
    const fs::path here = fs::current_path();
    // The child takes the working directory it has at spawn time. The test's own directory is
    // switched to dir_ for the call and restored at once, before any early return.
    fs::current_path(dir_);
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    fs::current_path(here);
    posix_spawn_file_actions_destroy(&actions);
    // On failure -1 is returned, and wait() turns it into a default Outcome.
    if (spawned != 0) {
      ADD_FAILURE() << "cannot start " << argv[0];
      return -1;
    }
    return pid;
  }

  // Blocks until the child ends. A normal exit gives its exit code; a death by a signal gives 128
  // plus the signal number, as a shell reports it. Example: SIGTERM (15) gives 143. A pid below
  // zero returns a default Outcome without reading the files.
  Outcome wait(pid_t pid) {
    Outcome r;
    if (pid < 0) return r;
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Read only after waitpid, so the files hold everything the child wrote.
    r.out = read_file(root_ / "stdout");
    r.err = read_file(root_ / "stderr");
    return r;
  }

  // The names are sorted so tests can compare them with a sorted literal list; a leftover
  // temporary or partial output shows up as an extra name.
  std::vector<std::string> files_in_dir() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path root_;
  fs::path dir_;
};

// The examples folder comes from the build; some tests also reach ../tests/data and ../data beside
// it.
const std::string kExamples = ESCRITURADOR_EXAMPLES;

// A SINTEGRA file as `gerar` writes it from `input`: records 10 and 11 first, every line
// of the main layout 126 characters, and record 90 last with one entry per counted type
// (60M..60R under 60, 61R under 61, every 88 line under 88) and the file's line count.
void expect_sintegra_file(const std::vector<std::string>& lines, const std::string& input,
                          const std::string& name) {
  // Adds the file name to every failure reported below.
  SCOPED_TRACE(name);
  // At least a 10, an 11 and a 90 line.
  ASSERT_GE(lines.size(), 3u);
  std::map<std::string, std::size_t> counted;
  std::vector<std::string> totals;
  for (const std::string& line : lines) {
    std::string type = line.substr(0, 2);
    // Only 88 lines are exempt from the 126-character width.
    if (type != "88") {
      EXPECT_EQ(line.size(), 126u) << line;
    }
    // Record 90 lines are set apart, and every other type is counted, 10 and 11 included.
    if (type == "90") totals.push_back(line);
    else counted[type]++;
  }
  EXPECT_EQ(lines.front().substr(0, 2), "10");
  EXPECT_EQ(lines[1].substr(0, 2), "11");
  ASSERT_FALSE(totals.empty());
  EXPECT_EQ(lines.back(), totals.back()) << "record 90 closes the file";
  // Each record line of the input becomes exactly one output line, and record 90 adds its own
  // lines on top.
  EXPECT_EQ(lines.size(), record_lines(input) + totals.size());

  // Each record 90 line: 30 characters of taxpayer, entries of type and count, and the
  // number of record 90 lines in its last column.
  std::map<std::string, std::size_t> reported;
  for (const std::string& line : totals) {
    // Characters 2 to 29 of each 90 line repeat those of record 10.
    EXPECT_EQ(line.substr(2, 28), lines.front().substr(2, 28));
    // The last character is the number of 90 lines written as one digit.
    EXPECT_EQ(line.back(), static_cast<char>('0' + totals.size()));
    // Entries are 10 characters each, two of type and eight of count, starting at column 30. They
    // are read until a blank or until an entry would reach column 125, which holds the 90-line
    // count. That leaves room for nine entries, at 30 through 110. Example: "50" then "00000021"
    // at 30..39 reports 21 lines of type 50.
    for (std::size_t at = 30; at + 10 <= 125 && line[at] != ' '; at += 10)
      reported[line.substr(at, 2)] = std::stoul(line.substr(at + 2, 8));
  }
  // 10 and 11 are counted but have no entry of their own.
  for (const auto& [type, count] : counted) {
    if (type == "10" || type == "11") continue;
    EXPECT_EQ(reported[type], count) << "record " << type;
  }
  // Type 99 carries the total of all lines, the 90 lines included.
  EXPECT_EQ(reported["99"], lines.size());
  // operator[] above inserts a missing type with a count of 0, so a missing entry fails as a wrong
  // count and only an extra entry shows in this size. Example: counted types 10, 11, 50, 51 and 53
  // call for 3 + 1 = 4 entries.
  EXPECT_EQ(reported.size(), counted.size() - 2 + 1) << "one entry per counted type and the total";
}

// Record 90 lines hold nine entries each, in the order of the record types, the total
// last: nine counted types take two lines, all eighteen three.
TEST_F(Program, RecordNinetySpreadsItsEntriesOverLinesInTypeOrder) {
  // A data file holding every record type: eighteen counted types, so three 90 lines.
  const std::string input = read_file(kExamples + "/../tests/data/todos-os-registros-janeiro-2013.txt");
  ASSERT_FALSE(input.empty());
  // Nine types fill one line: the records up to 70 without 56, and their products' 75.
  std::string first_nine = input.substr(0, input.find("\n|70|") + 1);
  // Erases the first line holding |56|, from its bar through its ending LF; the three finds give
  // that line's start and end.
  first_nine.erase(first_nine.find("|56|"), first_nine.find('\n', first_nine.find("|56|")) + 1 - first_nine.find("|56|"));
  // Appends two 75 lines found by their period and product code, each copied with its LF: the
  // substring starts after the LF before the line and runs end - at bytes.
  for (const char* product : {"CAF500", "AZE500"}) {
    std::size_t at = input.find(std::string("\n|75|01012013|31012013|") + product);
    first_nine += input.substr(at + 1, input.find('\n', at + 1) - at);
  }
  struct Case {
    std::string input;
    std::vector<std::string> entries;  // the types of each record 90 line
  };
  const std::vector<Case> cases = {
      {input, {"505153545556576061", "707174757677858688", "99"}},
      {first_nine, {"505153545557606175", "99"}},
  };
  for (const Case& c : cases) {
    write_file(dir_ / "entrada.txt", c.input);
    Outcome r = run({"gerar", "entrada.txt", "-o", "saida.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = crlf_lines(read_file(dir_ / "saida.txt"));
    expect_sintegra_file(lines, c.input, "entrada.txt");
    // The last entries.size() lines of the output are the 90 lines, and each must end in their
    // count.
    ASSERT_GE(lines.size(), c.entries.size());
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
      const std::string& line = lines[lines.size() - c.entries.size() + i];
      std::string types;
      for (std::size_t at = 30; at + 10 <= 125 && line[at] != ' '; at += 10) types += line.substr(at, 2);
      EXPECT_EQ(types, c.entries[i]) << line;
      EXPECT_EQ(line.back(), static_cast<char>('0' + c.entries.size())) << line;
    }
  }
}

TEST_F(Program, EverySintegraExampleGeneratesAFileWhoseTotalsMatch) {
  std::size_t examples = 0;
  for (const auto& entry : fs::directory_iterator(kExamples)) {
    if (entry.path().extension() != ".txt") continue;
    const std::string input = read_file(entry.path());
    // A .txt example counts as SINTEGRA input when it begins with |10| or has a line that does;
    // the others, such as the ECF example, are skipped.
    if (input.find("\n|10|") == std::string::npos && input.rfind("|10|", 0) != 0) continue;
    ++examples;
    const std::string name = entry.path().filename().string();
    // The output takes the example's name inside dir_, so the examples folder is never written.
    Outcome r = run({"gerar", entry.path().string(), "-o", name});
    ASSERT_EQ(r.status, 0) << name << "\n" << r.err;
    expect_sintegra_file(crlf_lines(read_file(dir_ / name)), input, name);
  }
  // Fails if no example was found at all, so the loop cannot pass without checking anything.
  EXPECT_GE(examples, 1u);
}

TEST_F(Program, ExampleSintegraFileIsWrittenInWindows1252) {
  Outcome r = run({"gerar", kExamples + "/loja-janeiro-2013.txt", "-o", "loja.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The summary gives the total and the count per type: 46 = 1 + 1 + 21 + 20 + 2 + 1.
  EXPECT_EQ(r.err, "loja.txt: 46 linhas (10: 1, 11: 1, 50: 21, 51: 20, 53: 2, 90: 1) escritas\n");
  std::vector<std::string> lines = crlf_lines(read_file(dir_ / "loja.txt"));
  ASSERT_FALSE(lines.empty());
  // The taxpayer's name and town, in Windows-1252 bytes and not in UTF-8.
  EXPECT_NE(lines.front().find("CHOCOLATES S\xC3O BENTO"), std::string::npos) << lines.front();
  EXPECT_NE(lines.front().find("CAMPOS DO JORD\xC3O"), std::string::npos);
  EXPECT_EQ(lines.front().find("\xC3\x83"), std::string::npos);
}

TEST_F(Program, ExampleEcfFileHasItsLineLengthsAndEndsWithTheDigest) {
  // Each E record type has its own fixed line width, and a line of any type not listed fails the
  // test.
  const std::map<std::string, std::size_t> widths = {
      {"E00", 297}, {"E01", 166}, {"E02", 272}, {"E12", 101}, {"E13", 72},
      {"E14", 191}, {"E15", 267}, {"E16", 90},  {"E21", 106}, {"EAD", 19}};
  Outcome r = run({"gerar", kExamples + "/ecf.txt", "-o", "ecf.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  // 24 = 1 + 1 + 1 + 1 + 4 + 3 + 7 + 2 + 3 + 1, EAD included.
  EXPECT_EQ(r.err,
            "ecf.txt: 24 linhas (E00: 1, E01: 1, E02: 1, E12: 1, E13: 4, E14: 3, E15: 7, E16: 2, E21: 3, EAD: 1) "
            "escritas\n");
  std::vector<std::string> lines = crlf_lines(read_file(dir_ / "ecf.txt"));
  ASSERT_FALSE(lines.empty());
  // One output line per input record, plus the EAD line the program adds.
  EXPECT_EQ(lines.size(), record_lines(read_file(kExamples + "/ecf.txt")) + 1);
  std::map<std::string, std::size_t> seen;
  for (const std::string& line : lines) {
    // E record types take three characters.
    std::string type = line.substr(0, 3);
    ASSERT_TRUE(widths.count(type)) << line;
    EXPECT_EQ(line.size(), widths.at(type)) << line;
    seen[type]++;
  }
  EXPECT_EQ(seen.size(), widths.size()) << "the example holds every E record";
  EXPECT_EQ(lines.front().substr(0, 3), "E00");
  EXPECT_EQ(seen["EAD"], 1u);
  EXPECT_EQ(lines.back().substr(0, 3), "EAD");
  // After its three type characters, the EAD line holds only uppercase hexadecimal digits.
  EXPECT_EQ(lines.back().find_first_not_of("0123456789ABCDEF", 3), std::string::npos) << lines.back();
  // The accented buyer's name of E14 and the address of E02 (a wide-string result).
  EXPECT_NE(read_file(dir_ / "ecf.txt").find("JO\xC3O PEREIRA"), std::string::npos);
  EXPECT_NE(read_file(dir_ / "ecf.txt").find("CAMPOS DO JORD\xC3O - SP"), std::string::npos);
}

TEST_F(Program, Cp1252InputGivesTheSameFileAsUtf8) {
  for (const char* example : {"loja-janeiro-2013.txt", "ecf.txt"}) {
    // latin1() rewrites the UTF-8 example as single bytes. Read with --cp1252, it must give byte
    // for byte the file that the UTF-8 original gives.
    write_file(dir_ / "entrada.txt", latin1(read_file(kExamples + "/" + example)));
    Outcome utf8 = run({"gerar", kExamples + "/" + example, "-o", "utf8.txt"});
    Outcome cp1252 = run({"gerar", "entrada.txt", "-o", "cp1252.txt", "--cp1252"});
    ASSERT_EQ(utf8.status, 0) << utf8.err;
    ASSERT_EQ(cp1252.status, 0) << cp1252.err;
    EXPECT_EQ(read_file(dir_ / "cp1252.txt"), read_file(dir_ / "utf8.txt")) << example;
  }
}

// A record 10 in input form, with bars around each field and UTF-8 letters. Its period, 01012013
// to 31012013, holds k50's date 03012013.
const std::string k10 =
    "|10|14572338000122|254128735108|DOCERIA E CHOCOLATES S\xC3\x83O BENTO LTDA|CAMPOS DO JORD\xC3\x83O|SP|"
    "1236621845|01012013|31012013|3|3|1|";
const std::string k11 = "|11|AVENIDA FREI ORESTES GIRARDI|1475|LOJA 2|CAPIVARI|12460000|MARIA|1236621844|";
const std::string k50 =
    "|50|07351962000134|647381200112|03012013|SP|55|1|4521|1101|T|3412,50|3250,00|585,00|0|162,50|18,00|N|";

// One bad input line, the record type that its message names after the location (empty when none
// is named), and a piece of the message.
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
      {"|50|07351962000135|647381200112|03012013|SP|55|1|4521|1101|T|1,00|1,00|1,00|0|1,00|18,00|N|", "50",
       "-2   CNPJ ou CPF Inv\xC3\xA1lido :: 07351962000135"},
      {"|50|07351962000134|647381200112|03022013|SP|55|1|4521|1101|T|1,00|1,00|1,00|0|1,00|18,00|N|", "50",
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
  // Each error, then the line it concerns as typed, indented.
  std::vector<std::string> reported;
  std::vector<std::string> shown;
  // Splits stderr at LF. Lines indented by four spaces echo the refused input line as typed; all
  // other lines are messages.
  for (std::size_t at = 0, end; at < r.err.size(); at = end + 1) {
    end = r.err.find('\n', at);
    std::string text = r.err.substr(at, end - at);
    if (text.starts_with("    ")) shown.push_back(text.substr(4));
    else reported.push_back(text);
  }
  // One message per fault, plus the closing summary.
  ASSERT_EQ(reported.size(), faults.size() + 1) << r.err;
  ASSERT_EQ(shown.size(), faults.size()) << r.err;
  for (std::size_t i = 0; i < faults.size(); ++i) {
    // rfind(where, 0) == 0 holds only when the message starts with file:line: and the record.
    EXPECT_EQ(reported[i].rfind(where[i], 0), 0u) << "expected at " << where[i] << "\nreported: " << reported[i];
    EXPECT_NE(reported[i].find(faults[i].text), std::string::npos) << reported[i];
    EXPECT_EQ(shown[i], faults[i].line);
  }
  // One error per fault, eleven in all, and the output is not written.
  EXPECT_EQ(reported.back(), "entrada.txt: 11 erros; saida.txt n\xC3\xA3o foi escrito");
  // Neither the output nor a temporary file is left.
  EXPECT_EQ(files_in_dir(), std::vector<std::string>{"entrada.txt"}) << "no output, no temporary file";
}

// A text field may hold "|" and "\\": ler writes them escaped, gerar reads them back.
TEST_F(Program, BarsAndBackslashesInATextFieldRoundTrip) {
  // In the input, a bar inside a field is written \| and a backslash \\. The C++ literal doubles
  // each backslash again.
  write_file(dir_ / "entrada.txt",
             k10 + "\n|11|AVENIDA A \\| B|1475|SALA \\\\2|CAPIVARI|12460000|MARIA|1236621844|\n" + k50 + "\n");
  Outcome made = run({"gerar", "entrada.txt", "-o", "primeiro.txt"});
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string file = read_file(dir_ / "primeiro.txt");
  // The fixed-width file holds the plain characters.
  EXPECT_NE(file.find("11AVENIDA A | B"), std::string::npos) << file;
  EXPECT_NE(file.find("SALA \\2"), std::string::npos) << file;
  Outcome checked = run({"validar", "primeiro.txt"});
  EXPECT_EQ(checked.status, 0) << checked.err;

  // ler turns the fixed-width file back into bar input with the same escapes, and gerar on that
  // must give the same bytes.
  Outcome back = run({"ler", "primeiro.txt", "-o", "de-volta.txt"});
  ASSERT_EQ(back.status, 0) << back.err;
  const std::string input = read_file(dir_ / "de-volta.txt");
  EXPECT_NE(input.find("|AVENIDA A \\| B|"), std::string::npos) << input;
  EXPECT_NE(input.find("|SALA \\\\2|"), std::string::npos) << input;
  Outcome again = run({"gerar", "de-volta.txt", "-o", "segundo.txt"});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(read_file(dir_ / "segundo.txt"), file);
}

TEST_F(Program, RefusedInputLeavesAnExistingOutputAsItWas) {
  // A refused input keeps an existing output's bytes and creates no other file. A good input then
  // replaces it in place with four lines: 10, 11, 50 and 90.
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
  // An ECF input whose E14 has a lowercase p in a field the library refuses, followed by a
  // SINTEGRA 50 line. Both are reported with their input line numbers, and nothing is written.
  std::string e00 =
      "|E00|BE091210100011265448||01|ECF-IF|BEMATECH|MP-4200 TH FI II|004297|01|45819372000182|"
      "254044276127|3817492|SERRA SISTEMAS|PDV SERRA|2.3.1|LINHA 1|LINHA 2|";
  std::string e14 = "|E14|BE091210100011265448||MP-4200 TH FI II|01|000085|004294|02012013|49,00|0|p|0|V|49,00|N|0|D|||";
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
  // Only a comment, an empty line and a blank line, so there is no record at all.
  write_file(dir_ / "entrada.txt", "# nada\n\n   \n");
  Outcome r = run({"gerar", "entrada.txt", "-o", "saida.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("entrada.txt: nenhum registro na entrada"), std::string::npos) << r.err;
  EXPECT_EQ(files_in_dir(), std::vector<std::string>{"entrada.txt"});
}

TEST_F(Program, FilesAndLibraryThatCannotBeUsedFailWithAMessage) {
  // The cases are an input that does not exist, a folder as input, and an output in a folder that
  // does not exist. Two more name a library that cannot be loaded, one through --biblioteca and
  // one through ESCRITURADOR_BIBLIOTECA. Each fails with status 1 and adds no file.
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
    // pasta stays and nothing is added.
    EXPECT_EQ(files_in_dir(), (std::vector<std::string>{"entrada.txt", "pasta"})) << c.text;
  }
}

// An input of record 10, record 11 and `invoices` record 50 lines.
std::string invoices_input(int invoices) {
  // The output grows by one line per invoice, so large counts make writing last long enough to be
  // limited or caught.
  std::string input = k10 + "\n" + k11 + "\n";
  for (int i = 0; i < invoices; ++i) input += k50 + "\n";
  return input;
}

// Whether the process has a file open for writing its output: an unnamed one, or a
// temporary name beside the output.
bool writing_output(pid_t pid) {
  // Looks through /proc/<pid>/fd. A link target marked (deleted) is taken as an unnamed file, and
  // one holding .tmp- as a temporary beside the output. If the folder cannot be opened, for
  // example once the process has gone, the error code leaves the loop empty and the answer is
  // false.
  std::error_code ec;
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    std::string target = fs::read_symlink(fd.path(), ec).string();
    if (target.find("(deleted)") != std::string::npos || target.find(".tmp-") != std::string::npos)
      return true;
  }
  return false;
}

// A write that fails (here the file-size limit, as a full disk would) is reported, and
// neither the output nor a temporary file is left.
TEST_F(Program, AFailedWriteIsReportedAndLeavesNothing) {
  // 2000 invoices of 126 bytes each make a file larger than the limit set below.
  write_file(dir_ / "entrada.txt", invoices_input(2000));
  // Runs once with no earlier output and once with one, whose bytes must be kept.
  for (bool earlier : {false, true}) {
    if (earlier) write_file(dir_ / "saida.txt", "anterior");
    // The shell ignores SIGXFSZ, so an oversized write fails with an error instead of killing the
    // program. It then sets the file-size limit and execs the program, whose path comes in as $0.
    Outcome r = wait(start({"/bin/sh", "-c",
                            "trap '' XFSZ; ulimit -f 64; exec \"$0\" gerar entrada.txt -o saida.txt",
                            ESCRITURADOR_PROGRAM}));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("saida.txt"), std::string::npos) << r.err;
    auto expected = earlier ? std::vector<std::string>{"entrada.txt", "saida.txt"}
                            : std::vector<std::string>{"entrada.txt"};
    EXPECT_EQ(files_in_dir(), expected);
    if (earlier) {
      EXPECT_EQ(read_file(dir_ / "saida.txt"), "anterior");
    }
  }
}

// A usage error is one line that names the problem and where the uses are explained.
TEST_F(Program, UsageErrorsExitWithTwoAndOneLine) {
  // Each case is refused with status 2 and a single stderr line: the problem, then the pointer to
  // the help.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, "falta o comando"},
      {{"escrever", "a.txt"}, "comando desconhecido: escrever"},
      {{"gerar", "-o", "saida.txt"}, "falta o arquivo de entrada"},
      {{"gerar", "a.txt"}, "falta -o SAIDA"},
      {{"gerar", "a.txt", "-o"}, "falta o valor de -o"},
      {{"gerar", "a.txt", "b.txt", "-o", "c.txt"}, "argumento a mais: b.txt"},
      {{"gerar", "a.txt", "-o", "c.txt", "--utf16"}, "op\xC3\xA7\xC3\xA3o desconhecida: --utf16"},
      {{"gerar", "a.txt", "-o", "c.txt", "--cp1252", "--utf8"}, "--cp1252 e --utf8 juntas"},
      // An option of another command is refused, not ignored.
      {{"gerar", "a.txt", "-o", "c.txt", "--json"}, "--json n\xC3\xA3o se aplica a gerar"},
      {{"validar", "a.txt", "-o", "c.txt"}, "-o n\xC3\xA3o se aplica a validar"},
      {{"ler", "a.txt", "-o", "c.txt", "--biblioteca", "x.so"}, "--biblioteca n\xC3\xA3o se aplica a ler"},
      {{"campos", "50", "--utf8"}, "--utf8 n\xC3\xA3o se aplica a campos"},
  };
  for (const auto& [args, text] : cases) {
    Outcome r = run(args);
    EXPECT_EQ(r.status, 2) << text;
    EXPECT_EQ(r.err, "escriturador: " + text + "; veja escriturador ajuda\n");
  }
  // --ajuda prints the usage on standard output with status 0.
  Outcome help = run({"--ajuda"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("uso: escriturador gerar ENTRADA -o SAIDA", 0), 0u) << help.out;
}

// Each way a user could lose a file or get a wrong file without a word: the command, the
// exit code, the message, and every file of the folder as it was (or as it should be).
struct Misuse {
  // Each row runs gerar and checks that only the expected refusal happened.
  std::string name;
  std::string input;                                // entrada.txt
  std::vector<std::string> args;                    // after "gerar entrada.txt"
  // May be null. It runs after entrada.txt is written and before the snapshot.
  std::function<void(const fs::path&)> prepare;     // more files in the folder
  std::vector<std::string> env;
  // Expected exit status.
  int status;
  std::string message;                              // a part of stderr
};

// The three lines gerar accepts, which give four output lines.
std::string valid_input() { return k10 + "\n" + k11 + "\n" + k50 + "\n"; }

// k50 with field `n` (1-based) replaced by `value`.
std::string k50_with(std::size_t n, const std::string& value) {
  // Skips past n + 1 bars, so the record type counts as field 0 and the copy lands on field n.
  // Example: n = 3 stops after the fourth bar, at 03012013. Only field n is replaced, and the bar
  // after it stays.
  std::string line = k50;
  std::size_t at = 0;
  for (std::size_t bar = 0; bar <= n; ++bar) at = line.find('|', at) + 1;
  std::size_t end = line.find('|', at);
  return line.replace(at, end - at, value);
}

// The contents of every file of `dir` (the targets of links read through them), with
// links and directories named as such.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  // A symbolic link is recorded as the text of its target, not followed. A directory is recorded
  // only as <dir>, with its contents unseen. Any other entry is recorded by its bytes.
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    if (fs::is_symlink(e.symlink_status())) files[name] = "-> " + fs::read_symlink(e.path()).string();
    else if (e.is_directory()) files[name] = "<dir>";
    else files[name] = read_file(e.path());
  }
  return files;
}

TEST_F(Program, EveryMisuseIsRefusedBeforeAnyHarm) {
  // outra lies under root_, beside dir_, so clearing dir_ does not reach it and each row removes
  // it separately.
  const std::string other_folder = (root_ / "outra").string();
  // The rows cover an output that is the input under another path or link, outputs that cannot be
  // replaced, missing or empty tables, malformed values and misplaced records. Each expects its
  // status, a piece of message, nothing on standard output and the folder unchanged.
  const std::vector<Misuse> rows = {
      {"output is the input", valid_input(), {"-o", "entrada.txt"}, nullptr, {}, 1,
       "entrada.txt: \xC3\xA9 o pr\xC3\xB3prio arquivo de entrada"},
      {"output is the input by another path", valid_input(), {"-o", "../work/./entrada.txt"}, nullptr, {}, 1,
       "\xC3\xA9 o pr\xC3\xB3prio arquivo de entrada"},
      {"output is a hard link to the input", valid_input(), {"-o", "ligada.txt"},
       [](const fs::path& d) { fs::create_hard_link(d / "entrada.txt", d / "ligada.txt"); }, {}, 1,
       "ligada.txt: \xC3\xA9 o pr\xC3\xB3prio arquivo de entrada"},
      {"output is a symbolic link to the input", valid_input(), {"-o", "atalho.txt"},
       [](const fs::path& d) { fs::create_symlink("entrada.txt", d / "atalho.txt"); }, {}, 1,
       "atalho.txt: \xC3\xA9 o pr\xC3\xB3prio arquivo de entrada"},
      {"output is read-only", valid_input(), {"-o", "saida.txt"},
       [](const fs::path& d) {
         // An output that holds earlier bytes and that everyone may only read.
         write_file(d / "saida.txt", "anterior");
         fs::permissions(d / "saida.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       {}, 1, "saida.txt: n\xC3\xA3o pode ser substitu\xC3\xAD" "do"},
      // The input is refused too: nothing but the folder's message shows the work never began.
      {"output is a directory", k10 + "\n|99|\n", {"-o", "pasta"},
       [](const fs::path& d) { fs::create_directory(d / "pasta"); }, {}, 1,
       "pasta: \xC3\xA9 um diret\xC3\xB3rio"},
      {"no reference tables", valid_input(), {"-o", "saida.txt"},
       [&](const fs::path&) { fs::create_directories(other_folder); }, {"ESCRITURADOR_TABELAS=" + other_folder}, 1,
       "escriturador: n\xC3\xA3o foi poss\xC3\xADvel ler " + other_folder + "/cfop.res"},
      {"a reference table with its heading alone", valid_input(), {"-o", "saida.txt"},
       [&](const fs::path&) {
         // ESCRITURADOR_TABELAS points the program at this folder instead of its usual tables.
         fs::create_directories(other_folder);
         // A heading line and an empty line, so the file has no codes.
         write_file(fs::path(other_folder) / "cfop.res", "CFOP\r\n\r\n");
         // ncm.res is copied from the project's data, so cfop.res is the only table at fault.
         fs::copy_file(kExamples + "/../data/ncm.res", fs::path(other_folder) / "ncm.res");
       },
       {"ESCRITURADOR_TABELAS=" + other_folder}, 1,
       "escriturador: na pasta de tabelas \"" + other_folder + "\", cfop.res n\xC3\xA3o tem nenhum c\xC3\xB3" "digo"},
      {"an empty reference table", valid_input(), {"-o", "saida.txt"},
       [&](const fs::path&) {
         fs::create_directories(other_folder);
         fs::copy_file(kExamples + "/../data/cfop.res", fs::path(other_folder) / "cfop.res");
         // A zero-byte ncm.res beside a good cfop.res.
         write_file(fs::path(other_folder) / "ncm.res", "");
       },
       {"ESCRITURADOR_TABELAS=" + other_folder}, 1, "ncm.res n\xC3\xA3o tem nenhum c\xC3\xB3" "digo"},
      {"an amount without its decimal comma", k10 + "\n" + k11 + "\n" + k50_with(10, "8460") + "\n", {"-o", "saida.txt"},
       nullptr, {}, 1,
       "entrada.txt:3: 50: campo 10 (Valor Total): \"8460\" n\xC3\xA3o tem v\xC3\xADrgula decimal"},
      {"letters in an amount", k10 + "\n" + k11 + "\n" + k50_with(11, "abc") + "\n" + k50_with(12, "1O.46O,OO") + "\n",
       {"-o", "saida.txt"}, nullptr, {}, 1, "entrada.txt:4: 50: campo 12 (Valor do ICMS): \"1O.46O,OO\" tem \"O\""},
      {"a negative amount", k10 + "\n" + k11 + "\n" + k50_with(13, "-460,00") + "\n", {"-o", "saida.txt"}, nullptr, {},
       1, "campo 13 (Isenta ou N\xC3\xA3o Tributada): \"-460,00\" tem sinal"},
      {"an invoice number longer than its field", k10 + "\n" + k11 + "\n" + k50_with(7, "1234567") + "\n",
       {"-o", "saida.txt"}, nullptr, {}, 1, "campo 7 (N\xC3\xBAmero): \"1234567\" tem 7 algarismos; o campo tem 6"},
      {"no record 11", k10 + "\n" + k50 + "\n", {"-o", "saida.txt"}, nullptr, {}, 1,
       "entrada.txt:2: 50: falta o registro 11"},
      {"only record 10", k10 + "\n", {"-o", "saida.txt"}, nullptr, {}, 1, "entrada.txt: falta o registro 11"},
      {"11 before 10", k11 + "\n" + k10 + "\n", {"-o", "saida.txt"}, nullptr, {}, 1,
       "entrada.txt:1: 11: um arquivo do SINTEGRA come\xC3\xA7" "a com o registro 10"},
      {"only record 11", k11 + "\n", {"-o", "saida.txt"}, nullptr, {}, 1,
       "entrada.txt:1: 11: um arquivo do SINTEGRA come\xC3\xA7" "a com o registro 10"},
      {"a record before record 10", k50 + "\n" + k10 + "\n" + k11 + "\n", {"-o", "saida.txt"}, nullptr, {}, 1,
       "entrada.txt:1: 50: um arquivo do SINTEGRA come\xC3\xA7" "a com o registro 10"},
      {"53 before 50",
       k10 + "\n" + k11 + "\n|53|07351962000134|647381200112|03012013|SP|55|1|4521|1403|T|100,00|18,00|0|N||\n" +
           k50 + "\n",
       {"-o", "saida.txt"}, nullptr, {}, 1,
       "entrada.txt:3: 53: fora de ordem: o registro 53 da linha 3 vem antes dos 50"},
      {"an UTF-8 input read as Windows-1252", valid_input(), {"-o", "saida.txt", "--cp1252"}, nullptr, {}, 1,
       "entrada.txt:1: 10: o campo 3 parece UTF-8"},
      // A record 10 or 11 refused for a field is there: the lines after it say so.
      {"a refused record 10", "|10|14572338000122|254128735108|LOJA|CAMPOS|SP|1236621845|0101201X|31012013|3|3|1|\n" +
           k11 + "\n" + k50 + "\n",
       {"-o", "saida.txt"}, nullptr, {}, 1,
       "entrada.txt:2: 11: nota: o registro 10 da linha 1 foi recusado"},
      {"a refused record 11", k10 + "\n|11|AVENIDA|1,475|LOJA 2|CAPIVARI|12460000|MARIA|1236621844|\n" + k50 + "\n",
       {"-o", "saida.txt"}, nullptr, {}, 1,
       "entrada.txt:2: 11: campo 2 (N\xC3\xBAmero): \"1,475\" tem v\xC3\xADrgula"},
      {"a mistyped record", k10 + "\n" + k11 + "\n|5O|\n", {"-o", "saida.txt"}, nullptr, {}, 1,
       "entrada.txt:3: 5O: registro desconhecido (seria 50?)"},
  };
  for (const Misuse& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts from an empty dir_ and no outra folder, so files from one row cannot affect
    // the next.
    fs::remove_all(dir_);
    fs::remove_all(other_folder);
    fs::create_directory(dir_);
    write_file(dir_ / "entrada.txt", row.input);
    if (row.prepare) row.prepare(dir_);
    // Taken after prepare, so the files a row makes on purpose are part of what must stay
    // unchanged.
    const auto before = snapshot(dir_);
    std::vector<std::string> args{"gerar", "entrada.txt"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    Outcome r = run(args, row.env);
    EXPECT_EQ(r.status, row.status) << r.err;
    EXPECT_NE(r.err.find(row.message), std::string::npos) << r.err;
    // No row may write to standard output.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(snapshot(dir_), before) << "a file was changed, added or removed";
  }
}

// As an ordinary user, in a folder anyone may write (where renaming over the file would
// succeed), a file of another owner that this user may not write stays as it was. Root
// may write any file, so the test acts as nobody.
TEST_F(Program, AFileTheUserMayNotWriteIsNotReplaced) {
  // Needs root to own the file and setpriv to run the program as another user.
  if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0)
    GTEST_SKIP() << "needs root and setpriv to act as another user";
  // Mode 0777 on both folders lets the other user create and rename entries there, so only the
  // file's own mode can stop the replacement.
  fs::permissions(root_, fs::perms::all);
  fs::permissions(dir_, fs::perms::all);
  write_file(dir_ / "entrada.txt", valid_input());
  write_file(dir_ / "saida.txt", "anterior");  // root's, mode 0644
  // setpriv switches to user and group 65534 with no extra groups and execs the program. Under
  // LC_ALL=C the message checked below is still in Portuguese.
  auto as_nobody = [&](const std::string& output) {
    return wait(start({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", ESCRITURADOR_PROGRAM,
                       "gerar", "entrada.txt", "-o", output},
                      {"LC_ALL=C"}));
  };
  Outcome r = as_nobody("saida.txt");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("saida.txt: n\xC3\xA3o pode ser substitu\xC3\xAD" "do: Permiss\xC3\xA3o negada"), std::string::npos)
      << r.err;
  EXPECT_EQ(read_file(dir_ / "saida.txt"), "anterior");
  EXPECT_EQ(files_in_dir(), (std::vector<std::string>{"entrada.txt", "saida.txt"}));

  // A new name in the same folder is written, so the refusal above came from the existing file's
  // mode and not from the folder.
  r = as_nobody("nova.txt");  // the same user writes a new file there
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(files_in_dir(), (std::vector<std::string>{"entrada.txt", "nova.txt", "saida.txt"}));
}

TEST_F(Program, ASymbolicLinkIsWrittenThroughToItsTarget) {
  write_file(dir_ / "entrada.txt", valid_input());
  fs::create_directory(root_ / "arquivos");
  write_file(root_ / "arquivos" / "sintegra.txt", "anterior");
  fs::permissions(root_ / "arquivos" / "sintegra.txt", fs::perms::owner_read | fs::perms::owner_write);
  // saida.txt points outside dir_ by a relative target, and atalho.txt points at saida.txt, making
  // a chain of two links.
  fs::create_symlink("../arquivos/sintegra.txt", dir_ / "saida.txt");
  fs::create_symlink("saida.txt", dir_ / "atalho.txt");  // a link to a link
  Outcome r = run({"gerar", "entrada.txt", "-o", "atalho.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(dir_ / "atalho.txt"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "saida.txt"));
  // The final target gets the four lines while both links stay links.
  EXPECT_EQ(crlf_lines(read_file(root_ / "arquivos" / "sintegra.txt")).size(), 4u);
  EXPECT_EQ(fs::status(root_ / "arquivos" / "sintegra.txt").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write)
      << "the replaced file keeps its permissions";
  // The summary names the link given and the fully resolved target path.
  EXPECT_EQ(r.err, "atalho.txt -> " + (root_ / "arquivos" / "sintegra.txt").string() +
                       ": 4 linhas (10: 1, 11: 1, 50: 1, 90: 1) escritas\n");
  EXPECT_EQ(files_in_dir(), (std::vector<std::string>{"atalho.txt", "entrada.txt", "saida.txt"}));
  EXPECT_EQ(fs::directory_iterator(root_ / "arquivos")->path().filename(), "sintegra.txt");
}

TEST_F(Program, DashWritesToStandardOutputAndLongTextIsAWarning) {
  // A 40-character street for a field that takes 34.
  const std::string long_street = std::string(40, 'R');
  write_file(dir_ / "entrada.txt",
             k10 + "\n|11|" + long_street + "|1475|LOJA 2|CAPIVARI|12460-000|MARIA|(12) 3662-1844|\n" + k50 + "\n");
  Outcome r = run({"gerar", "entrada.txt", "-o", "-"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines = crlf_lines(r.out);
  ASSERT_EQ(lines.size(), 4u);
  // The type is followed by the first 34 characters of the street; the other six are dropped with
  // a warning, not refused.
  EXPECT_EQ(lines[1].substr(0, 36), "11" + std::string(34, 'R'));
  // The CEP is given with a dash in the input; only its digits reach the file.
  EXPECT_NE(lines[1].find("12460000"), std::string::npos) << "the CEP's dash dropped: " << lines[1];
  EXPECT_EQ(r.err,
            "entrada.txt:2: 11: aviso: campo 1 (Logradouro): \"" + long_street +
                "\" tem 40 caracteres; cabem 34, o resto fica de fora\n"
                "sa\xC3\xAD" "da padr\xC3\xA3o: 4 linhas (10: 1, 11: 1, 50: 1, 90: 1) escritas\n");
  // -o - creates no file named -.
  EXPECT_EQ(files_in_dir(), std::vector<std::string>{"entrada.txt"}) << "no file named -";

  // A refused input writes nothing at all to standard output.
  write_file(dir_ / "entrada.txt", k10 + "\n" + k11 + "\n" + k50_with(10, "8460") + "\n");
  r = run({"gerar", "entrada.txt", "-o", "-"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
}

// Dates by one rule: ISO is read as ISO, not as digits; a form the program does not
// know and an implausible year are refused, quoting the date as typed.
TEST_F(Program, DatesAreReadByOneRule) {
  // A period given once in ISO form and once with slashes; both must come out as the same dates in
  // yyyymmdd.
  const std::string iso10 =
      "|10|14572338000122|254128735108|DOCERIA|CAMPOS DO JORD\xC3\x83O|SP|1236621845|2013-01-01|31/01/2013|3|3|1|";
  // Record 50's date in ISO form too.
  write_file(dir_ / "entrada.txt", iso10 + "\n" + k11 + "\n" + k50_with(3, "2013-01-03") + "\n");
  Outcome r = run({"gerar", "entrada.txt", "-o", "-"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines = crlf_lines(r.out);
  ASSERT_EQ(lines.size(), 4u);
  // Characters 107 to 122 of record 10 hold the start and end dates.
  EXPECT_EQ(lines[0].substr(107, 16), "2013010120130131");
  // Characters 30 to 37 of record 50 hold its date, after the 2 type, 14 CNPJ and 14 inscription
  // characters.
  EXPECT_EQ(lines[2].substr(30, 8), "20130103");

  // "20121201" is read as ddmmaaaa: day 20, month 12, year 1201. It is refused as an implausible
  // year rather than taken as ISO without dashes.
  const std::vector<Fault> faults = {
      {k50_with(3, "2012-12-01"), "50", "fora do per\xC3\xADodo"},  // read as ISO: 01/12/2012, before the period
      {k50_with(3, "5/2/2013"), "50",
       "campo 3 (Data de Emiss\xC3\xA3o/Recebimento): \"5/2/2013\" n\xC3\xA3o \xC3\xA9 uma data na forma dd/mm/aaaa, "
       "ddmmaaaa ou aaaa-mm-dd (seria 05/02/2013?)"},
      {k50_with(3, "20121201"), "50", "\"20121201\" tem o ano 1201"},
  };
  std::string input = k10 + "\n" + k11 + "\n";
  for (const Fault& f : faults) input += f.line + "\n";
  write_file(dir_ / "entrada.txt", input);
  r = run({"gerar", "entrada.txt", "-o", "saida.txt"});
  EXPECT_EQ(r.status, 1);
  for (std::size_t i = 0; i < faults.size(); ++i) {
    // Fault i sits on input line i + 3, after records 10 and 11.
    const std::string where = "entrada.txt:" + std::to_string(i + 3) + ": 50: ";
    const std::size_t at = r.err.find(where);
    ASSERT_NE(at, std::string::npos) << r.err;
    // The text must appear in that fault's own message line, not anywhere else in stderr.
    EXPECT_NE(r.err.substr(at, r.err.find('\n', at) - at).find(faults[i].text), std::string::npos) << r.err;
  }

  // Record 10's period from the year 1 to the year 9999 is no period; a line is refused
  // at its first refused field, so each end is tried on its own.
  const std::vector<std::pair<std::string, std::string>> periods = {
      {"01/01/0001|31/01/2013", "entrada.txt:1: 10: campo 7 (Data Inicial): \"01/01/0001\" tem o ano 0001"},
      {"01/01/2013|31/12/9999", "entrada.txt:1: 10: campo 8 (Data Final): \"31/12/9999\" tem o ano 9999"},
      {"01/01/0001|31/12/9999", "entrada.txt:1: 10: campo 7 (Data Inicial): \"01/01/0001\" tem o ano 0001"},
  };
  for (const auto& [period, text] : periods) {
    SCOPED_TRACE(period);
    write_file(dir_ / "entrada.txt",
               "|10|14572338000122|254128735108|DOCERIA|CAPIVARI|SP|1236621845|" + period + "|3|3|1|\n" + k11 + "\n");
    r = run({"gerar", "entrada.txt", "-o", "saida.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(text), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "saida.txt"));
  }
}

// Every character the library drops is named with its field; blanks around a value are
// no loss.
TEST_F(Program, DroppedCharactersAreNamedAndTrimmedBlanksAreNot) {
  // The street holds an apostrophe and two other characters the field does not take. Field 9 of
  // record 50 is given with a blank on each side.
  write_file(dir_ / "entrada.txt", k10 + "\n|11|\xC3\x81GUA D'OURO N\xC2\xBA" "1 1\xC2\xAA|1475||CAPIVARI|12460000|MARIA|1236621844|\n" +
                                       k50_with(9, " T ") + "\n");
  Outcome r = run({"gerar", "entrada.txt", "-o", "-"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The 16 characters after the type: the first letter as one byte, the three refused characters
  // gone, and the rest padded with a blank.
  EXPECT_EQ(crlf_lines(r.out)[1].substr(2, 16), "\xC1GUA DOURO N1 1 ");
  // Only the street draws a warning; trimming the blanks of field 9 gives none.
  EXPECT_EQ(r.err,
            "entrada.txt:2: 11: aviso: campo 1 (Logradouro): \"\xC3\x81GUA D'OURO N\xC2\xBA" "1 1\xC2\xAA\" perde os caracteres "
            "\"'\", \"\xC2\xBA\" e \"\xC2\xAA\", que o campo n\xC3\xA3o aceita\n"
            "sa\xC3\xAD" "da padr\xC3\xA3o: 4 linhas (10: 1, 11: 1, 50: 1, 90: 1) escritas\n");
}

class Interrupted : public Program {
 protected:
  // Starts `args`, and sends `signal` once the program is seen writing its output.
  Outcome interrupt_while_writing(const std::vector<std::string>& args, int signal) {
    // Builds the command line the same way run() does, but keeps the pid so the signal can be sent
    // before waiting.
    std::vector<std::string> argv{ESCRITURADOR_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_t pid = start(argv);
    bool caught = false;
    // Polls up to 20000 times, 500 microseconds apart (about ten seconds of sleep), until
    // writing_output sees the output open.
    for (int i = 0; i < 20000 && !caught && pid > 0; ++i) {
      caught = writing_output(pid);
      if (!caught) usleep(500);
    }
    // The signal is sent even when the program was never seen writing, so the wait below cannot
    // hang on it; the check after the wait reports that case.
    if (pid > 0) kill(pid, signal);
    Outcome r = wait(pid);
    EXPECT_TRUE(caught) << "the program ended before it was seen writing: " << r.err;
    return r;
  }
};

// Ctrl-C or SIGTERM: one line says that nothing was written, and nothing was; SIGKILL
// leaves nothing either. The same for gerar and ler.
TEST_F(Interrupted, NothingIsWrittenOrLeftBehind) {
  // 300000 invoices make writing last long enough to be caught. The file made from them first is
  // then ler's input.
  write_file(dir_ / "entrada.txt", invoices_input(300000));
  ASSERT_EQ(run({"gerar", "entrada.txt", "-o", "sintegra.txt"}).status, 0);
  for (const auto& [command, input] : std::map<std::string, std::string>{{"gerar", "entrada.txt"}, {"ler", "sintegra.txt"}}) {
    for (int signal : {SIGINT, SIGTERM, SIGKILL}) {
      SCOPED_TRACE(command + " " + std::to_string(signal));
      write_file(dir_ / "saida.txt", "anterior");
      Outcome r = interrupt_while_writing({command, input, "-o", "saida.txt"}, signal);
      // The run must end by the signal itself, which wait() reports as 128 plus its number, and
      // not by a normal exit.
      EXPECT_EQ(r.status, 128 + signal);
      if (signal != SIGKILL) {
        // SIGKILL cannot be caught, so only the other two signals can print the message.
        EXPECT_EQ(r.err, "escriturador: interrompido; nada foi escrito\n");
      }
      // Even after SIGKILL the earlier saida.txt keeps its bytes and no temporary is left.
      EXPECT_EQ(read_file(dir_ / "saida.txt"), "anterior");
      EXPECT_EQ(files_in_dir(), (std::vector<std::string>{"entrada.txt", "saida.txt", "sintegra.txt"}));
    }
  }
}

// `campos` for one record of each family: its fields in input order, their widths and
// forms, and the library's checks of each.
TEST_F(Program, CamposTeachesEachRecordsFields) {
  // A record name to pass to campos, and pieces its standard output must contain.
  struct Case {
    std::string record;
    std::vector<std::string> parts;
  };
  const std::vector<Case> cases = {
      {"10", {"Registro 10 (SINTEGRA): 11 campos; linha de 126 caracteres", " 7  Data Inicial\n    8 posi\xC3\xA7\xC3\xB5" "es; data dd/mm/aaaa, ddmmaaaa ou aaaa-mm-dd",
              " 1  CNPJ ou CPF\n    14 posi\xC3\xA7\xC3\xB5" "es; inteiro\n    verifica: -6   CGC/MF ou CPF Inv\xC3\xA1lido\n",
              " 9  C\xC3\xB3" "digo de Conv\xC3\xAAnio\n    1 posi\xC3\xA7\xC3\xA3o; texto\n"}},
      {"50", {"10  Valor Total\n    13 posi\xC3\xA7\xC3\xB5" "es; valor com 2 casas decimais\n",
              " 8  CFOP\n    4 posi\xC3\xA7\xC3\xB5" "es; inteiro\n"
              "    verifica: -10  C\xC3\xB3" "digo Fiscal de Opera\xC3\xA7\xC3\xB5" "es e Presta\xC3\xA7\xC3\xB5" "es (CFOP) Inv\xC3\xA1lido\n",
              " 2  Inscri\xC3\xA7\xC3\xA3o Estadual\n    14 posi\xC3\xA7\xC3\xB5" "es; inscri\xC3\xA7\xC3\xA3o estadual"}},
      {"E15", {"10  Quantidade\n    7 posi\xC3\xA7\xC3\xB5" "es; n\xC3\xBAmero s\xC3\xB3 com algarismos (o leiaute n\xC3\xA3o fixa as casas decimais)",
               "15  Valor Total L\xC3\xADquido\n    14 posi\xC3\xA7\xC3\xB5" "es; valor com 2 casas decimais",
               "verifica\xC3\xA7\xC3\xB5" "es do registro:\n    -99  RegistroE00 n\xC3\xA3o informado"}},
      {"54", {"Registro 54 (SINTEGRA): 15 campos"}},
      {"70", {"Registro 70 (SINTEGRA):"}},
      {"88SF", {"Registro 88SF (SINTEGRA, registros 88 dos estados):"}},
      {"8801_PB", {"Registro 8801_PB (SINTEGRA, registros 88 da Para\xC3\xAD" "ba):"}},
      // A name in any case; one field is "1 campo".
      {"88m", {"Registro 88M (SINTEGRA, registros 88 dos estados): 1 campo; ", "entrada: |88M|campo 1|\n"}},
      {"e00", {"Registro E00 (arquivo eletr\xC3\xB4nico de ECF): 16 campos;"}},
  };
  // The 88m and e00 cases show that names are matched in any case and printed in upper case.
  for (const Case& c : cases) {
    Outcome r = run({"campos", c.record});
    EXPECT_EQ(r.status, 0) << c.record << r.err;
    for (const std::string& part : c.parts) EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
  }
  // With no record, campos lists every record with its field count and line width.
  Outcome all = run({"campos"});
  EXPECT_EQ(all.status, 0);
  EXPECT_NE(all.out.find("  50               16 campos, linha de 126 caracteres\n"), std::string::npos) << all.out;
  EXPECT_NE(all.out.find("  E15              23 campos, linha de 267 caracteres\n"), std::string::npos) << all.out;
  EXPECT_NE(all.out.find("  88M               1 campo, linha de 126 caracteres\n"), std::string::npos) << all.out;
  // In file order, by family: the E records after every SINTEGRA record, 60R after 60I.
  const auto at = [&](const std::string& text) { return all.out.find(text); };
  EXPECT_LT(at("\n  54 "), at("\n  60M "));
  EXPECT_LT(at("\n  60I "), at("\n  60R "));
  EXPECT_LT(at("\n  86 "), at("\nSINTEGRA, registros 88 dos estados\n"));
  EXPECT_LT(at("\n  8850_PB "), at("\narquivo eletr\xC3\xB4nico de ECF\n  E00 "));
  // A count of one is never printed with the plural word.
  EXPECT_EQ(at(" 1 campos"), std::string::npos);
}

TEST_F(Program, HelpAndSuggestions) {
  // Three ways to ask for help. Each text must mention campos, an amount written like 8.460,00 and
  // the ddmmaaaa date form.
  for (const char* help : {"ajuda", "help", "--help"}) {
    Outcome r = run({help});
    EXPECT_EQ(r.status, 0) << help;
    EXPECT_NE(r.out.find("escriturador campos"), std::string::npos) << help;
    EXPECT_NE(r.out.find("8.460,00"), std::string::npos) << help;
    EXPECT_NE(r.out.find("ddmmaaaa"), std::string::npos) << help;
  }
  // Slips close to a known command or record get a suggestion in parentheses, with status 2.
  const std::vector<std::pair<std::vector<std::string>, std::string>> slips = {
      {{"gerra", "a.txt"}, "comando desconhecido: gerra (seria gerar?)"},
      {{"campo", "50"}, "comando desconhecido: campo (seria campos?)"},
      {{"campos", "5O"}, "registro desconhecido: 5O (seria 50?)"},
      {{"campos", "E155"}, "registro desconhecido: E155 (seria E15?)"},
  };
  for (const auto& [args, text] : slips) {
    Outcome r = run(args);
    EXPECT_EQ(r.status, 2) << text;
    EXPECT_EQ(r.err, "escriturador: " + text + "; veja escriturador ajuda\n");
  }
}

// The system's messages are Portuguese, like the program's own, whatever the locale: the
// program's translation where the locale gives English, the system's where it gives
// Portuguese (a pt_BR locale, generated by the set-up of scripts/test, shows it).
TEST_F(Program, SystemMessagesArePortugueseWhateverTheLocale) {
  write_file(dir_ / "entrada.txt", valid_input());
  // The Portuguese text expected for a missing file under the C and English locales.
  const std::string kNoFile = "Arquivo ou diret\xC3\xB3rio inexistente\n";
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"gerar", "falta.txt", "-o", "saida.txt"}, "falta.txt: n\xC3\xA3o foi poss\xC3\xADvel ler: " + kNoFile},
      {{"gerar", "entrada.txt", "-o", "nao/existe/saida.txt"},
       "nao/existe/saida.txt: n\xC3\xA3o foi poss\xC3\xADvel criar: " + kNoFile},
      {{"gerar", "entrada.txt", "-o", "saida.txt", "--biblioteca", "/nao/existe.so"},
       "escriturador: n\xC3\xA3o foi poss\xC3\xADvel carregar /nao/existe.so: " + kNoFile},
      {{"validar", "falta.txt"}, "falta.txt: n\xC3\xA3o foi poss\xC3\xADvel ler: " + kNoFile},
      {{"ler", "falta.txt", "-o", "saida.txt"}, "falta.txt: n\xC3\xA3o foi poss\xC3\xADvel ler: " + kNoFile},
  };
  // Under each locale, every message must match exactly, the system's part included.
  for (const char* locale : {"LC_ALL=C", "LC_ALL=C.UTF-8", "LC_ALL=en_US.UTF-8"}) {
    for (const auto& [args, message] : cases) {
      SCOPED_TRACE(std::string(locale) + " " + args[0]);
      EXPECT_EQ(run(args, {locale}).err, message);
    }
  }
  std::string translated;
  // Asks this test process's C library for the text of ENOENT under pt_BR.UTF-8, then returns to
  // the C locale so later tests are not affected.
  if (std::setlocale(LC_ALL, "pt_BR.UTF-8") != nullptr) translated = std::strerror(ENOENT);
  std::setlocale(LC_ALL, "C");
  // Skips when the locale is missing or still gives the English text.
  if (translated.empty() || translated == "No such file or directory")
    GTEST_SKIP() << "needs the pt_BR.UTF-8 locale (package locales, then localedef -i pt_BR -f UTF-8 pt_BR.UTF-8; "
                    "scripts/test does it when run as root)";
  Outcome pt = run({"gerar", "falta.txt", "-o", "saida.txt"}, {"LC_ALL=pt_BR.UTF-8"});
  // Under pt_BR, the system's own translation must appear.
  EXPECT_NE(pt.err.find(translated), std::string::npos) << pt.err;
}

// What a FIFO whose reader is `fd` (opened without waiting) holds; empty when nothing came.
std::string drain(int fd) {
  std::string got;
  char block[4096];
  // Stops when read returns 0, because no writer is left, or -1, because nothing is waiting in
  // non-blocking mode.
  for (ssize_t n; (n = read(fd, block, sizeof block)) > 0;) got.append(block, static_cast<std::size_t>(n));
  return got;
}

// gerar and ler alike: a FIFO is written in place, once, and stays a FIFO; standard output
// by its name is -o -; a socket is refused; a refused input writes nothing into the FIFO.
TEST_F(Program, AFifoOrStandardOutputIsWrittenInPlaceAndOtherKindsAreRefused) {
  write_file(dir_ / "entrada.txt", valid_input());
  // The bytes gerar and ler write to regular files are the ones expected through the FIFO and
  // standard output.
  ASSERT_EQ(run({"gerar", "entrada.txt", "-o", "sintegra.txt"}).status, 0);
  ASSERT_EQ(run({"ler", "sintegra.txt", "-o", "lido.txt"}).status, 0);
  const std::map<std::string, std::string> expected = {{"gerar", read_file(dir_ / "sintegra.txt")},
                                                      {"ler", read_file(dir_ / "lido.txt")}};
  const std::map<std::string, std::string> source = {{"gerar", "entrada.txt"}, {"ler", "sintegra.txt"}};
  // lido.txt is removed so the folder ends with exactly the files listed at the end.
  fs::remove(dir_ / "lido.txt");
  // The FIFO is opened for reading before each run, so the program's open for writing finds a
  // reader.
  ASSERT_EQ(mkfifo((dir_ / "fila").c_str(), 0600), 0);
  // A listening socket, which takes no output.
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string sock_path = (dir_ / "soquete").string();
  // sun_path is a fixed array, and the path with its terminator must fit in it.
  ASSERT_LT(sock_path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, sock_path.c_str(), sock_path.size() + 1);
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  for (const std::string command : {"gerar", "ler"}) {
    SCOPED_TRACE(command);
    // A new non-blocking reader for each command, opened before run() because run() waits for the
    // child to end.
    int reader = open((dir_ / "fila").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    Outcome r = run({command, source.at(command), "-o", "fila"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(drain(reader), expected.at(command));
    EXPECT_TRUE(fs::is_fifo(dir_ / "fila"));

    // /dev/stdout names the captured standard output; the summary names it as standard output, as
    // -o - does.
    r = run({command, source.at(command), "-o", "/dev/stdout"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected.at(command));
    EXPECT_NE(r.err.find("sa\xC3\xAD" "da padr\xC3\xA3o: "), std::string::npos) << r.err;

    r = run({command, source.at(command), "-o", "soquete"});
    // The same refusal gives status 1 from gerar and 2 from ler.
    EXPECT_EQ(r.status, command == "gerar" ? 1 : 2);
    EXPECT_EQ(r.err, "soquete: \xC3\xA9 um soquete; a sa\xC3\xAD" "da vai para um arquivo, um FIFO ou um dispositivo de "
                     "caracteres\n");
    EXPECT_TRUE(fs::is_socket(dir_ / "soquete"));
    close(reader);
  }
  close(sock);

  // Refused lines: the FIFO gets nothing (its reader sees no writer at all).
  write_file(dir_ / "ruim.txt", k10 + "\n|99|\n");
  std::string bad_file = read_file(dir_ / "sintegra.txt");
  bad_file.replace(bad_file.find("\r\n") + 2, 2, "99");
  write_file(dir_ / "ruim.sintegra", bad_file);
  for (const auto& [command, input] : std::map<std::string, std::string>{{"gerar", "ruim.txt"}, {"ler", "ruim.sintegra"}}) {
    int reader = open((dir_ / "fila").c_str(), O_RDONLY | O_NONBLOCK);
    Outcome r = run({command, input, "-o", "fila"});
    EXPECT_EQ(r.status, 1) << command << r.err;
    EXPECT_EQ(drain(reader), "") << command;
    close(reader);
  }
  // The folder holds exactly the inputs, the FIFO and the socket file.
  EXPECT_EQ(files_in_dir(), (std::vector<std::string>{"entrada.txt", "fila", "ruim.sintegra", "ruim.txt",
                                                      "sintegra.txt", "soquete"}));
}

// A character device (a copy of /dev/null made here, never the system's own) is written
// through, and stays a device; a block device is refused untouched.
TEST_F(Program, ADeviceIsWrittenInPlaceAndNeverReplaced) {
  if (geteuid() != 0) GTEST_SKIP() << "making device nodes (mknod) needs root";
  // A character node with /dev/null's numbers and a block device node, both made in dir_.
  if (mknod((dir_ / "nulo").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0 ||
      mknod((dir_ / "disco").c_str(), S_IFBLK | 0600, makedev(7, 200)) != 0)
    GTEST_SKIP() << "mknod refused here: " << std::strerror(errno);
  write_file(dir_ / "entrada.txt", valid_input());
  ASSERT_EQ(run({"gerar", "entrada.txt", "-o", "sintegra.txt"}).status, 0);
  const std::map<std::string, std::string> source = {{"gerar", "entrada.txt"}, {"ler", "sintegra.txt"}};
  for (const auto& [command, input] : source) {
    SCOPED_TRACE(command);
    Outcome r = run({command, input, "-o", "nulo"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The node is still a character device after the write.
    EXPECT_TRUE(fs::is_character_file(dir_ / "nulo"));
    r = run({command, input, "-o", "disco"});
    // Any non-zero status will do for the block device, but the message must name it.
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("disco: \xC3\xA9 um dispositivo de blocos"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_block_file(dir_ / "disco"));
  }
  EXPECT_EQ(files_in_dir(), (std::vector<std::string>{"disco", "entrada.txt", "nulo", "sintegra.txt"}));
}

// UTF-8 is what gerar reads anyway: --utf8 says so and changes nothing.
TEST_F(Program, GerarTakesUtf8AsItsDefault) {
  // With --utf8 the output must equal the default's byte for byte.
  write_file(dir_ / "entrada.txt", valid_input());
  ASSERT_EQ(run({"gerar", "entrada.txt", "-o", "a.txt"}).status, 0);
  Outcome r = run({"gerar", "entrada.txt", "-o", "b.txt", "--utf8"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(dir_ / "b.txt"), read_file(dir_ / "a.txt"));
}

}  // namespace
