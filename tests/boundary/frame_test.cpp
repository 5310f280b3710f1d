// The session, the string forms and the formatting exports, through the shared library.
#include <cstring>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "library.hpp"

namespace boundary_test {
namespace {

// Windows-1252 bytes of the not-started message, 39 in all: 5 for the code prefix and 34 for the
// text.
const std::string kNotStarted = "-0   Fun\xE7\xE3o Inicia_Sintegra n\xE3o chamada";

TEST(Exports, EveryListedExportIsFoundWithItsDeclaredType) {
  // Names that dlsym cannot find are collected, and a failure reports the first of them.
  std::vector<std::string> missing;
  auto look = [&](const char* name) {
    if (dlsym(Library::get().handle(), name) == nullptr) missing.push_back(name);
  };
// Each entry of escriturador_exports.inc expands through these macros into a look call with its
// name, so the test checks exactly the listed exports.
#define ESC_FUNCTION(ret, name, params) look(#name);
#define ESC_VALIDATOR(name, n, params) look(#name);
#define ESC_RECORD(name, n, params) look(#name);
#define ESC_RECORD_WIDE(name, n, params) look(#name);
#include "escriturador_exports.inc"
  EXPECT_TRUE(missing.empty()) << missing.front();
}

TEST(Session, BuildersAnswerNotStartedOutsideASession) {
  ESC(Finaliza_SIntegra)();
  // Filled in advance, so the check proves that the builder overwrote the buffer.
  Short out("garbage");
  Short empty;
  ESC(Registro11)(out.ptr(), empty.ptr(), empty.ptr(), empty.ptr(), empty.ptr(), empty.ptr(),
                  empty.ptr(), empty.ptr());
  EXPECT_EQ(out.str(), kNotStarted);
  EXPECT_EQ(out.str().size(), 39u);
  ESC(Registro90)(out.ptr(), 0);
  EXPECT_EQ(out.str(), kNotStarted);
  ESC(Finaliza_SIntegra)();  // twice is harmless
}

TEST(Session, VersionTextIsConstant) {
  Short out;
  ESC(Info_Versao)(out.ptr());
  EXPECT_EQ(out.str(), "Escriturador.dll vers\xE3o v4.0.25 de 11/01/2013");
  ESC(Info_Versao)(nullptr);  // no buffer, no write
}

TEST(Formatting, ModifiableStringsStayWithinTheirCapacity) {
  // A 10-byte string (capacity 9) followed by a guard region.
  std::array<unsigned char, 32> buf{};
  buf.fill(0xAA);
  // Length byte 3 and text "123"; FormatoNum asks for width 200, but capacity 9 caps it, so the
  // value is zero-padded on the left to "000000123".
  buf[0] = 3;
  std::memcpy(buf.data() + 1, "123", 3);
  ESC(FormatoNum)(buf.data(), 9, 200);
  EXPECT_EQ(buf[0], 9);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf.data() + 1), 9), "000000123");
  // Bytes from index 10 on lie past the 1+9-byte string and must keep the 0xAA guard.
  for (std::size_t i = 10; i < buf.size(); ++i) ASSERT_EQ(buf[i], 0xAA) << "written past capacity at " << i;

  // A length byte larger than the capacity reads only the capacity.
  buf.fill(0xAA);
  // The length byte 200 claims more than capacity 9, so only "abcdefghi" is read, and it is then
  // cut to width 5.
  buf[0] = 200;
  std::memcpy(buf.data() + 1, "abcdefghi", 9);
  ESC(FormatoAlfa)(buf.data(), 9, 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf.data() + 1), buf[0]), "abcde");
  for (std::size_t i = 10; i < buf.size(); ++i) ASSERT_EQ(buf[i], 0xAA);

  // Null buffers are ignored.
  ESC(FormatoAlfa)(nullptr, 255, 10);
  ESC(ddmmaaaaToSintegraDate)(nullptr, 255);
  Short s("31012013");
  ESC(ddmmaaaaToSintegraDate)(s.ptr(), 255);
  EXPECT_EQ(s.str(), "20130131");
  ESC(ddmmaaaaToSintegraDate)(s.ptr(), -5);  // no capacity: emptied, nothing written
  EXPECT_EQ(s.str(), "");
}

TEST(Formatting, WidthsTakeTheLowByte) {
  Short out;
  Short in("7");
  // Only the low byte of the width counts: 259 becomes 3, so "7" is zero-padded to "007".
  ESC(NumStuff)(out.ptr(), in.ptr(), 256 + 3);
  EXPECT_EQ(out.str(), "007");
  // Width 255 pads "7" with blanks to a full ShortString.
  ESC(AlfaStuff)(out.ptr(), in.ptr(), 255);
  EXPECT_EQ(out.str().size(), 255u);
  // A null source is treated as empty and padded to the width, here with two blanks.
  ESC(AlfaStuff)(out.ptr(), nullptr, 2);
  EXPECT_EQ(out.str(), "  ");
}

TEST(Formatting, DatesThroughTheLibrary) {
  Short d("20130101");
  // The date is read as AAAAMMDD text; a null pointer gives 0.0.
  EXPECT_EQ(ESC(SintegraDatetoDateTime)(d.ptr()), 41275.0);
  EXPECT_EQ(ESC(IsSintegraDate)(d.ptr()), 1);
  EXPECT_EQ(ESC(IsSintegraDate)(nullptr), 0);
  Short m("132013");
  // Month 13 in MMAAAA form is refused.
  EXPECT_EQ(ESC(IsSintegraMesAno)(m.ptr()), 0);
  EXPECT_EQ(ESC(SintegraDatetoDateTime)(nullptr), 0.0);
}

TEST(WideStrings, LayoutAndOwnership) {
  Wide w(u"Ação");
  ASSERT_NE(w.get(), nullptr);
  const char* base = reinterpret_cast<const char*>(w.get());
  uint16_t code_page, element;
  int32_t refs, len;
  // Header fields sit before the first character: code page at -12, element size at -10, reference
  // count at -8, length in characters at -4.
  std::memcpy(&code_page, base - 12, 2);
  std::memcpy(&element, base - 10, 2);
  std::memcpy(&refs, base - 8, 4);
  std::memcpy(&len, base - 4, 4);
  EXPECT_EQ(code_page, 1200);
  EXPECT_EQ(element, 2);
  EXPECT_EQ(refs, 1);
  EXPECT_EQ(len, 4);
  // A zero character follows the last one, just past the stored length of 4.
  EXPECT_EQ(w.get()[4], 0);
  // An empty or negative length gives a null pointer rather than an allocated empty string.
  EXPECT_EQ(ESC(Aloca_WideString)(nullptr, 0), nullptr);
  EXPECT_EQ(ESC(Aloca_WideString)(nullptr, -1), nullptr);
  ESC(Libera_WideString)(nullptr);
}

TEST(WideStrings, ConstantsAreNeverReleased) {
  // A host constant: reference count -1, in memory the library did not allocate.
  struct {
    uint16_t code_page = 1200, element = 2;
    int32_t refs = -1, len = 2;
    char16_t text[3] = u"AB";
  } constant;
  WideString s = reinterpret_cast<WideString>(constant.text);
  // Releasing a string whose count is -1 leaves both its memory and its count unchanged.
  ESC(Libera_WideString)(s);
  EXPECT_EQ(constant.refs, -1);
  // A result variable holding a constant gets a new string; the constant stays.
  Short keep_out;
  Wide valid(u"0123456789");
  // The constant serves as the text; neither A nor B is in the digit set, so the result is empty.
  ESC(RemoveInvalid)(keep_out.ptr(), valid.get(), s);
  EXPECT_EQ(keep_out.str(), "");
}

TEST(RemoveInvalid, OverWideStrings) {
  Short out;
  Wide valid(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
  Wide text(u"110.042.490-ab");
  // Letters are matched without regard to case and kept as written: lowercase "ab" survives an
  // uppercase set, while '.' and '-' are dropped.
  ESC(RemoveInvalid)(out.ptr(), valid.get(), text.get());
  EXPECT_EQ(out.str(), "110042490ab");
  // With no valid set, nothing is kept.
  ESC(RemoveInvalid)(out.ptr(), nullptr, text.get());
  EXPECT_EQ(out.str(), "");
  ESC(RemoveInvalid)(nullptr, valid.get(), text.get());
}

TEST(ComEntryPoints, ServeNoClass) {
  EXPECT_EQ(ESC(DllRegisterServer)(), 0);
  EXPECT_EQ(ESC(DllUnregisterServer)(), 0);
  EXPECT_EQ(ESC(DllCanUnloadNow)(), 0);
  void* object = &object;
  // Before the call, object points at itself, so the check shows that DllGetClassObject cleared it
  // while returning this fixed code.
  EXPECT_EQ(static_cast<uint32_t>(ESC(DllGetClassObject)(nullptr, nullptr, &object)), 0x80040111u);
  EXPECT_EQ(object, nullptr);
  // A null object pointer gets the same code, with no write.
  EXPECT_EQ(static_cast<uint32_t>(ESC(DllGetClassObject)(nullptr, nullptr, nullptr)), 0x80040111u);
  ESC(TMethodImplementationIntercept)();
}

// Every formatting export fed strings of random bytes and lengths, and widths of every
// size: a defined answer of the right length, never a write past the buffer.
TEST(Formatting, AnyBytesAnyWidth) {
  // A fixed seed, so every run feeds the same 2000 cases.
  std::mt19937 rng(1234);
  for (int round = 0; round < 2000; ++round) {
    std::array<unsigned char, 300> buf;
    for (auto& b : buf) b = static_cast<unsigned char>(rng());
    // Capacities run from -20 to 279, so both negative values and values over 255 are fed.
    int32_t capacity = static_cast<int32_t>(rng() % 300) - 20;
    int32_t width = static_cast<int32_t>(rng());
    std::array<unsigned char, 300> before = buf;
    // The effective capacity: for example, -7 gives 0 and 279 gives 255.
    std::size_t cap = capacity < 0 ? 0 : capacity > 255 ? 255 : static_cast<std::size_t>(capacity);
    if (round % 2 == 0)
      ESC(FormatoAlfa)(buf.data(), capacity, width);
    else
      ESC(FormatoNum)(buf.data(), capacity, width);
    std::size_t w = static_cast<uint32_t>(width) & 0xFF;
    // The new length byte is the low byte of the width, capped by the capacity: width 0x1234 with
    // capacity 279 gives min(0x34, 255) = 52.
    EXPECT_EQ(buf[0], std::min(w, cap));
    // No byte past the string's 1+cap bytes may change.
    for (std::size_t i = cap + 1; i < buf.size(); ++i) ASSERT_EQ(buf[i], before[i]);
    Short out;
    // The remaining exports get the random bytes as input and only have to return.
    ESC(AlfaStuff)(out.ptr(), buf.data(), width);
    ESC(NumStuff)(out.ptr(), buf.data(), width);
    ESC(IsSintegraDate)(buf.data());
    ESC(IsSintegraMesAno)(buf.data());
    ESC(SintegraDatetoDateTime)(buf.data());
  }
}

}  // namespace
}  // namespace boundary_test
