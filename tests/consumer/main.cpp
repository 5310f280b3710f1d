// A C++ host of the installed library: the same small SINTEGRA file as main.c, through
// sessions of the C++ API, written to the path it is given.
//
//   arquivo_pequeno_cpp SAIDA
//
// The reference tables come from the folder named by ESCRITURADOR_TABELAS.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "escriturador.hpp"

int main(int argc, char** argv) {
  if (argc != 2 || std::getenv("ESCRITURADOR_TABELAS") == nullptr) {
    std::cerr << "usage: ESCRITURADOR_TABELAS=PASTA arquivo_pequeno_cpp SAIDA\n";
    return 2;
  }
  escriturador::Session s(std::getenv("ESCRITURADOR_TABELAS"));
  std::string file;
  auto keep = [&](const escriturador::Line& line) {
    if (!line) {
      std::cerr << line.error().message << " (" << line.error().field << ")\n";
      return false;
    }
    file += *line + "\r\n";
    return true;
  };
  bool ok = keep(s.Registro10("14572338000122", "254128735108", "DOCERIA E CHOCOLATES S\xC3O BENTO LTDA",
                              "CAMPOS DO JORD\xC3O", "SP", "1236621845", "01012013", "31012013", "3",
                              "3", "1")) &&
            keep(s.Registro11("AVENIDA FREI ORESTES GIRARDI", "1475", "LOJA 2", "CAPIVARI", "12460000",
                              "MARIA APARECIDA DOS SANTOS", "1236621844")) &&
            keep(s.Registro50("07351962000134", "647381200112", "03012013", "SP", "55", "1", "4521",
                              "1101", "T", "341250", "325000", "58500", "0", "16250", "1800", "N")) &&
            keep(s.Registro50("60284715000145", "9041728636", "07012013", "PR", "55", "2", "18734",
                              "2101", "T", "204600", "186000", "22320", "0", "18600", "1200", "N")) &&
            keep(s.Registro50("27501843000128", "86423170", "16012013", "RJ", "55", "1", "2304", "6101",
                              "P", "325500", "310000", "37200", "0", "15500", "1200", "N"));
  if (!ok) return 1;
  for (const std::string& line : s.totals()) file += line + "\r\n";
  std::ofstream out(argv[1], std::ios::binary);
  out << file;
  return out.good() ? 0 : 1;
}
