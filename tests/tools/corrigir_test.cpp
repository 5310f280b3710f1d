// `escriturador corrigir`, run as a user runs it: the input never touched, the output
// written as gerar writes it, the report, the exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "program_files.hpp"

namespace {

namespace fs = std::filesystem;

using namespace program_test;

// Each test gets a fresh folder holding two files. limpo.txt is what gerar writes from the shop
// example. ruim.txt holds the same lines with LF ends and one added empty line. clean_ and bad_
// keep both contents for comparison.
class Corrigir : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "escriturador-corrigir-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so afterwards pattern holds the name of the folder it
    // made.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    ASSERT_EQ(run({"gerar", std::string(ESCRITURADOR_EXAMPLES) + "/loja-janeiro-2013.txt", "-o", "limpo.txt"}).status, 0);
    clean_ = read_file(dir_ / "limpo.txt");
    // The same file as another program might write it: LF line ends and a blank line.
    std::string bad;
    // Rewrites each line with LF in place of CR LF. After the third line (n == 2) it adds an empty
    // line, which becomes the fourth line of ruim.txt. The loop expects every line of clean_ to
    // end in CR LF, as gerar writes them.
    for (std::size_t at = 0, n = 0; at < clean_.size(); ++n) {
      std::size_t end = clean_.find("\r\n", at);
      bad += clean_.substr(at, end - at) + "\n" + (n == 2 ? "\n" : "");
      at = end + 2;
    }
    write_file(dir_ / "ruim.txt", bad);
    bad_ = bad;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // File names in the arguments are relative to dir_, where the program runs.
  Outcome run(const std::vector<std::string>& args) { return run_in(dir_, ESCRITURADOR_PROGRAM, args); }

  fs::path dir_;
  std::string clean_;
  std::string bad_;
};

TEST_F(Corrigir, RepairsIntoTheOutputAndReportsEachChange) {
  Outcome r = run({"corrigir", "ruim.txt", "-o", "corrigido.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(dir_ / "corrigido.txt"), clean_);
  EXPECT_EQ(read_file(dir_ / "ruim.txt"), bad_);
  // The fourth line of ruim.txt is the empty one added in SetUp; the report names the file, the
  // line and the rule.
  EXPECT_NE(r.out.find("ruim.txt:4: linha tirada: \"\" [LINHA-EM-BRANCO, regra LINHA]"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("fim de linha LF -> CR LF"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("correções por regra:"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("nenhum problema"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("corrigido.txt: escrito"), std::string::npos) << r.err;

  // Running corrigir on its own output must give the same bytes and report nothing to change.
  Outcome again = run({"corrigir", "corrigido.txt", "-o", "de-novo.txt"});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(read_file(dir_ / "de-novo.txt"), clean_);
  EXPECT_NE(again.err.find("nada a corrigir"), std::string::npos) << again.err;
}

TEST_F(Corrigir, ErrosLeftAreListedAndTheOutputStillWritten) {
  std::string bad = bad_;
  // bad_ comes from a fixed-width generated file, so the CNPJ of a line of type 50 fills positions
  // 2 to 15. The +1 skips the LF and the +15 reaches the CNPJ's last digit. That digit is raised
  // by one, with 9 wrapping to 0, so the CNPJ no longer checks.
  const std::size_t at = bad.find("\n50") + 1 + 15;  // the first invoice's CNPJ, last digit
  bad[at] = bad[at] == '9' ? '0' : static_cast<char>(bad[at] + 1);
  write_file(dir_ / "ruim.txt", bad);
  Outcome r = run({"corrigir", "ruim.txt", "-o", "corrigido.txt"});
  // Status 1 means errors remain, yet the output file is still written.
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(fs::exists(dir_ / "corrigido.txt"));
  EXPECT_NE(r.out.find("para uma pessoa decidir"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("[CAMPO]\n    decidir: confira o CNPJ"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("escrito, com os erros que restam"), std::string::npos) << r.err;

  // With --simular and --json, the findings come as one JSON object on standard output and no file
  // is written.
  Outcome json = run({"corrigir", "ruim.txt", "--simular", "--json"});
  EXPECT_EQ(json.status, 1);
  EXPECT_TRUE(json.out.starts_with("{\"arquivo\": \"ruim.txt\"")) << json.out;
  EXPECT_NE(json.out.find("\"correcao\": \"LINHA-EM-BRANCO\""), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"regra\": \"CAMPO\", \"severidade\": \"erro\", \"decidir\": "), std::string::npos);
  EXPECT_NE(json.out.find("\"escrito\": false"), std::string::npos);
}

TEST_F(Corrigir, NeverWritesTheInputAndSimularWritesNothing) {
  // A hard link gives the input a second name. The input's own name, the link and a ./ form are
  // all refused with status 2, and the input's bytes stay as they were.
  fs::create_hard_link(dir_ / "ruim.txt", dir_ / "outro-nome.txt");
  for (const char* output : {"ruim.txt", "outro-nome.txt", "./ruim.txt"}) {
    Outcome r = run({"corrigir", "ruim.txt", "-o", output});
    EXPECT_EQ(r.status, 2) << output;
    EXPECT_EQ(read_file(dir_ / "ruim.txt"), bad_);
  }
  Outcome r = run({"corrigir", "ruim.txt", "--simular"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("nada foi escrito (--simular)"), std::string::npos) << r.err;
  EXPECT_EQ(read_file(dir_ / "ruim.txt"), bad_);

  // With -o -, the repaired bytes go to standard output.
  Outcome out = run({"corrigir", "ruim.txt", "-o", "-"});
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.out, clean_);
}

TEST_F(Corrigir, UsageErrors) {
  // The argument lists are: no -o, no input, an option corrigir does not take, and an extra
  // argument. Each ends with status 2 and a pointer to the help.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"corrigir", "ruim.txt"}, {"corrigir"}, {"corrigir", "ruim.txt", "-o", "x", "--cp1252"},
        {"corrigir", "ruim.txt", "a", "-o", "x"}}) {
    Outcome r = run(args);
    EXPECT_EQ(r.status, 2) << args.size();
    EXPECT_NE(r.err.find("escriturador ajuda"), std::string::npos) << r.err;
  }
  // A missing input also gives status 2.
  EXPECT_EQ(run({"corrigir", "nao-existe.txt", "-o", "x.txt"}).status, 2);
}

}  // namespace
