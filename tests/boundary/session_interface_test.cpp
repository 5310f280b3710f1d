// The session interface of escriturador_session.h, through the loaded library: handles
// that share nothing, the one reading of typed values, and every misuse an answer.
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "boundary/library.hpp"
#include "escriturador_session.h"

namespace {

namespace fs = std::filesystem;
using boundary_test::Short;

// The data folder is found from this source file's own path, two folders up.
const std::string kData = [] {
  std::string here = __FILE__;  // .../tests/boundary/session_interface_test.cpp
  return here.substr(0, here.find_last_of('/')) + "/../../data";
}();

// The 11 fields of record 10, as plain strings.
const std::vector<const char*> k10 = {"14572338000122", "254128735108", "DOCERIA", "CAMPOS DO JORD\xC3O", "SP",
                                      "1236621845", "01012013", "31012013", "3", "3", "1"};
const std::vector<const char*> k11 = {"AVENIDA", "1475", "", "CAPIVARI", "12460000", "MARIA", "1236621844"};
// The 16 fields of record 50; its amounts are digits with their two decimals implied, so 341250 is
// 3.412,50.
const std::vector<const char*> k50 = {"07351962000134", "647381200112", "03012013", "SP", "55", "1", "4521", "1101",
                                      "T", "341250", "325000", "58500", "0", "16250", "1800", "N"};

struct Answer {
  int32_t code;
  std::string text;
};

// The builder is named by record number, such as "10", or by its full name, such as "Registro11".
// The output is copied up to its first NUL.
Answer build(EscSession* s, const char* builder, const std::vector<const char*>& fields) {
  std::array<char, ESC_LINE_CAPACITY> out{};
  int32_t code = ESC(esc_session_build)(s, builder, fields.data(), static_cast<int32_t>(fields.size()), out.data(),
                                        static_cast<int32_t>(out.size()));
  return {code, out.data()};
}

// The error text is copied only when the caller asks for it.
EscSession* open(const char* tables, int32_t flags = 0, std::string* error = nullptr) {
  std::array<char, 512> why{};
  EscSession* s = ESC(esc_session_open)(tables, flags, why.data(), static_cast<int32_t>(why.size()));
  if (error != nullptr) *error = why.data();
  return s;
}

TEST(SessionInterface, SessionsAreIndependentOfEachOtherAndOfTheExports) {
  EscSession* january = open(kData.c_str());
  EscSession* other = open(kData.c_str());
  ASSERT_NE(january, nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(build(january, "10", k10).code, ESC_ACCEPTED);
  EXPECT_EQ(build(january, "Registro11", k11).code, ESC_ACCEPTED);
  EXPECT_EQ(build(january, "50", k50).code, ESC_ACCEPTED);
  // The other session has no record 10, hence no period; the process-wide one is closed.
  EXPECT_EQ(build(other, "50", k50).text.substr(0, 2), "-8");
  Short line;
  std::vector<Short> fields(k50.begin(), k50.end());
  ESC(Registro50)(line.ptr(), fields[0].ptr(), fields[1].ptr(), fields[2].ptr(), fields[3].ptr(), fields[4].ptr(),
                  fields[5].ptr(), fields[6].ptr(), fields[7].ptr(), fields[8].ptr(), fields[9].ptr(),
                  fields[10].ptr(), fields[11].ptr(), fields[12].ptr(), fields[13].ptr(), fields[14].ptr(),
                  fields[15].ptr());
  // The session handles do not open the process-wide session: the exported builder still answers
  // that Inicia_Sintegra was not called.
  EXPECT_EQ(line.str(), "-0   Fun\xE7\xE3o Inicia_Sintegra n\xE3o chamada");

  std::array<char, ESC_LINE_CAPACITY> out{};
  ASSERT_EQ(ESC(esc_session_totals_line)(january, 0, out.data(), ESC_LINE_CAPACITY), ESC_ACCEPTED);
  // From column 30, "50" and a count of 1: only the invoice built in "january" is counted.
  EXPECT_EQ(std::string(out.data()).substr(30, 10), "5000000001");
  // Only index 0 exists, so index 1 is refused with "-3" written to the buffer.
  EXPECT_EQ(ESC(esc_session_totals_line)(january, 1, out.data(), ESC_LINE_CAPACITY), ESC_REFUSED);
  EXPECT_EQ(std::string(out.data()).substr(0, 2), "-3");
  ESC(esc_session_close)(january);
  ESC(esc_session_close)(other);
}

TEST(SessionInterface, MissingOrEmptyTablesAreRefusedNamingTheFolder) {
  std::string error;
  EXPECT_EQ(open("/nenhuma/pasta", 0, &error), nullptr);
  // A folder without cfop.res is refused, and the message names the folder.
  EXPECT_EQ(error, "a pasta de tabelas \"/nenhuma/pasta\" n\xC3\xA3o tem cfop.res");

  // The process id in the folder name keeps runs that happen at the same time apart.
  const fs::path folder = fs::temp_directory_path() / ("esc-tabelas-" + std::to_string(getpid()));
  fs::create_directories(folder);
  std::ofstream(folder / "cfop.res") << "CFOP\r\n5102\r\n";
  // ncm.res has only its header line, so it holds no code and the open is refused.
  std::ofstream(folder / "ncm.res") << "NCM\r\n";
  EXPECT_EQ(open(folder.c_str(), 0, &error), nullptr);
  EXPECT_EQ(error, "na pasta de tabelas \"" + folder.string() + "\", ncm.res n\xC3\xA3o tem nenhum c\xC3\xB3" "digo depois do cabe\xC3\xA7" "alho");
  fs::remove_all(folder);

  // Without tables by choice: a line that looks a CFOP up says that there is no table.
  EscSession* s = open("/nenhuma/pasta", ESC_SESSION_WITHOUT_TABLES, &error);
  ASSERT_NE(s, nullptr) << error;
  build(s, "10", k10);
  build(s, "11", k11);
  // Records 10 and 11 are built first, so the refusal comes from the missing CFOP table and not
  // from a missing period.
  EXPECT_EQ(build(s, "50", k50).text, "-10  sem tabela de CFOP :: 1101");
  ESC(esc_session_close)(s);
}

TEST(SessionInterface, MisuseIsAnAnswer) {
  EscSession* s = open(kData.c_str());
  ASSERT_NE(s, nullptr);
  std::array<char, ESC_LINE_CAPACITY> out{};
  // The byte is set so the checks can see whether a misuse empties the buffer.
  out[0] = 'x';
  const int32_t n = static_cast<int32_t>(k10.size());
  EXPECT_EQ(ESC(esc_session_build)(nullptr, "10", k10.data(), n, out.data(), ESC_LINE_CAPACITY), ESC_BAD_CALL);
  // With a null session the call refuses and still writes an empty string.
  EXPECT_EQ(out[0], '\0');
  EXPECT_EQ(ESC(esc_session_build)(s, nullptr, k10.data(), n, out.data(), ESC_LINE_CAPACITY), ESC_BAD_CALL);
  EXPECT_EQ(ESC(esc_session_build)(s, "10", nullptr, n, out.data(), ESC_LINE_CAPACITY), ESC_BAD_CALL);
  EXPECT_EQ(ESC(esc_session_build)(s, "10", k10.data(), n, nullptr, ESC_LINE_CAPACITY), ESC_BAD_CALL);
  // A buffer below the stated size: nothing built, so nothing counted and lost.
  EXPECT_EQ(ESC(esc_session_build)(s, "10", k10.data(), n, out.data(), 200), ESC_BAD_CALL);
  // A capacity of 10 is too small for a totals line, so the call refuses.
  EXPECT_EQ(ESC(esc_session_totals_line)(s, 0, out.data(), 10), ESC_BAD_CALL);
  EXPECT_EQ(ESC(esc_session_ead)(nullptr, out.data(), ESC_LINE_CAPACITY), ESC_BAD_CALL);
  // An unknown builder and a wrong field count are refused with a text, and neither counts a line.
  EXPECT_EQ(build(s, "99", {}).text, "-1   no record builder Registro99");
  EXPECT_EQ(build(s, "11", {"s\xF3 um"}).text, "-1   Registro11 takes 7 fields, 1 given");
  // Null fields read as empty; none of the misuse above was counted.
  const Answer head = build(s, "10", k10);
  EXPECT_EQ(head.code, ESC_ACCEPTED) << head.text;
  // The seven null fields read as empty strings, so record 11 is refused and not counted.
  EXPECT_EQ(build(s, "11", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}).code, ESC_REFUSED);
  // The totals are those of a session that took record 10 alone.
  EscSession* alone = open(kData.c_str());
  build(alone, "10", k10);
  std::array<char, ESC_LINE_CAPACITY> expected{};
  ASSERT_EQ(ESC(esc_session_totals_line)(alone, 0, expected.data(), ESC_LINE_CAPACITY), ESC_ACCEPTED);
  ASSERT_EQ(ESC(esc_session_totals_line)(s, 0, out.data(), ESC_LINE_CAPACITY), ESC_ACCEPTED);
  EXPECT_EQ(std::string(out.data()), std::string(expected.data()));
  ESC(esc_session_close)(alone);
  ESC(esc_session_close)(s);
  // Closing a null handle does nothing.
  ESC(esc_session_close)(nullptr);
}

// esc_read_field turns a typed value for a 1-based field number into the text the line needs, or
// it refuses with a remark.
TEST(SessionInterface, TypedValuesAreReadByTheFieldsTable) {
  struct Case {
    const char* builder;
    int32_t arg;
    const char* typed;
    int32_t code;
    std::string value;
    std::string remark;  // a part of it
  };
  // Field 10 turns "3.412,50" into "341250", and field 3 turns an ISO date into "03012013". A sign
  // or a missing value is refused, an apostrophe is accepted with a remark, and field 17 or
  // builder "99" is a bad call.
  const std::vector<Case> cases = {
      {"50", 10, "3.412,50", ESC_ACCEPTED, "341250", ""},
      {"Registro50", 3, "2013-01-03", ESC_ACCEPTED, "03012013", ""},
      {"50", 10, "-5,00", ESC_REFUSED, "", "campo 10 (Valor Total): \"-5,00\" tem sinal"},
      {"50", 10, nullptr, ESC_REFUSED, "", "campo 10 (Valor Total): sem valor"},
      {"11", 1, "\xC1GUA D'OURO", ESC_ACCEPTED, "\xC1GUA D'OURO", "perde o caractere \"'\""},
      {"50", 17, "1", ESC_BAD_CALL, "", ""},
      {"99", 1, "1", ESC_BAD_CALL, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.builder) + " " + std::to_string(c.arg));
    std::array<char, 256> value{};
    std::array<char, 512> remark{};
    // A refusal leaves the value empty, and an accepted value may still carry a remark.
    EXPECT_EQ(ESC(esc_read_field)(c.builder, c.arg, c.typed, value.data(), 256, remark.data(), 512), c.code);
    EXPECT_EQ(std::string(value.data()), c.value);
    // The expected remark is only a part; an empty expected part matches any remark.
    EXPECT_NE(std::string(remark.data()).find(c.remark), std::string::npos) << remark.data();
  }
  // A remark cut to its buffer stays whole UTF-8 characters.
  std::array<char, 40> value{};
  std::array<char, 12> small{};
  // The remark is cut to fit 12 bytes, NUL included.
  EXPECT_EQ(ESC(esc_read_field)("50", 7, "-5", value.data(), 40, small.data(), 12), ESC_REFUSED);
  // "campo 7 (N" is 10 bytes; the two-byte "ú" would need 13 with the NUL, so it is dropped whole.
  EXPECT_EQ(std::string(small.data()), "campo 7 (N");  // not half of the "ú" of "Número"
  // A value buffer of capacity 0 makes the call a bad call.
  EXPECT_EQ(ESC(esc_read_field)("50", 10, "1,00", value.data(), 0, nullptr, 0), ESC_BAD_CALL);

  std::array<char, 64> name{};
  int32_t kind = -1, width = -1, decimals = -1;
  // Field 10 is an amount of 13 digits with 2 decimals, so "3.412,50" fills it as "0000000341250".
  ASSERT_EQ(ESC(esc_field_info)("50", 10, name.data(), 64, &kind, &width, &decimals), ESC_ACCEPTED);
  EXPECT_EQ(std::string(name.data()), "Valor Total");
  EXPECT_EQ(kind, ESC_FIELD_AMOUNT);
  EXPECT_EQ(width, 13);
  EXPECT_EQ(decimals, 2);
  // The name, width and decimals outputs may be null when only the kind is wanted.
  ASSERT_EQ(ESC(esc_field_info)("50", 3, nullptr, 0, &kind, nullptr, nullptr), ESC_ACCEPTED);
  EXPECT_EQ(kind, ESC_FIELD_DATE);
  // Field numbers start at 1, so field 0 is a bad call.
  EXPECT_EQ(ESC(esc_field_info)("50", 0, nullptr, 0, &kind, nullptr, nullptr), ESC_BAD_CALL);
}

}  // namespace
