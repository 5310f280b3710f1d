/*
 * Tests the EAD line, which is "EAD" followed by the first 16 hex digits of an MD5 over the
 * accepted E lines of the session. Each test builds lines through the fixture's run or accept,
 * then compares RegistroEAD's text with what JoinedDigest computes from the same lines. The tests
 * show that refused lines leave the digest unchanged, that EAD is allowed once per session, and
 * that EAD needs both an open session and an accepted E00. restart ends the session and opens a
 * new one, so a later step starts from an empty list.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ecf_fixture.hpp"
#include "format/md5.hpp"
#include "records/ecf/ead.hpp"
#include "session/session.hpp"

namespace esc::testing {
namespace {

using namespace layouts;

// The digest the plain way: the lines joined by CR LF, every character of code 32 or
// below cut from both ends, each remaining character as two bytes, low byte first.
std::string JoinedDigest(const std::vector<std::string>& lines) {
  // Every line, the last one included, gets CR LF here; the trimming below then removes the final
  // CR LF and any trailing spaces of the last line. For one E00 ending in padding, "E00…  \r\n"
  // becomes "E00…".
  std::u16string text;
  for (const std::string& line : lines) text += AnsiToUtf16(line) + u"\r\n";
  std::size_t first = 0, last = text.size();
  while (first < last && text[first] <= 32) ++first;
  while (last > first && text[last - 1] <= 32) --last;
  // Characters are encoded low byte first, so 'E' (0x45) gives the bytes 0x45 0x00.
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = first; i < last; ++i) {
    bytes.push_back(static_cast<std::uint8_t>(text[i] & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(text[i] >> 8));
  }
  Md5 md5;
  md5.update(bytes.data(), bytes.size());
  return md5.finish_hex();
}

class EADTest : public RecordTest {
 protected:
  // Runs a builder and expects it to be accepted. The text is returned even on a refusal, so the
  // test goes on and its failures stay visible.
  std::string accept(const Layout& l, const std::vector<std::string>& args) {
    Built b = run(l, args);
    EXPECT_TRUE(b.accepted) << b.text;
    return b.text;
  }
  // Finaliza_SIntegra drops the E file, so the next E00 starts a fresh list and the EAD once-only
  // rule starts over. The trailing slash is part of the path given to Inicia_SIntegra.
  void restart() {
    Finaliza_SIntegra(s);
    Inicia_SIntegra(s, dir_.string() + "/");
  }
};

// This is the reply to a second RegistroEAD call in one session. ansi converts it before
// comparing.
const std::string kTwice =
    "-1   Só deve haver 1(um) RegistroEAD no arquivo do Sintegra :: Função RegistroEAD chamada "
    "mais de 1(uma) vez";

TEST_F(EADTest, OverTheE00LineAlone) {
  const std::string e00 = accept(RegistroE00, registroE00());
  Built ead = RegistroEAD(s);
  ASSERT_TRUE(ead.accepted) << ead.text;
  // The line ends in a text field: its trailing spaces are not digested.
  ASSERT_EQ(e00.back(), ' ');
  EXPECT_EQ(ead.text, "EAD" + JoinedDigest({e00}).substr(0, 16));
  // The same figure from outside this library (Python's hashlib).
  EXPECT_EQ(ead.text, "EADF828BA2B4519190E");
  EXPECT_EQ(s.count(Counter::EAD), 1);
  EXPECT_EQ(s.e_file->lines(), 1u);  // the EAD line is not one of them
}

TEST_F(EADTest, OverThreeLinesJoinedWithoutABreakAtTheEnd) {
  std::vector<std::string> lines = {accept(RegistroE00, registroE00()),
                                    accept(RegistroE01, registroE01()),
                                    accept(RegistroE02, registroE02())};
  Built ead = RegistroEAD(s);
  ASSERT_TRUE(ead.accepted) << ead.text;
  EXPECT_EQ(ead.text, "EAD" + JoinedDigest(lines).substr(0, 16));
  EXPECT_EQ(ead.text.size(), 19u);
  // Lines refused along the way are not in it.
  restart();
  accept(RegistroE00, registroE00());
  // The second E00 is refused by its once-per-session rule. The E02 is refused because its fourth
  // argument, "1", fails the CNPJ check.
  EXPECT_FALSE(run(RegistroE00, registroE00()).accepted);
  accept(RegistroE01, registroE01());
  EXPECT_FALSE(run(RegistroE02, with(registroE02(), 4, "1")).accepted);
  accept(RegistroE02, registroE02());
  EXPECT_EQ(RegistroEAD(s).text, ead.text);
}

TEST_F(EADTest, FollowsEveryCharacterOfTheLines) {
  // Each call starts a fresh session with the same four lines, varying only the E12 arguments, and
  // returns the EAD text.
  auto file = [&](const std::vector<std::string>& e12) {
    restart();
    accept(RegistroE00, registroE00());
    accept(RegistroE01, registroE01());
    accept(RegistroE12, e12);
    accept(RegistroE15, registroE15());
    return RegistroEAD(s).text;
  };
  const std::string first = file(registroE12());
  EXPECT_EQ(file(registroE12()), first);
  // A one-digit change in argument 6 (4567 to 4568), or N to S in argument 12, must each give
  // another digest.
  EXPECT_NE(file(with(registroE12(), 6, "4568")), first);
  EXPECT_NE(file(with(registroE12(), 12, "S")), first);
}

TEST_F(EADTest, OncePerSession) {
  accept(RegistroE00, registroE00());
  const std::string first = RegistroEAD(s).text;
  // A line added after the first EAD does not make a second EAD allowed.
  accept(RegistroE13, registroE13());
  Built second = RegistroEAD(s);
  EXPECT_FALSE(second.accepted);
  EXPECT_EQ(second.text, ansi(kTwice));
  EXPECT_EQ(s.count(Counter::EAD), 1);
  // The next session has its own.
  restart();
  accept(RegistroE00, registroE00());
  EXPECT_EQ(RegistroEAD(s).text, first);
}

TEST_F(EADTest, WithoutAnE00ItIsRefused) {
  const std::string message =
      "-99  RegistroE00 não informado :: Função RegistroEAD chamada antes da RegistroE00";
  EXPECT_EQ(RegistroEAD(s).text, ansi(message));
  // An E00 refused because its argument 9 is "1" starts no list, so EAD still gets the -99 reply.
  EXPECT_FALSE(run(RegistroE00, with(registroE00(), 9, "1")).accepted);
  EXPECT_EQ(RegistroEAD(s).text, ansi(message));
  EXPECT_EQ(s.count(Counter::EAD), 0);
  EXPECT_FALSE(s.e_file.has_value());
  accept(RegistroE00, registroE00());
  EXPECT_TRUE(RegistroEAD(s).accepted);
}

TEST_F(EADTest, OutsideASession) {
  accept(RegistroE00, registroE00());
  Finaliza_SIntegra(s);
  // kNotStarted is the reply while no session is open, and the EAD count stays at 0.
  EXPECT_EQ(RegistroEAD(s).text, std::string(kNotStarted));
  EXPECT_EQ(s.count(Counter::EAD), 0);
}

}  // namespace
}  // namespace esc::testing
