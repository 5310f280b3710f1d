// Fields of a small fiscal-printer electronic file, and the lines they make.
#pragma once

#include <string>
#include <vector>

#include "fixture.hpp"

namespace esc::testing {

// A text field of width n as the line holds it.
inline std::string text(std::string s, std::size_t n) {
  // Pads with spaces or cuts to exactly n characters. For example, text("1.0", 8) is "1.0"
  // followed by five spaces.
  s.resize(n, ' ');
  return s;
}

// This 20-character value is argument 1 of every E record, and it appears unchanged right after
// the three-character record type.
inline const std::string kFab = "BE091110100011234567";
inline const std::string kModel = "MP-4000 TH FI";

// The arguments are listed in the order the builder reads them. Tests replace one by its 1-based
// position with with(): position 9 is the CNPJ or CPF and position 10 the state registration.
inline std::vector<std::string> registroE00() {
  return {kFab, "A", "1", "ECF-IF", "BEMATECH", kModel, "123", "1", "11.222.333/0001-81",
          "12.345.678-9", "998877", "SOFTWARE EXEMPLO LTDA", "PDV EXEMPLO", "1.02", "LINHA UM",
          "LINHA DOIS"};
}
inline std::vector<std::string> registroE01() {
  return {kFab, "A", "ECF-IF", "BEMATECH", kModel, "01.00.01", "15012013", "101530", "1",
          "11.222.333/0001-81", "RFD", "1", "31", "01012013", "31012013", "1.0", "01.00.00"};
}
inline std::vector<std::string> registroE02() {
  return {kFab, "A", kModel, "111.444.777-35", "110.042.490.114", "LOJA EXEMPLO LTDA",
          "RUA DAS FLORES, 12 - CENTRO - SAO PAULO", "02012013", "083000", "2", "1.234.567,89",
          "1"};
}

// The document records begin with the printer and its user.
inline std::vector<std::string> document(std::vector<std::string> rest) {
  // Every document record's arguments begin with these four values. In the built line they become
  // kDocumentHead, where "1" is written as "01".
  std::vector<std::string> args{kFab, "A", kModel, "1"};
  args.insert(args.end(), rest.begin(), rest.end());
  return args;
}
inline std::vector<std::string> registroE12() {
  return document({"31", "4567", "2", "31012013", "01022013", "000512", "15.000,00", "N"});
}
inline std::vector<std::string> registroE13() { return document({"31", "T18,00", "1.234,56"}); }
inline std::vector<std::string> registroE14() {
  return document({"120", "4567", "15012013", "100,00", "5,00", "V", "0", "P", "95,00", "N", "0",
                   "D", "MARIA DA SILVA", "111.444.777-35"});
}
inline std::vector<std::string> registroE15() {
  return document({"4567", "120", "1", "7891234567895", "REFRIGERANTE LATA 350ML", "1,000", "UN",
                   "4,50", "0", "0", "4,50", "T1800", "N", "0", "0", "0", "A", "3", "2"});
}
inline std::vector<std::string> registroE16() {
  return document({"4568", "12", "3", "1", "31", "RG", "15012013", "101500"});
}
inline std::vector<std::string> registroE21() {
  return document({"4567", "120", "0", "DINHEIRO", "100,00", "N", "0"});
}

// This is the line expected from registroE00(). Numbers lose their punctuation and are zero-padded
// ("123" becomes "000123"). Texts are space-padded. The state registration "12.345.678-9" keeps
// only its digits, left-aligned in 14. The whole line is 297 characters.
inline const std::string kLineE00 =
    "E00" + kFab + "A" + "01" + "ECF-IF " + text("BEMATECH", 20) + text(kModel, 20) + "000123" +
    "01" + "11222333000181" + "123456789     " + "00000000998877" +
    text("SOFTWARE EXEMPLO LTDA", 40) + text("PDV EXEMPLO", 40) + text("1.02", 10) +
    text("LINHA UM", 42) + text("LINHA DOIS", 42);
// Dates arrive as ddmmyyyy and are written yyyymmdd, so "15012013" becomes "20130115".
inline const std::string kLineE01 =
    "E01" + kFab + "A" + "ECF-IF " + text("BEMATECH", 20) + text(kModel, 20) +
    text("01.00.01", 10) + "20130115" + "101530" + "001" + "11222333000181" + "RFD" + "000001" +
    "000031" + "20130101" + "20130131" + text("1.0", 8) + text("01.00.00", 15);
// The amount "1.234.567,89" loses its punctuation and fills 18 digits as "000000000123456789".
inline const std::string kLineE02 =
    "E02" + kFab + "A" + text(kModel, 20) + "00011144477735" + "110042490114  " +
    text("LOJA EXEMPLO LTDA", 40) + text("RUA DAS FLORES, 12 - CENTRO - SAO PAULO", 120) +
    "20130102" + "083000" + "000002" + "000000000123456789" + "01";

// This head is 20 + 1 + 20 + 2 = 43 characters, so after the three-character type each document
// record's own fields start at column 46.
inline const std::string kDocumentHead = kFab + "A" + text(kModel, 20) + "01";
// "15.000,00" becomes the 14 digits "00000001500000".
inline const std::string kLineE12 = "E12" + kDocumentHead + "000031" + "004567" + "000002" +
                                    "20130131" + "20130201" + "000512" + "00000001500000" + "N";
// "T18,00" is kept as text padded to 7, while "1.234,56" becomes 13 digits.
inline const std::string kLineE13 =
    "E13" + kDocumentHead + "000031" + "T18,00 " + "0000000123456";
inline const std::string kLineE14 =
    "E14" + kDocumentHead + "000120" + "004567" + "20130115" + "00000000010000" +
    "0000000000500" + "V" + "0000000000000" + "P" + "00000000009500" + "N" + "0000000000000" +
    "D" + text("MARIA DA SILVA", 40) + "00011144477735";
// The description is padded to 100 characters, and the quantity "1,000" becomes "0001000".
inline const std::string kLineE15 =
    "E15" + kDocumentHead + "004567" + "000120" + "001" + text("7891234567895", 14) +
    text("REFRIGERANTE LATA 350ML", 100) + "0001000" + "UN " + "00000450" + "00000000" +
    "00000000" + "00000000000450" + "T1800  " + "N" + "0000000" + "0000000000000" +
    "0000000000000" + "A" + "3" + "2";
inline const std::string kLineE16 = "E16" + kDocumentHead + "004568" + "000012" + "000003" +
                                    "0001" + "000031" + "RG" + "20130115" + "101500";
inline const std::string kLineE21 = "E21" + kDocumentHead + "004567" + "000120" + "000000" +
                                    text("DINHEIRO", 15) + "0000000010000" + "N" +
                                    "0000000000000";

}  // namespace esc::testing
