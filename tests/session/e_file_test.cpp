#include "session/e_file.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "format/ansi.hpp"
#include "format/md5.hpp"

namespace esc {
namespace {

using Lines = std::vector<std::string>;

// The digest the plain way: every line followed by CR LF, joined, then digested as
// Calcula_Hash_MD5 digests a text.
std::string JoinedDigest(const Lines& lines) {
  std::u16string text;
  for (const std::string& line : lines) text += AnsiToUtf16(line) + u"\r\n";
  return Md5Hex(text);
}

EFile Build(const Lines& lines) {
  EFile file;
  for (const std::string& line : lines) file.append(line);
  return file;
}

std::string Describe(const Lines& lines) {
  std::string out = "{";
  for (const std::string& line : lines) {
    out += " \"";
    for (unsigned char c : line) {
      if (c < 32 || c >= 127) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        out += "\\x";
        out += kHex[c >> 4];
        out += kHex[c & 15];
      } else {
        out += static_cast<char>(c);
      }
    }
    out += '"';
  }
  return out + " }";
}

TEST(EFile, DigestEqualsTheJoinedTrimmedText) {
  const std::string long_line = std::string(300, 'x') + std::string(400, ' ');
  const Lines cases[] = {
      {},
      {""},
      {"   "},
      {"", "", ""},
      {" \t", "\r\n", ""},
      {"E00"},
      {"E00   "},
      {"   E00"},
      {"E00", "E01", "E02"},
      {"E00   ", "E01"},            // trailing blanks kept when a line follows
      {"E00 ", "", "E02"},          // an empty line between
      {"E00", "   ", "E02  "},      // a blank line between
      {"E00", "", ""},              // empty lines at the end
      {"E00  ", " \t ", "\r\n"},     // blank lines at the end
      {"", "  ", "E01", "E02"},     // blank lines before the first content
      {"  ", "  E01  ", "  E02  "},
      {"\x01" "E00\x1F", "\x1F"},
      {"E00 \xA0"},                 // no-break space is not a blank
      {"\x81\x8D\x8F\x90\x9D"},     // bytes the code page leaves undefined
      {"E15 A\xC7\xC3O \x80 \x9C\xFF"},
      {long_line, long_line},
      {std::string(1000, ' '), long_line, std::string(700, '\t')},
  };
  for (const Lines& lines : cases) {
    EFile file = Build(lines);
    EXPECT_EQ(file.digest_hex(), JoinedDigest(lines)) << Describe(lines);
    EXPECT_EQ(file.lines(), lines.size()) << Describe(lines);
  }
}

// Lines drawn mostly from blanks, so that empty and all-blank lines, blank runs across
// line breaks and leading blank lines come in every combination.
TEST(EFile, RandomLineListsMatchTheJoinedTrimmedText) {
  const std::string alphabet("  \t\r\n\0\x1F!E\x80\xA0", 12);
  std::mt19937 rng(6021);
  for (int round = 0; round < 2000; ++round) {
    Lines lines(rng() % 6);
    for (std::string& line : lines) {
      line.resize(rng() % 5);
      for (char& c : line) c = alphabet[rng() % alphabet.size()];
    }
    EFile file;
    Lines so_far;
    for (const std::string& line : lines) {
      file.append(line);
      so_far.push_back(line);
      ASSERT_EQ(file.digest_hex(), JoinedDigest(so_far)) << Describe(so_far);
    }
  }
}

TEST(EFile, KnownDigests) {
  // The line's trailing spaces are left out; accented letters are digested as UTF-16LE.
  EXPECT_EQ(Build({std::string("E00 AÇÃO   "_ansi)}).digest_hex(),
            "ABE540DC1D7967D022E07EEB253CAEBC");
  // Three lines joined by CR LF with no break after the last.
  EXPECT_EQ(Build({"E00ABC ", std::string("E01 € "_ansi), "E02  "}).digest_hex(),
            "F90496635A4556290FAD0AA4040A32DC");
  EXPECT_EQ(EFile().digest_hex(), "D41D8CD98F00B204E9800998ECF8427E");
}

TEST(EFile, OneChangedCharacterChangesTheDigest) {
  const Lines base = {"E00 PROGRAMA", "E01 IMPRESSORA", "E02 USUARIO"};
  const std::string digest = Build(base).digest_hex();
  for (std::size_t line = 0; line < base.size(); ++line) {
    for (std::size_t pos = 0; pos < base[line].size(); ++pos) {
      Lines changed = base;
      changed[line][pos] = changed[line][pos] == 'X' ? 'Y' : 'X';
      EXPECT_NE(Build(changed).digest_hex(), digest) << Describe(changed);
    }
  }
  // Moving a character across the line break changes it as well.
  EXPECT_NE(Build({"E00 PROGRAMAE", "01 IMPRESSORA", "E02 USUARIO"}).digest_hex(), digest);
}

TEST(EFile, DigestLeavesTheListUnchanged) {
  EFile file;
  file.append("E00 A  ");
  const std::string first = file.digest_hex();
  EXPECT_EQ(file.digest_hex(), first);
  file.append("E01 B");
  EXPECT_EQ(file.lines(), 2u);
  EXPECT_EQ(file.digest_hex(), JoinedDigest({"E00 A  ", "E01 B"}));
}

}  // namespace
}  // namespace esc
