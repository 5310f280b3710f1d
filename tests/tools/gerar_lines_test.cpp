// `escriturador gerar` reads its input in large blocks: lines that run across the end of
// a block, lines longer than a block and a last line without its break are read whole
// and numbered as a text editor numbers them.
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <fcntl.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program_files.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using program_test::Outcome;
using program_test::read_file;
using program_test::write_file;

const std::string kHead =
    "|10|14572338000122|254128735108|DOCERIA E CHOCOLATES SÃO BENTO LTDA|CAMPOS DO JORDÃO|SP|1236621845|"
    "01012013|31012013|3|3|1|\n"
    "|11|AVENIDA FREI ORESTES GIRARDI|1475|LOJA 2|CAPIVARI|12460000|MARIA APARECIDA DOS SANTOS|1236621844|\n";

// Record 50 with the series `series`.
std::string record_50(const std::string& series) {
  return "|50|52669184000180|337205610106|04012013|SP|55|" + series +
         "|2301|5101|P|1522,50|1522,50|274,05|0,00|0,00|18,00|N|";
}

class GerarLines : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "gerar-lines-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs `gerar` on `input`; the file written, if any, is in Outcome::out.
  Outcome gerar(const std::string& input) {
    const fs::path in = dir_ / "entrada.txt", out = dir_ / "saida.txt", err = dir_ / "stderr";
    write_file(in, input);
    fs::remove(out);
    std::vector<std::string> text{ESCRITURADOR_PROGRAM, "gerar", in.string(), "-o", out.string()};
    std::vector<char*> argv;
    for (std::string& a : text) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    Outcome r;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
      int status = 0;
      waitpid(pid, &status, 0);
      r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    r.out = fs::exists(out) ? read_file(out) : "";
    r.err = read_file(err);
    return r;
  }

  fs::path dir_;
};

// Comment lines of `bytes` bytes, so that what follows starts where it should.
std::string comment(std::size_t bytes) {
  std::string line(bytes - 1, '-');
  line.front() = '#';
  return line + '\n';
}

TEST_F(GerarLines, LinesAcrossAndBeyondBlocksAreReadWhole) {
  const std::string plain = kHead + record_50("1") + "\n" + record_50("2") + "\n" + record_50("3") + "\n";
  const Outcome expected = gerar(plain);
  ASSERT_EQ(expected.status, 0) << expected.err;
  ASSERT_EQ(expected.out.size(), 6u * 128);

  // The second record 50 runs over the end of the first 64 KiB and the comment before
  // the third is longer than a block; CR LF on one line; no break after the last.
  std::string input = kHead + record_50("1") + "\r\n";
  input += comment(65536 - input.size() - 40);
  input += record_50("2") + "\n";
  input += comment(200000);
  input += record_50("3");
  const Outcome got = gerar(input);
  ASSERT_EQ(got.status, 0) << got.err;
  EXPECT_EQ(got.out, expected.out);
  EXPECT_NE(got.err.find("6 linhas (10: 1, 11: 1, 50: 3, 90: 1) escritas"), std::string::npos) << got.err;
}

TEST_F(GerarLines, FaultsBeyondABlockAreTold) {
  struct Row {
    const char* name;
    std::string input;
    std::string message;
  };
  const std::string long_series(70000, 'A');
  const std::vector<Row> rows = {
      {"a field longer than a block", kHead + record_50(long_series) + "\n",
       "entrada.txt:3: 50: o campo 6 tem 70000 bytes; o máximo é 255\n"},
      {"a line after one longer than a block", kHead + comment(100000) + record_50("1") + "|\n",
       "entrada.txt:4: 50: 17 campos; o registro tem 16 (escriturador campos 50)\n"},
      {"the last line without its break", kHead + comment(65536) + record_50("Ú€☃"),
       "entrada.txt:4: 50: o campo 6 tem um caractere que não existe em Windows-1252\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Outcome got = gerar(row.input);
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(got.out, "");
    EXPECT_NE(got.err.find(row.message), std::string::npos) << got.err;
  }
}

}  // namespace
