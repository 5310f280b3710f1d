// The checker on whole files: a clean file of every relation, the same file with one
// planted fault per rule, and files other programs write legitimately in other ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "check/check.hpp"
#include "records/catalog.hpp"
#include "records/reader.hpp"
#include "session/session.hpp"
#include "support/files.hpp"

namespace esc {
namespace {

using Lines = std::vector<std::string>;
using test_files::split_crlf;

std::string read_file(const std::string& path) { return test_files::read_bytes(path); }


// Every line, the last included, gets the terminator. An empty Lines therefore becomes empty
// bytes, which the first ARQUIVO case relies on.
std::string join(const Lines& lines, std::string_view end = "\r\n") {
  std::string out;
  for (const std::string& l : lines) out += l + std::string(end);
  return out;
}

// base.txt is `escriturador gerar base-input.txt`; base-ecf.txt is the same of
// examples/ecf.txt. Their lines, 1-based, as the cases below name them.
const std::string kDir = ESCRITURADOR_SOURCE_DIR "/tests/check/";
// Counted in order, k10 is 1 and k90 is 22, so base.txt must have exactly these 22 lines in this
// order for the planted cases to hit their lines.
enum : std::size_t {
  k10 = 1, k11, k50, k50St, k50Canc, k51, k53, k54, k54Frete, k60M, k60A, k60A2, k60A3, k60A4, k60D, k60D2, k70, k71,
  k75, k75b, k75c, k90
};

// A new Session is started for each call, so no state from one case carries into the next.
std::vector<Finding> check(const std::string& bytes, CheckOptions options = {}) {
  Session session;
  Inicia_SIntegra(session, ESCRITURADOR_SOURCE_DIR "/data/");
  return check_bytes(session, bytes, options);
}

// Renders findings as "line:column [rule severity] record field: message". It is used only in
// failure messages.
std::string listed(const std::vector<Finding>& found) {
  std::string out;
  for (const Finding& f : found)
    out += std::to_string(f.line) + ":" + std::to_string(f.column) + " [" + std::string(f.rule->id) + " " +
           std::string(severity_name(f.severity)) + "] " + f.record + " " + f.field + ": " + f.message + "\n";
  return out;
}

std::size_t errors(const std::vector<Finding>& found) {
  return static_cast<std::size_t>(
      std::count_if(found.begin(), found.end(), [](const Finding& f) { return f.severity == Severity::Erro; }));
}

// Writes `text` over line `n` from 1-based column `column`.
void put(Lines& lines, std::size_t n, std::size_t column, std::string_view text) {
  // Overwrites exactly `text.size()` characters, so the line keeps its length unless the text runs
  // past its end. `at` throws when the line number is out of range.
  lines.at(n - 1).replace(column - 1, text.size(), text);
}

// The 1-based column of a field of a record, by the start of its name.
std::size_t column_of(std::string_view builder, std::string_view field) {
  // Dereferences the found layout unchecked, so `builder` must name a layout that exists.
  const Layout& layout = *find_layout(builder);
  for (std::size_t i = 0; i < layout.fields.size(); ++i)
    if (layout.fields[i].name.starts_with(field)) return field_column(layout, i);
  ADD_FAILURE() << builder << " has no field " << field;
  // After reporting the failure it returns column 1, so the caller still runs and overwrites the
  // record type instead.
  return 1;
}

TEST(Checker, TheBaseFilesAreClean) {
  for (const char* name : {"base.txt", "base-ecf.txt"}) {
    const std::vector<Finding> found = check(read_file(kDir + name));
    EXPECT_TRUE(found.empty()) << name << "\n" << listed(found);
  }
}

// One planted fault: the rule that must fire, the change made to the base file's lines, and the
// file and options to check with.
struct Planted {
  const char* rule;
  std::function<void(Lines&)> plant;
  std::size_t line;  // where the finding must be
  const char* base = "base.txt";
  CheckOptions options = {};
};

// Some expected lines follow from the change rather than from the line edited. Appending a line
// puts the R90-FIM finding at 23 (k90 + 1). Dropping record 90 puts it at 21, the new last line.
// The R60-VENDA change on a 60A line is expected on its 60M line k60M.
const Planted kPlanted[] = {
    {"ARQUIVO", [](Lines& l) { l.clear(); }, 1},
    {"ARQUIVO", [](Lines& l) { l = {std::string("\x7f" "ELF\0\0", 6)}; }, 1},
    {"LINHA", [](Lines& l) { l[k53 - 1].pop_back(); }, k53},
    {"LINHA", [](Lines& l) { l.insert(l.begin() + k60M - 1, ""); }, k60M},
    {"TEXTO", [](Lines& l) { put(l, k10, 31, "\x01"); }, k10},
    {"TIPO", [](Lines& l) { l.insert(l.begin() + k70 - 1, "69" + std::string(124, '0')); }, k70},
    {"FORMA", [](Lines& l) { l[k11 - 1].back() = 'X'; }, k11},
    {"FORMA", [](Lines& l) { put(l, k75, column_of("Registro75", "Descrição"), " AZEITE"); }, k75},
    {"FORMA", [](Lines& l) { put(l, k50, column_of("Registro50", "Data"), "20130230"); }, k50},
    {"CAMPO", [](Lines& l) { put(l, k50St, 16, l[k50St - 1][15] == '9' ? "0" : "9"); }, k50St},
    {"CAMPO", [](Lines& l) { put(l, k50St, column_of("Registro50", "Emitente"), "X"); }, k50St},
    {"ESCRITA", [](Lines& l) { put(l, k75, column_of("Registro75", "Código NCM"), "68      "); }, k75, "base.txt",
     {.estrito = true}},
    {"ORDEM-10-11", [](Lines& l) { std::swap(l[0], l[1]); }, 1},
    {"ORDEM-10-11", [](Lines& l) { l.insert(l.begin() + k50 - 1, l[k10 - 1]); }, k50},
    {"ORDEM", [](Lines& l) { l.insert(l.begin() + k50 - 1, l[k75 - 1]); }, k50},
    {"R90-FIM", [](Lines& l) { l.push_back(l[k50 - 1]); }, k90 + 1},
    {"R90-FIM", [](Lines& l) { l.pop_back(); }, k90 - 1},
    {"R10-PERIODO", [](Lines& l) { put(l, k10, column_of("Registro10", "Data Final"), "20130130"); }, k10},
    {"R10-PERIODO", [](Lines& l) { put(l, k10, column_of("Registro10", "Data Inicial"), "20130102"); }, k10},
    {"R10-CONVENIO", [](Lines& l) { put(l, k10, column_of("Registro10", "Código de Convênio"), "2"); }, k10},
    {"R10-CNPJ", [](Lines& l) { put(l, k10, 3, "00000000000000"); put(l, k90, 3, "00000000000000"); }, k10},
    {"R90-10", [](Lines& l) { put(l, k90, 3, "11222333000181"); }, k90},
    {"R90-TOTAL", [](Lines& l) { put(l, k90, 31, "5000000004"); }, k90},
    {"R90-TOTAL", [](Lines& l) { put(l, k90, 31, "          "); }, k90},  // type 50 not given
    {"R90-99", [](Lines& l) { put(l, k90, 111, "9900000023"); }, k90},
    {"R90-LINHAS", [](Lines& l) { put(l, k90, 126, "2"); }, k90},
    {"R50-SITUACAO", [](Lines& l) { l.insert(l.begin() + k50St, l[k50 - 1]); put(l, k50St + 1, 52, "1102"); put(l, k50St + 1, 126, "E"); },
     k50St + 1},
    {"R50-CANCELADA", [](Lines& l) { put(l, k50Canc, column_of("Registro50", "Valor Total"), "0000000001000"); }, k50Canc},
    {"R50-MODELO", [](Lines& l) { put(l, k54, column_of("Registro54", "Código de Modelo"), "06"); }, k54},
    {"R51-50", [](Lines& l) { put(l, k51, column_of("Registro51", "Número"), "004522"); }, k51},
    {"R53-50", [](Lines& l) { put(l, k53, column_of("Registro53", "CFOP"), "1401"); }, k53},
    {"R54-50", [](Lines& l) { put(l, k54, column_of("Registro54", "CFOP"), "1102"); }, k54},
    {"R54-ITEM", [](Lines& l) { put(l, k54Frete, column_of("Registro54", "CST"), "000"); }, k54Frete},
    {"R54-ITEM", [](Lines& l) { put(l, k54, column_of("Registro54", "Número de Ordem"), "995"); }, k54},
    {"R75-PRODUTO", [](Lines& l) { put(l, k60D, column_of("Registro60D", "Código do Produto"), "AZE999"); }, k60D},
    {"R75-SOBRA", [](Lines& l) { l.insert(l.begin() + k75c, l[k75c - 1]); put(l, k75c + 1, column_of("Registro75", "Código do Produto"), "CHA100"); },
     k75c + 1},
    {"R71-70", [](Lines& l) { put(l, k71, column_of("Registro71", "Número do Conhecimento"), "001202"); }, k71},
    {"R60-MESTRE", [](Lines& l) { put(l, k60A, column_of("Registro60A", "Data"), "20130103"); }, k60A},
    {"R60-COO", [](Lines& l) { put(l, k60M, column_of("Registro60M", "Número do Contador de Ordem de Operação no Final"), "000120"); },
     k60M},
    {"R60-DUPLICADO", [](Lines& l) { l.insert(l.begin() + k60M, l[k60M - 1]); }, k60M + 1},
    {"R60-TOTALIZADOR", [](Lines& l) { put(l, k60A, column_of("Registro60A", "Situação"), "7   "); }, k60A},
    {"R60-TOTALIZADOR", [](Lines& l) { put(l, k60A, column_of("Registro60A", "Situação"), "545 "); }, k60A},
    {"R60-TOTALIZADOR", [](Lines& l) { put(l, k60D2, column_of("Registro60D", "Situação"), "000 "); }, k60D2},
    {"R60-TOTALIZADOR", [](Lines& l) { put(l, k60D2, column_of("Registro60D", "Situação"), "    "); }, k60D2},
    {"R60-VENDA", [](Lines& l) { put(l, k60A2, column_of("Registro60A", "Valor"), "000000007471"); }, k60M},
    {"CRLF", [](Lines& l) { l.back() += "\n"; }, 1},  // every line ends in LF alone, see below
    {"E00", [](Lines& l) { l.insert(l.begin() + 1, l[0]); }, 2, "base-ecf.txt"},
    {"EAD", [](Lines& l) { l.back().back() = l.back().back() == '0' ? '1' : '0'; }, 24, "base-ecf.txt"},
    {"EAD", [](Lines& l) { l.pop_back(); }, 23, "base-ecf.txt"},
};

// With ESCRITURADOR_PLANTADOS naming a folder, each planted file is also written there
// (NN-RULE.txt), for the web page's test to compare the page with validar on them.
void keep_planted(std::size_t n, std::string_view rule, const std::string& bytes) {
  // An unset or empty variable turns the export off.
  const char* dir = std::getenv("ESCRITURADOR_PLANTADOS");
  if (dir == nullptr || *dir == '\0') return;
  std::string name = std::to_string(n);
  // Pads the number to two digits, so 5 becomes "05" while 12 stays as it is.
  if (name.size() < 2) name.insert(0, "0");
  // Opened in binary so the CRLF or LF endings reach the folder byte for byte.
  std::ofstream out(std::string(dir) + "/" + name + "-" + std::string(rule) + ".txt", std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  EXPECT_TRUE(out.good()) << "could not write the planted file into " << dir;
}

TEST(Checker, EachRuleFindsItsPlantedFault) {
  std::set<std::string_view> covered;
  std::size_t n = 0;
  // Each case rereads its base file, so the changes never add up across cases.
  for (const Planted& p : kPlanted) {
    SCOPED_TRACE(std::string(p.rule) + " at line " + std::to_string(p.line));
    Lines lines = split_crlf(read_file(kDir + p.base));
    p.plant(lines);
    std::string bytes = join(lines);
    // For CRLF the lines are rejoined with a bare LF, so no line in the file ends in CRLF.
    if (std::string_view(p.rule) == "CRLF") bytes = join(lines, "\n");
    // `n` is incremented before use, so the files are numbered from 01 in table order.
    keep_planted(++n, p.rule, bytes);
    const std::vector<Finding> found = check(bytes, p.options);
    const bool hit = std::any_of(found.begin(), found.end(),
                                 [&](const Finding& f) { return f.rule->id == p.rule && f.line == p.line; });
    EXPECT_TRUE(hit) << listed(found);
    covered.insert(p.rule);
  }
  // The rules whose cases live in the tests below.
  for (std::string_view id : {"R88-UF", "COTEPE", "E01-COMANDO"}) covered.insert(id);
  // Any rule in all_rules with neither a planted case nor an entry above fails here, so adding a
  // rule requires adding a case for it.
  for (const Rule& r : all_rules()) EXPECT_TRUE(covered.count(r.id) != 0) << r.id << " has no planted fault";
}

TEST(Checker, SeverityComesFromTheRule) {
  Lines lines = split_crlf(read_file(kDir + "base.txt"));
  // Only the cancelled record 50's total is changed. Every finding that results must take its
  // severity from its rule, and none may be an erro.
  put(lines, k50Canc, column_of("Registro50", "Valor Total"), "0000000001000");
  const std::vector<Finding> found = check(join(lines));
  ASSERT_FALSE(found.empty());
  for (const Finding& f : found) EXPECT_EQ(f.severity, f.rule->severity);
  EXPECT_EQ(errors(found), 0u) << listed(found);
}

// gerar's check of the lines its library built: a library of this build has its text and
// layout judged on the first line of each record, as its lines all come from the tables
// the checker reads; a library the user chose has them judged on every line.
TEST(Checker, ALibraryTheUserChoseIsJudgedOnEveryLine) {
  Lines lines = split_crlf(read_file(kDir + "base.txt"));
  const std::size_t total = column_of("Registro50", "Valor Total");
  // The record 50 at k50 is the first in the file, while those at k50St and k50Canc are later
  // ones. That difference is what the two cases below turn on.
  put(lines, k50, total, "A");                                      // the first record 50
  put(lines, k50St, column_of("Registro50", "Emitente"), "\x01");  // a later one: no text
  put(lines, k50Canc, total, "B");                                  // a later one
  struct Case {
    CheckOptions options;
    std::vector<std::pair<std::size_t, std::string_view>> found;  // line, rule
  };
  const Case cases[] = {
      {{.library_built = true}, {{k50, "FORMA"}, {k50St, "TEXTO"}, {k50Canc, "FORMA"}}},
      {{.library_built = true, .same_build = true}, {{k50, "FORMA"}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::size_t, std::string_view>> found;
    for (const Finding& f : check(join(lines), c.options))
      if (f.rule->id == "FORMA" || f.rule->id == "TEXTO") found.emplace_back(f.line, f.rule->id);
    // Vectors compare in order, so this also requires the checker to report findings in line
    // order.
    EXPECT_EQ(found, c.found) << "same build: " << c.options.same_build;
  }
}

// Files written the other legitimate ways: no erro, and nothing at all unless asked.
TEST(Checker, OtherProgramsLegitimateFilesGetNoErro) {
  const Lines base = split_crlf(read_file(kDir + "base.txt"));
  // The first 30 columns of the base record 90 start every record 90 built below.
  const std::string head = base[k90 - 1].substr(0, 30);
  struct Variant {
    const char* name;
    std::function<void(Lines&)> change;
  };
  const Variant variants[] = {
      {"text with ( ) : and the like",
       [](Lines& l) { put(l, k11, column_of("Registro11", "Nome do Contato"), "MARIA (GERENTE): LOJA"); }},
      {"NCM as text", [](Lines& l) { put(l, k75, column_of("Registro75", "Código NCM"), "68      "); }},
      {"record 90 split, one type per line, a type given with zero, record 10 listed",
       [&](Lines& l) {
         l.pop_back();
         auto line90 = [&](std::string entries, char lines) {
           // Entries are padded to 95, so each line is 30 + 95 + 1 = 126 long. The last byte gives
           // the count of record-90 lines, five here.
           entries.resize(95, ' ');
           return head + entries + lines;
         };
         const char n = '5';
         l.push_back(line90("500000000351000000015300000001", n));
         l.push_back(line90("54000000027400000000", n));  // type 74 given with zero
         l.push_back(line90("6000000007", n));
         l.push_back(line90("700000000171000000017500000003", n));
         // After the pop, 21 lines remain and four record-90 lines were pushed, so the size is 25.
         // The total is 26, which counts the line being built.
         l.push_back(line90("100000000199000000" + std::to_string(l.size() + 1), n));
       }},
  };
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    Lines lines = base;
    v.change(lines);
    const std::vector<Finding> found = check(join(lines));
    EXPECT_TRUE(found.empty()) << listed(found);
  }
  // How Escriturador would write them is said when asked, as an aviso.
  Lines ncm = base;
  put(ncm, k75, column_of("Registro75", "Código NCM"), "68      ");
  // Strict mode must report something on the NCM written as text, yet none of it at erro level.
  const std::vector<Finding> strict = check(join(ncm), {.estrito = true});
  EXPECT_EQ(errors(strict), 0u) << listed(strict);
  EXPECT_FALSE(strict.empty());
}

// A fiscal printer's file of Ato COTEPE/ICMS 17/04: starts at E01, has records the
// library has no layout of, and an EAD that is a signature.
TEST(Checker, AtoCotepe1704FilesAreRecognised) {
  const Lines ecf = split_crlf(read_file(kDir + "base-ecf.txt"));
  const std::size_t command = column_of("RegistroE01", "Comando de Geração");
  Lines lines;
  // Indexes 1 and 2 are 0-based, so these are the base-ecf.txt lines after its first one.
  lines.push_back(ecf[1]);  // E01
  put(lines, 1, command, "TDM");
  lines.push_back(ecf[2]);  // E02
  // E03 and E17 reuse the body of E02, giving record types with no layout in the library.
  lines.push_back("E03" + ecf[2].substr(3, 60));
  lines.push_back("E17" + ecf[2].substr(3, 40));
  lines.push_back("EAD" + std::string(256, 'A'));
  std::vector<Finding> found = check(join(lines));
  EXPECT_EQ(errors(found), 0u) << listed(found);
  // The only finding allowed is the COTEPE notice that the file follows the Ato.
  ASSERT_EQ(found.size(), 1u) << listed(found);
  EXPECT_EQ(found[0].rule->id, "COTEPE");

  // `lines` keeps each change, so the EAD check below runs with APL still in E01.
  put(lines, 1, command, "APL");
  found = check(join(lines));
  EXPECT_TRUE(std::any_of(found.begin(), found.end(), [](const Finding& f) { return f.rule->id == "E01-COMANDO"; }))
      << listed(found);
  // Shortening the signature by one byte must raise EAD.
  lines.back().pop_back();
  found = check(join(lines));
  EXPECT_TRUE(std::any_of(found.begin(), found.end(), [](const Finding& f) { return f.rule->id == "EAD"; }))
      << listed(found);
}

// A record of one state in a file of another.
TEST(Checker, AnotherStatesRecordIsAnAviso) {
  Lines lines = split_crlf(read_file(kDir + "base.txt"));
  const Layout& pb = *find_layout("Registro8814_PB");
  // A line of blanks after the type, padded to the layout's length, so only its state, and not its
  // content, should be judged.
  std::string line(pb.type);
  line.resize(pb.length, ' ');
  // Inserted before the last line, record 90, so it ends at 1-based line `lines.size() - 1`.
  lines.insert(lines.end() - 1, line);
  const std::vector<Finding> found = check(join(lines));
  EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const Finding& f) {
    return f.rule->id == "R88-UF" && f.severity == Severity::Aviso && f.line == lines.size() - 1;
  })) << listed(found);
}

// Input that is not a file of lines ends quickly, with one finding that says so.
TEST(Checker, EndlessLinesStopTheReading) {
  std::size_t served = 0;
  // The reader's source never ends and never gives a line break.
  LineReader zeros([&](char* buffer, std::size_t size) -> long {
    std::fill(buffer, buffer + size, 'x');
    served += size;
    return static_cast<long>(size);
  });
  Session session;
  Inicia_SIntegra(session, ESCRITURADOR_SOURCE_DIR "/data/");
  std::vector<Finding> found;
  Checker checker(session, {}, [&](const Finding& f) { found.push_back(f); });
  FileLine line;
  // The empty body is intended: the loop stops as soon as the reader runs dry or the checker asks
  // to stop.
  while (zeros.next(line) && checker.line(line)) {
  }
  checker.finish(zeros);
  EXPECT_TRUE(zeros.stopped());
  // The bytes read are allowed to reach kMostSkipped plus 1 << 17, which is 131072 bytes.
  EXPECT_LE(served, LineReader::kMostSkipped + (std::size_t{1} << 17));
  EXPECT_EQ(std::count_if(found.begin(), found.end(), [](const Finding& f) { return f.rule->id == "ARQUIVO"; }), 1)
      << listed(found);

  // Many over-long lines: a few are read, then the reading stops.
  std::string longs;
  // Each line is one byte over kKeptBytes, so all ten count as over-long.
  for (int i = 0; i < 10; ++i) longs += std::string(LineReader::kKeptBytes + 1, '5') + "\r\n";
  LineReader reader = LineReader::of_memory(longs);
  std::size_t read = 0;
  while (reader.next(line)) ++read;
  EXPECT_EQ(read, LineReader::kMostLongLines);
  EXPECT_TRUE(reader.stopped());
}

}  // namespace
}  // namespace esc
