// The checker reads a line's bytes eight at a time: whether they are text, whether the
// number and date fields hold only digits, an invoice's key packed two digits to a byte.
// Each case here puts one byte at each place of a line, so that no place, word boundary
// or byte value slips through.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "check/check.hpp"
#include "check/file.hpp"
#include "check/lines.hpp"
#include "records/catalog.hpp"
#include "records/reader.hpp"
#include "session/session.hpp"
#include "support/files.hpp"

namespace esc {
namespace {

const std::string kDir = ESCRITURADOR_SOURCE_DIR "/tests/check/";

std::vector<std::string> base_lines() { return test_files::split_crlf(test_files::read_bytes(kDir + "base.txt")); }

std::vector<Finding> check(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& l : lines) bytes += l + "\r\n";
  Session session;
  Inicia_SIntegra(session, ESCRITURADOR_SOURCE_DIR "/data/");
  return check_bytes(session, bytes);
}

bool not_text(unsigned char b) {
  return b < 0x20 || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

TEST(LineForm, EveryByteIsJudgedTextOrNotWherever) {
  // Plain letters, and the same with an accented letter, which sends its word to be
  // looked at byte by byte.
  for (const std::string filler : {"A", "\xC9"}) {
    for (std::size_t size = 1; size <= 130; size += size < 20 ? 1 : 37) {
      for (std::size_t at = 0; at < size; ++at) {
        for (unsigned b = 0; b < 256; ++b) {
          std::string line(size, 'A');
          if (filler != "A") line[(at + size / 2) % size] = filler[0];
          line[at] = static_cast<char>(b);
          const Decoded d = decode_line(line, false);
          const bool fault = not_text(static_cast<unsigned char>(b));
          ASSERT_EQ(!d.problem.empty(), fault) << "byte " << b << " at " << at << " of " << size;
          if (fault) {
            ASSERT_EQ(d.column, at + 1) << "byte " << b << " at " << at << " of " << size;
          }
          ASSERT_EQ(d.text, line);
        }
      }
    }
  }
}

TEST(LineForm, DigitsAreTheTenDigitsAlone) {
  for (std::size_t size = 0; size <= 20; ++size) {
    EXPECT_EQ(checking::digits(std::string(size, '7')), size > 0) << size;
    for (std::size_t at = 0; at < size; ++at) {
      for (unsigned b = 0; b < 256; ++b) {
        std::string s(size, '0');
        s[at] = static_cast<char>(b);
        ASSERT_EQ(checking::digits(s), b >= '0' && b <= '9') << "byte " << b << " at " << at << " of " << size;
      }
    }
  }
}

// A byte other than a digit anywhere in a number or date field of a record 50 is a FORMA
// finding on that field; the same line with a digit there stays clean of it.
TEST(LineForm, ANumberFieldWithAnythingButDigitsIsOutOfForm) {
  const std::vector<std::string> base = base_lines();
  const std::size_t k50 = 3;  // the first record 50 of base.txt
  const Layout& layout = *find_layout("Registro50");
  ASSERT_EQ(base.at(k50 - 1).size(), layout.length);
  std::size_t fields = 0;
  for (std::size_t i = 0; i < layout.fields.size(); ++i) {
    const Field& f = layout.fields[i];
    if (!(f.form == Form::Number && !f.layout_text) && f.form != Form::Date) continue;
    ++fields;
    const std::size_t column = field_column(layout, i);
    for (std::size_t at = 0; at < f.width; ++at) {
      for (const char b : {'/', ':', ' ', 'A', '\x3F', '\xB5', '\xF0', '\x80'}) {
        std::vector<std::string> lines = base;
        lines[k50 - 1][column - 1 + at] = b;
        const std::vector<Finding> found = check(lines);
        const bool forma = std::any_of(found.begin(), found.end(), [&](const Finding& x) {
          return x.line == k50 && std::string_view(x.rule->id) == "FORMA" && x.field == f.name && x.column == column;
        });
        ASSERT_TRUE(forma) << f.name << ": byte " << int(static_cast<unsigned char>(b)) << " at " << at;
      }
    }
  }
  EXPECT_GE(fields, 8u);
}

// Two records 50 are of one invoice only when CNPJ, model, series and number are all the
// same: a second record 50 of another situação differing in any one digit of them is
// another invoice and says nothing of the first.
TEST(LineForm, InvoicesDifferingInOneDigitAreTwo) {
  const std::vector<std::string> base = base_lines();
  const std::size_t k50 = 3;
  const Layout& layout = *find_layout("Registro50");
  auto column_of = [&](std::string_view name) {
    for (std::size_t i = 0; i < layout.fields.size(); ++i)
      if (layout.fields[i].name.starts_with(name)) return std::pair{field_column(layout, i), std::size_t{layout.fields[i].width}};
    ADD_FAILURE() << name;
    return std::pair{std::size_t{1}, std::size_t{0}};
  };
  const auto [situacao, situacao_width] = column_of("Situação");
  ASSERT_EQ(situacao_width, 1u);
  auto told = [&](const std::vector<std::string>& lines) {
    const std::vector<Finding> found = check(lines);
    return std::any_of(found.begin(), found.end(),
                       [&](const Finding& x) { return std::string_view(x.rule->id) == "R50-SITUACAO" && x.line == k50 + 1; });
  };
  std::vector<std::string> same = base;
  same.insert(same.begin() + k50, base[k50 - 1]);
  same[k50][situacao - 1] = same[k50][situacao - 1] == 'N' ? 'E' : 'N';
  ASSERT_TRUE(told(same));
  for (std::string_view name : {"CNPJ", "Modelo", "Número", "Série"}) {
    const auto [column, width] = column_of(name);
    ASSERT_GT(width, 0u) << name;
    for (std::size_t at = 0; at < width; ++at) {
      std::vector<std::string> other = same;
      char& c = other[k50][column - 1 + at];
      c = c >= '0' && c <= '9' ? static_cast<char>('0' + (c - '0' + 1) % 10) : c == ' ' ? '1' : ' ';
      EXPECT_FALSE(told(other)) << name << " changed at " << at;
    }
  }
}

}  // namespace
}  // namespace esc
