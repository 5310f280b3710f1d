// A fiscal-printer electronic file made through the shared library, and the exported
// MD5 text digest.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "library.hpp"

namespace boundary_test {
namespace {

// Calls a record builder with one ShortString per field.
template <class Out, class... Fields, std::size_t... I>
void call_with(void (*f)(Out, Fields...), Out out, std::vector<Short>& args,
               std::index_sequence<I...>) {
  // Expands to one argument per field, args[0].ptr(), args[1].ptr() and so on, so the builder gets
  // one ShortString pointer for each of its parameters, in order.
  f(out, args[I].ptr()...);
}
template <class Out, class... Fields>
void call(void (*f)(Out, Fields...), Out out, const std::vector<std::string>& values) {
  // Each value becomes a 256-byte Short with its length byte, cut at 255 bytes.
  std::vector<Short> args(values.begin(), values.end());
  // Pads a short value list with empty ShortStrings, or drops extra values, so there is exactly
  // one argument per builder parameter; an omitted field reaches the builder with length zero,
  // just like an explicit "".
  args.resize(sizeof...(Fields));
  call_with(f, out, args, std::index_sequence_for<Fields...>{});
}

// Windows-1252 text of the Latin-1 range as UTF-16, as the library converts it.
std::u16string widen(std::string_view s) {
  std::u16string out;
  // Each byte becomes the UTF-16 unit of the same value, e.g. 0xC3 becomes U+00C3, so this matches
  // the library only for bytes whose Windows-1252 and Latin-1 meanings agree.
  for (unsigned char c : s) out.push_back(c);
  return out;
}

std::int32_t refs_of(WideString s) {
  std::int32_t refs;
  // The four bytes eight before the first character hold the reference count, in the header layout
  // that frame_test checks: code page, element size, count, length.
  std::memcpy(&refs, reinterpret_cast<const char*>(s) - 8, 4);
  return refs;
}
void set_refs(WideString s, std::int32_t refs) {
  // Writes that same count field, so a string can be given an extra reference that the library's
  // release will not free.
  std::memcpy(reinterpret_cast<char*>(s) - 8, &refs, 4);
}

const std::string kFab = "BE091110100011234567";
const std::string kModel = "MP-4000 TH FI";

// Fields in the E00 builder's parameter order; index 8 is the CNPJ that the message test replaces,
// and index 11 carries Windows-1252 accented bytes.
std::vector<std::string> e00() {
  return {kFab, "A", "1", "ECF-IF", "BEMATECH", kModel, "123", "1", "11.222.333/0001-81",
          "ISENTO", "998877", "SOFTWARE S\xC3O JO\xC3O LTDA", "PDV EXEMPLO", "1.02", "LINHA UM",
          "LINHA DOIS"};
}
std::vector<std::string> e01() {
  return {kFab, "A", "ECF-IF", "BEMATECH", kModel, "01.00.01", "15012013", "101530", "1",
          "11.222.333/0001-81", "RFD", "1", "31", "01012013", "31012013", "1.0", "01.00.00"};
}
std::vector<std::string> e02() {
  return {kFab, "A", kModel, "111.444.777-35", "110.042.490.114", "LOJA EXEMPLO LTDA",
          "RUA DAS FLORES 12", "02012013", "083000", "2", "1.234.567,89", "1"};
}
// Prepends the four fields shared by the document-level builders: serial, "A", model and "1".
std::vector<std::string> document(std::vector<std::string> rest) {
  rest.insert(rest.begin(), {kFab, "A", kModel, "1"});
  return rest;
}
std::vector<std::string> e15() {
  return document({"4567", "120", "1", "7891234567895", "A\xC7\xDA" "CAR CRISTAL 1KG", "1,000",
                   "UN", "4,50", "0", "0", "4,50", "T1800", "N", "0", "0", "0", "A", "3", "2"});
}

// UTF-16 form of the not-started message, as the builders with wide results give it.
const std::u16string kNotStarted = u"-0   Função Inicia_Sintegra não chamada";

// The refusal a builder gives when called before an accepted E00, with the builder's own name
// spliced in.
std::string before_e00(const std::string& builder) {
  return "-99  RegistroE00 n\xE3o informado :: Fun\xE7\xE3o " + builder +
         " chamada antes da RegistroE00";
}

class ElectronicFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // Ending any session first lets each test start from a new one, whatever an earlier test left
    // open.
    ESC(Finaliza_SIntegra)();
    ESC(Inicia_SIntegra)();
  }
  void TearDown() override { ESC(Finaliza_SIntegra)(); }

  Short out;
};

TEST_F(ElectronicFile, ACompleteFileClosedByItsDigest) {
  std::vector<std::u16string> lines;
  Wide w;
  // Builders with wide results write into w, replacing its previous string; ShortString builders
  // write into out, whose Windows-1252 bytes are widened before they are kept.
  call(ESC(RegistroE00), w.out(), e00());
  lines.push_back(w.str());
  call(ESC(RegistroE01), out.ptr(), e01());
  lines.push_back(widen(out.str()));
  call(ESC(RegistroE02), w.out(), e02());
  lines.push_back(w.str());
  call(ESC(RegistroE12), out.ptr(),
       document({"31", "4567", "2", "31012013", "01022013", "000512", "15.000,00", "N"}));
  lines.push_back(widen(out.str()));
  call(ESC(RegistroE13), out.ptr(), document({"31", "T18,00", "1.234,56"}));
  lines.push_back(widen(out.str()));
  call(ESC(RegistroE14), out.ptr(),
       document({"120", "4567", "15012013", "100,00", "5,00", "V", "0", "P", "95,00", "N", "0",
                 "D", "MARIA DA SILVA", ""}));
  lines.push_back(widen(out.str()));
  call(ESC(RegistroE15), w.out(), e15());
  lines.push_back(w.str());
  call(ESC(RegistroE16), out.ptr(), document({"4568", "12", "3", "1", "31", "RG", "15012013", "101500"}));
  lines.push_back(widen(out.str()));
  call(ESC(RegistroE21), out.ptr(), document({"4567", "120", "0", "DINHEIRO", "100,00", "N", "0"}));
  lines.push_back(widen(out.str()));

  // Expected widths in call order; each line is also checked to begin with its three-letter type.
  const std::size_t lengths[] = {297, 166, 272, 101, 72, 191, 267, 90, 106};
  const char16_t* types[] = {u"E00", u"E01", u"E02", u"E12", u"E13", u"E14", u"E15", u"E16", u"E21"};
  ASSERT_EQ(lines.size(), std::size(lengths));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].size(), lengths[i]) << i;
    EXPECT_EQ(lines[i].substr(0, 3), types[i]) << i;
  }
  // Wide lines carry the accented letters as their own characters.
  EXPECT_EQ(lines[0].substr(123, 22), u"SOFTWARE SÃO JOÃO LTDA");
  // ISENTO starts at offset 95 and is padded with blanks to 14 characters.
  EXPECT_EQ(lines[0].substr(95, 14), u"ISENTO        ");
  // lines[6] is the E15 line; its description starts at offset 75.
  EXPECT_EQ(lines[6].substr(75, 18), u"AÇÚCAR CRISTAL 1KG");

  // The EAD line is the digest of the lines joined by CR LF, as Calcula_Hash_MD5 gives it.
  std::u16string joined;
  // Every line, the last one included, ends with CR LF before the text is digested.
  for (const std::u16string& l : lines) joined += l + u"\r\n";
  Wide text(joined);
  Wide digest;
  ESC(Calcula_Hash_MD5)(digest.out(), text.get());
  ESC(RegistroEAD)(nullptr);  // no buffer: nothing is done, nothing used up
  ESC(RegistroEAD)(out.ptr());
  // Only the first 16 characters of the 32-character digest follow "EAD".
  EXPECT_EQ(widen(out.str()), u"EAD" + digest.str().substr(0, 16));
  // A second EAD in the same session is refused with a message instead of a line.
  ESC(RegistroEAD)(out.ptr());
  EXPECT_EQ(out.str(),
            "-1   S\xF3 deve haver 1(um) RegistroEAD no arquivo do Sintegra :: Fun\xE7\xE3o "
            "RegistroEAD chamada mais de 1(uma) vez");
}

TEST_F(ElectronicFile, WideResultsOfMessagesAndOutsideASession) {
  Wide w;
  std::vector<std::string> bad = e00();
  // A CNPJ of "1" is refused, and the message shows it zero-padded to 14 digits: 00000000000001.
  bad[8] = "1";
  call(ESC(RegistroE00), w.out(), bad);
  EXPECT_EQ(w.str(), u"-1   CNPJ ou CPF Inválido :: 00000000000001");
  // Because that E00 was refused, E15 still counts as coming before E00.
  call(ESC(RegistroE15), w.out(), e15());
  EXPECT_EQ(w.str(), widen(before_e00("RegistroE15")));

  // Once the session has ended, wide builders and RegistroEAD alike answer with the not-started
  // text.
  ESC(Finaliza_SIntegra)();
  call(ESC(RegistroE00), w.out(), e00());
  EXPECT_EQ(w.str(), kNotStarted);
  call(ESC(RegistroE02), w.out(), e02());
  EXPECT_EQ(w.str(), kNotStarted);
  ESC(RegistroEAD)(out.ptr());
  EXPECT_EQ(widen(out.str()), kNotStarted);
}

TEST_F(ElectronicFile, LinesBeforeE00AreRefused) {
  // A ShortString builder and RegistroEAD are both refused until an E00 is accepted; after that,
  // E01 gives its full 166-character line.
  call(ESC(RegistroE01), out.ptr(), e01());
  EXPECT_EQ(out.str(), before_e00("RegistroE01"));
  ESC(RegistroEAD)(out.ptr());
  EXPECT_EQ(out.str(), before_e00("RegistroEAD"));
  Wide w;
  call(ESC(RegistroE00), w.out(), e00());
  ASSERT_EQ(w.str().size(), 297u);
  call(ESC(RegistroE01), out.ptr(), e01());
  EXPECT_EQ(out.str().size(), 166u);
}

TEST_F(ElectronicFile, AWideResultReleasesWhatItsVariableHeld) {
  Wide held(u"an earlier result");
  WideString var = held.get();
  set_refs(var, 2);  // one reference is the variable's, one the test's
  // The builder releases the variable's previous string once and stores a new one; that release
  // takes held's count from 2 down to 1, so the Wide can still free it.
  call(ESC(RegistroE00), &var, e00());
  EXPECT_EQ(refs_of(held.get()), 1);
  ASSERT_NE(var, held.get());
  EXPECT_EQ(refs_of(var), 1);
  // The new string belongs to the test and must be released through the library.
  ESC(Libera_WideString)(var);

  var = held.get();
  set_refs(var, 2);
  Wide text(u"abc");
  // Calcula_Hash_MD5 treats its result variable the same way.
  ESC(Calcula_Hash_MD5)(&var, text.get());
  EXPECT_EQ(refs_of(held.get()), 1);
  ESC(Libera_WideString)(var);
}

TEST(Calcula_Hash_MD5, DigestsTheTrimmedTextAsUtf16) {
  auto md5 = [](const Wide& text) {
    Wide out;
    ESC(Calcula_Hash_MD5)(out.out(), text.get());
    return out.str();
  };
  EXPECT_EQ(md5(Wide(u"abc")), u"CE1473CF80C6B3FDA8E3DFC006ADC315");
  // Leading and trailing blanks, line breaks and control characters such as 0x01 are trimmed, so
  // this gives the digest of "abc".
  EXPECT_EQ(md5(Wide(u" \t\r\nabc \n\x01")), u"CE1473CF80C6B3FDA8E3DFC006ADC315");
  EXPECT_EQ(md5(Wide(u"ABC")), u"716774B53A92B98525BBA179A159CC71");
  // Digests come out as uppercase hexadecimal; accented text is digested as its UTF-16 code units.
  EXPECT_EQ(md5(Wide(u"Ação")), u"4EE178E526F81FBD6D32539EBC6F1A99");
  EXPECT_EQ(md5(Wide(u"a bc")), md5(Wide(u"  a bc\t")));
  EXPECT_NE(md5(Wide(u"a bc")), md5(Wide(u"abc")));  // inner blanks stay
  // Null and all-blank texts are the digest of no bytes.
  EXPECT_EQ(md5(Wide()), u"D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_EQ(md5(Wide(u" \r\n ")), u"D41D8CD98F00B204E9800998ECF8427E");
  // With no result variable and no text, the call returns without writing anything.
  ESC(Calcula_Hash_MD5)(nullptr, nullptr);
}

TEST(Calcula_Hash_MD5, NeedsNoSessionAndMayOverwriteItsOwnArgument) {
  ESC(Finaliza_SIntegra)();
  Wide w(u"abc");
  // The result variable is the argument's own variable; the correct digest shows that the text was
  // read before its old string was replaced.
  ESC(Calcula_Hash_MD5)(w.out(), w.get());
  EXPECT_EQ(w.str(), u"CE1473CF80C6B3FDA8E3DFC006ADC315");
}

}  // namespace
}  // namespace boundary_test
