/*
 * Checks the Md5 hasher against known digests, against itself when fed in chunks with digests
 * taken along the way, and against the system's md5sum over random buffers of many lengths. HexOf,
 * one update of a whole buffer, is the reference the other tests compare with. Calcula_Hash_MD5
 * and Md5Hex are checked to trim blanks and control characters from both ends, digest the UTF-16LE
 * bytes of what remains and answer in upper-case hex.
 */
#include "format/md5.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace esc {
namespace {

// The whole buffer goes in one update, so any digest built from several updates can be compared
// with this one.
std::string HexOf(std::string_view bytes) {
  Md5 md5;
  md5.update(bytes.data(), bytes.size());
  return md5.finish_hex();
}

// RFC 1321, appendix A.5.
TEST(Md5, RfcTestSuite) {
  struct Case {
    std::string input;
    const char* digest;
  };
  const Case cases[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"a", "0CC175B9C0F1B6A831C399E269772661"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
      {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "D174AB98D277D9F5A5611C2C9F419D9F"},
      {"1234567890123456789012345678901234567890"
       "1234567890123456789012345678901234567890",
       "57EDF4A22BE3C955AC49DA2E2107B67A"},
  };
  for (const Case& c : cases) EXPECT_EQ(HexOf(c.input), c.digest) << '"' << c.input << '"';
}

TEST(Md5, ChunkedUpdatesAndRepeatedFinishGiveTheWholeDigest) {
  // A fixed seed gives the same 1000 bytes on every run, so a failure reproduces.
  std::mt19937 rng(1321);
  std::string data(1000, '\0');
  for (char& c : data) c = static_cast<char>(rng());
  const std::string whole = HexOf(data);

  // The sizes sit around the 64-byte block: with chunk 65 a block boundary falls inside each
  // update, and 1 and 3 split a block into many pieces.
  for (std::size_t chunk : {1u, 3u, 55u, 63u, 64u, 65u, 127u}) {
    Md5 md5;
    for (std::size_t i = 0; i < data.size(); i += chunk) {
      // The last piece is shorter: for chunk 65, fifteen pieces cover 975 bytes and the sixteenth
      // takes the remaining 25.
      std::size_t n = std::min(chunk, data.size() - i);
      md5.update(data.data() + i, n);
      // A digest in passing must not disturb the running state.
      EXPECT_EQ(md5.finish_hex(), HexOf(std::string_view(data).substr(0, i + n)));
    }
    EXPECT_EQ(md5.finish_hex(), whole) << "chunk " << chunk;
    // A second finish must answer the same, so finishing does not consume or pad the running
    // state.
    EXPECT_EQ(md5.finish_hex(), whole) << "second finish, chunk " << chunk;
  }
}

// Digests of random buffers of every length around the padding boundaries, compared
// with the system's md5sum.
class Md5AgainstMd5sum : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes running side by side from writing to the
    // same file.
    path_ = std::filesystem::temp_directory_path() /
            ("escriturador_md5_test_" + std::to_string(getpid()));
  }
  void TearDown() override { std::filesystem::remove(path_); }

  std::string Md5sum(const std::string& data) {
    {
      // The inner scope closes the stream, flushing the bytes before md5sum reads the file.
      std::ofstream out(path_, std::ios::binary);
      out.write(data.data(), static_cast<std::streamsize>(data.size()));
    }
    std::string command = "md5sum '" + path_.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "popen failed";
    char hex[33] = {};
    // md5sum prints the 32 hex digits first; if fewer arrive, the shorter string fails the
    // comparison.
    std::size_t got = std::fread(hex, 1, 32, pipe);
    pclose(pipe);
    std::string out(hex, got);
    // md5sum writes lower case, while the digests here are upper case.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
  }

  std::filesystem::path path_;
};

TEST_F(Md5AgainstMd5sum, RandomBuffers) {
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 300; ++n) lengths.push_back(n);
  // Every length up to 300 crosses several block and padding boundaries; the longer ones sit
  // around 4096, 65536 plus 55, and 1 MiB.
  for (std::size_t n : {1000u, 4095u, 4096u, 4097u, 65536u + 55u, 1u << 20}) lengths.push_back(n);

  std::mt19937 rng(20240101);
  for (std::size_t n : lengths) {
    std::string data(n, '\0');
    for (char& c : data) c = static_cast<char>(rng());
    // ASSERT stops at the first mismatch instead of reporting hundreds of lengths.
    ASSERT_EQ(HexOf(data), Md5sum(data)) << "length " << n;
  }
}

TEST(Calcula_Hash_MD5, TrimsBlanksAtBothEnds) {
  // The text holds inner blanks and characters above ASCII, so trimming must leave the middle
  // untouched.
  const std::u16string text = u"E00 ABC \x00E7\x20AC 123";
  const std::u16string digest = Calcula_Hash_MD5(text);
  // Spaces, tabs, CR LF, NUL and 0x1F at either end are all trimmed away.
  const std::u16string padded[] = {
      u"  " + text,       text + u"   ",        u"\t" + text + u"\t",
      u"\r\n" + text + u"\r\n", std::u16string(1, u'\0') + text + u'\x1F',
      u" \r\n\t" + text + u" \x20",
  };
  for (const std::u16string& p : padded) EXPECT_EQ(Calcula_Hash_MD5(p), digest);

  // Blanks inside the text count, and so does a character just above the blanks.
  EXPECT_NE(Calcula_Hash_MD5(u"E00  ABC"), Calcula_Hash_MD5(u"E00 ABC"));
  EXPECT_NE(Calcula_Hash_MD5(text + u"!"), digest);
  // U+00A0 is not trimmed, so it changes the digest.
  EXPECT_NE(Calcula_Hash_MD5(u"\x00A0" + text), digest);
}

TEST(Calcula_Hash_MD5, DigestsUtf16LittleEndianInUpperCase) {
  struct Case {
    std::u16string text;
    std::string bytes;  // the text's UTF-16LE bytes after trimming
  };
  // All-blank text trims to nothing and digests like the empty string; U+20AC is written low byte
  // first, as AC 20.
  const Case cases[] = {
      {u"", ""},
      {u" \t\r\n ", ""},
      {u"abc", std::string("a\0b\0c\0", 6)},
      {u" E00 X  ", std::string("E\0" "0\0" "0\0" " \0" "X\0", 10)},
      {u"\x20AC\x00E7", std::string("\xAC\x20\xE7\x00", 4)},
  };
  for (const Case& c : cases) {
    std::u16string digest = Calcula_Hash_MD5(c.text);
    std::string expected = HexOf(c.bytes);
    // The digest's characters are narrowed one by one, which keeps their value because hex digits
    // are ASCII.
    EXPECT_EQ(std::string(digest.begin(), digest.end()), expected);
    EXPECT_EQ(Md5Hex(c.text), expected);
  }
  // Independent values: "abc" and "" as UTF-16LE.
  EXPECT_EQ(Md5Hex(u"  abc\r\n"), "CE1473CF80C6B3FDA8E3DFC006ADC315");
  EXPECT_EQ(Md5Hex(u"\r\n"), "D41D8CD98F00B204E9800998ECF8427E");
}

}  // namespace
}  // namespace esc
