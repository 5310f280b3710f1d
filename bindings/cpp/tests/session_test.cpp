// The C++ API: the small file every host writes, structured errors, and sessions that
// keep their own taxpayer, period and counters side by side and on several threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "escriturador.hpp"

namespace {

// Root of the source tree: the tables are read from data/, and the expected output from
// tests/data.
const std::filesystem::path kSource = ESCRITURADOR_SOURCE_DIR;

// Read in binary so the CRLF line ends are compared exactly as committed; if the file cannot be
// opened, the result is empty and every comparison with it fails.
std::string committed_small_file() {
  std::ifstream in(kSource / "tests/data/small-file.txt", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Three invoices of sixteen fields each, in record 50 order, all dated in January 2013: inside
// head's January period, outside February's.
constexpr std::string_view kInvoices[3][16] = {
    {"07351962000134", "647381200112", "03012013", "SP", "55", "1", "4521", "1101", "T",
     "341250", "325000", "58500", "0", "16250", "1800", "N"},
    {"60284715000145", "9041728636", "07012013", "PR", "55", "2", "18734", "2101", "T",
     "204600", "186000", "22320", "0", "18600", "1200", "N"},
    {"27501843000128", "86423170", "16012013", "RJ", "55", "1", "2304", "6101", "P",
     "325500", "310000", "37200", "0", "15500", "1200", "N"},
};

// Only the period varies; the name and city are single-byte escapes, not UTF-8, so the expected
// lines carry those same bytes.
escriturador::Line head(escriturador::Session& s, std::string_view first, std::string_view last) {
  return s.Registro10("14572338000122", "254128735108",
                      "DOCERIA E CHOCOLATES S\xC3O BENTO LTDA", "CAMPOS DO JORD\xC3O", "SP",
                      "1236621845", first, last, "3", "3", "1");
}

// The file of tests/data/small-file.txt through one session.
std::string small_file(escriturador::Session& s) {
  std::string file;
  auto keep = [&](const escriturador::Line& line) { file += *line + "\r\n"; };
  keep(head(s, "01012013", "31012013"));
  keep(s.Registro11("AVENIDA FREI ORESTES GIRARDI", "1475", "LOJA 2", "CAPIVARI", "12460000",
                    "MARIA APARECIDA DOS SANTOS", "1236621844"));
  // Record 50 is named by its short number here; "Registro50" names the same builder.
  for (const auto& fields : kInvoices) keep(s.build("50", fields));
  // The closing lines come from what the session counted while building.
  for (const std::string& line : s.totals()) file += line + "\r\n";
  return file;
}

TEST(CppSession, WritesTheSmallFile) {
  escriturador::Session s(kSource / "data");
  EXPECT_EQ(small_file(s), committed_small_file());
}

TEST(CppSession, RefusedLineIsAStructuredError) {
  escriturador::Session s(kSource / "data");
  ASSERT_TRUE(head(s, "01012013", "31012013"));
  std::vector<std::string_view> fields(std::begin(kInvoices[0]), std::end(kInvoices[0]));
  // Changing the last check digit, 4 to 5, makes the identifier fail its check: error code 2, the
  // message prefixed by -2, and the text naming the field.
  fields[0] = "07351962000135";
  escriturador::Line line = s.build("Registro50", fields);
  ASSERT_FALSE(line);
  EXPECT_EQ(line.error().code, 2);
  EXPECT_EQ(line.error().message, "-2   CNPJ ou CPF Inv\xE1lido :: 07351962000135");
  EXPECT_EQ(line.error().text, "CNPJ ou CPF Inv\xE1lido :: 07351962000135");
  EXPECT_EQ(line.error().field, "CNPJ ou CPF");
  // Reading the value of a refused line throws rather than returning text.
  EXPECT_THROW(line.value(), std::runtime_error);

  struct Case {
    const char* builder;
    std::size_t fields;
  } cases[] = {{"Registro99", 0}, {"Registro50", 15}};
  for (const Case& c : cases) {
    std::vector<std::string_view> some(c.fields);
    escriturador::Line wrong = s.build(c.builder, some);
    EXPECT_EQ(wrong.error().code, 1) << c.builder << ": " << wrong.error().message;
  }
}

// Two sessions on the same tables but different periods show that the period and counters are held
// per session.
TEST(CppSession, SessionsKeepTheirOwnPeriodAndCounters) {
  escriturador::Session january(kSource / "data");
  escriturador::Session february(kSource / "data");
  ASSERT_TRUE(head(january, "01012013", "31012013"));
  ASSERT_TRUE(head(february, "01022013", "28022013"));
  EXPECT_TRUE(january.build("50", kInvoices[0]));
  escriturador::Line outside = february.build("50", kInvoices[0]);
  ASSERT_FALSE(outside);
  // The invoice dated 03012013 lies outside February's period and is refused with code 8.
  EXPECT_EQ(outside.error().code, 8) << outside.error().message;
  // January counted its invoice; February counted none.
  EXPECT_NE(january.totals().front().find("5000000001"), std::string::npos);
  // The shorter search text matches any record 50 count that has leading zeros, so its absence
  // shows February's first totals line holds no such count.
  EXPECT_EQ(february.totals().front().find("50000000"), std::string::npos);
}

// Four threads each build the file twenty times, each time with a fresh session; any state shared
// between sessions would surface as a file differing from the committed one.
TEST(CppSession, OneSessionPerThread) {
  const std::string wanted = committed_small_file();
  std::vector<std::string> files(4);
  std::vector<std::thread> threads;
  // Each thread writes only its own element, and the vector is not resized while the threads run.
  for (std::string& file : files)
    threads.emplace_back([&file] {
      for (int i = 0; i < 20; ++i) {
        escriturador::Session s(kSource / "data");
        file = small_file(s);
      }
    });
  for (std::thread& t : threads) t.join();
  for (const std::string& file : files) EXPECT_EQ(file, wanted);
}

// The view calls write the same file as the allocating ones, the closing lines included.
TEST(CppSession, ViewsGiveTheSameLines) {
  // A default-constructed session is not open until open() is called.
  escriturador::Session s;
  EXPECT_FALSE(s.is_open());
  const escriturador::Builder* r50 = escriturador::Session::builder("50");
  ASSERT_NE(r50, nullptr);
  EXPECT_EQ(r50, escriturador::Session::builder("Registro50"));
  EXPECT_EQ(escriturador::Session::builder("99"), nullptr);
  // A 300-character name finds no builder and yields null.
  EXPECT_EQ(escriturador::Session::builder(std::string(300, '5')), nullptr);
  // Closed, a builder answers as the C export does before Inicia_SIntegra.
  escriturador::LineView closed = s.line(*r50, kInvoices[0]);
  EXPECT_FALSE(closed.ok);
  EXPECT_EQ(closed.text.substr(0, 2), "-0") << closed.text;

  s.open(kSource / "data");
  ASSERT_TRUE(s.is_open());
  std::string file;
  auto keep = [&](escriturador::LineView v) {
    ASSERT_TRUE(v.ok) << v.text;
    file.append(v.text).append("\r\n");
  };
  keep(s.line(*escriturador::Session::builder("10"),
              std::array<std::string_view, 11>{"14572338000122", "254128735108",
                                               "DOCERIA E CHOCOLATES S\xC3O BENTO LTDA",
                                               "CAMPOS DO JORD\xC3O", "SP", "1236621845",
                                               "01012013", "31012013", "3", "3", "1"}));
  keep(s.line(*escriturador::Session::builder("11"),
              std::array<std::string_view, 7>{"AVENIDA FREI ORESTES GIRARDI", "1475", "LOJA 2",
                                              "CAPIVARI", "12460000", "MARIA APARECIDA DOS SANTOS",
                                              "1236621844"}));
  for (const auto& fields : kInvoices) keep(s.line(*r50, fields));
  std::int32_t index = 0;
  // Walks the closing lines by index until one is not ok; index then equals the number of lines,
  // so greater than zero means at least one was written.
  for (escriturador::LineView v = s.totals_line(index); v.ok; v = s.totals_line(++index)) keep(v);
  EXPECT_GT(index, 0);
  EXPECT_EQ(file, committed_small_file());

  // The same CFOP lookup answers false once the session is closed.
  EXPECT_TRUE(s.valid_cfop("1101"));
  EXPECT_FALSE(s.valid_cfop("1100"));
  s.close();
  EXPECT_FALSE(s.is_open());
  EXPECT_FALSE(s.valid_cfop("1101"));
}

// A session that trusts its tables for an hour answers from what it read, the refresh a
// locking host makes included, until it is opened again: then the rewrite is seen.
TEST(CppSession, TablesAreTrustedForTheSettingsInterval) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "escriturador-cpp-tables";
  std::filesystem::create_directories(dir);
  auto write = [&](const char* codes) {
    // Truncating rewrites the table in place, so only its content changes between reads.
    std::ofstream(dir / "cfop.res", std::ios::binary | std::ios::trunc) << "CFOP\r\n" << codes;
    std::ofstream(dir / "ncm.res", std::ios::binary | std::ios::trunc) << "NCM\r\n22021000\r\n";
  };
  write("5102\r\n");
  // A recheck interval of one hour: within it the session answers from the tables it has already
  // read.
  const escriturador::Settings hour{std::chrono::hours(1), nullptr};
  escriturador::Session s(dir, hour);
  EXPECT_TRUE(s.valid_cfop("5102"));
  EXPECT_FALSE(s.valid_cfop("5405"));
  write("5102\r\n5405\r\n");
  // Even this refresh does not pick up 5405 within the interval.
  s.refresh_tables(escriturador::Session::builder("50"));
  EXPECT_FALSE(s.valid_cfop("5405"));
  // Reopening reads the tables again, so the rewritten 5405 is now found.
  s.open(dir, hour);
  EXPECT_TRUE(s.valid_cfop("5405"));
  // The dotted form 2202.10.00 matches 22021000 as written in the file.
  EXPECT_TRUE(s.valid_ncm("2202.10.00"));
  std::filesystem::remove_all(dir);
}

TEST(CppSession, KnowsEveryBuilderOfTheList) {
  auto names = escriturador::Session::builders();
  EXPECT_NE(std::find(names.begin(), names.end(), "Registro50"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "RegistroE15"), names.end());
}

}  // namespace

// corrigir in the API's own types; the session is as just opened afterwards.
TEST(CppSession, CorrigirRepairsAndLeavesTheSessionFresh) {
  escriturador::Session s(kSource / "data");
  const std::string clean = committed_small_file();
  std::string bad;
  for (char c : clean)
    if (c != '\r') bad += c;
  // Removing every CR leaves LF-only line ends, which corrigir restores to CRLF.
  const escriturador::Repaired r = s.corrigir(bad);
  EXPECT_EQ(r.bytes, clean);
  // One change entry stands for the whole rule: the first line plus five more, six lines in all,
  // which are record 10, record 11, three of record 50 and one closing line, as origin shows.
  ASSERT_EQ(r.changes.size(), 1u);
  EXPECT_EQ(r.changes[0].repair, "FIM-DE-LINHA");
  EXPECT_EQ(r.changes[0].rule, "CRLF");
  EXPECT_EQ(r.changes[0].more, 5u);
  EXPECT_TRUE(r.pending.empty());
  EXPECT_EQ(r.origin, (std::vector<std::size_t>{1, 2, 3, 4, 5, 6}));
  // Building the file again after corrigir gives the same bytes, so no counts from the repaired
  // file remained in the session.
  EXPECT_EQ(small_file(s), clean);  // nothing of the file was left counted in the session
}
