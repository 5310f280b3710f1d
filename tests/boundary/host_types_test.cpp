// A host that loads the library at run time and calls it only through the header's
// function-pointer types and ShortString helpers, as a C host with dlopen or
// GetProcAddress does: it writes the small file that the Pascal host, the installed C
// consumer and the Python module write too.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <type_traits>

#include "escriturador.h"

// Every Name_fn is exactly the type of a pointer to the export Name.
#define ESC_SAME_TYPE(name) static_assert(std::is_same_v<name##_fn, decltype(&::name)>, #name);
#define ESC_FUNCTION(ret, name, params) ESC_SAME_TYPE(name)
#define ESC_VALIDATOR(name, n, params) ESC_SAME_TYPE(name)
#define ESC_RECORD(name, n, params) ESC_SAME_TYPE(name)
#define ESC_RECORD_WIDE(name, n, params) ESC_SAME_TYPE(name)
#include "escriturador_exports.inc"

namespace {

const std::string kSourceDir = [] {
  std::string here = __FILE__;  // .../tests/boundary/host_types_test.cpp
  return here.substr(0, here.find_last_of('/')) + "/../..";
}();

// The file as committed beside the tests; every host must write it byte for byte.
std::string committed_small_file() {
  std::ifstream in(kSourceDir + "/tests/data/small-file.txt", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The example tables of data/ for the session opened in its scope (other tests put
// tables of their own beside the test program).
class ExampleTables {
 public:
  ExampleTables() {
    if (const char* was = std::getenv("ESCRITURADOR_TABELAS")) previous_ = was;
    setenv("ESCRITURADOR_TABELAS", (kSourceDir + "/data").c_str(), 1);
  }
  ~ExampleTables() {
    if (previous_) setenv("ESCRITURADOR_TABELAS", previous_->c_str(), 1);
    else unsetenv("ESCRITURADOR_TABELAS");
  }

 private:
  std::optional<std::string> previous_;
};

template <class F>
F symbol(void* library, const char* name) {
  void* p = dlsym(library, name);
  if (p == nullptr) throw std::runtime_error(std::string("missing export ") + name);
  return reinterpret_cast<F>(p);
}

TEST(HostTypes, SmallFileThroughFunctionPointers) {
  void* library = dlopen(ESCRITURADOR_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto inicia = symbol<Inicia_SIntegra_fn>(library, "Inicia_SIntegra");
  auto finaliza = symbol<Finaliza_SIntegra_fn>(library, "Finaliza_SIntegra");
  auto registro10 = symbol<Registro10_fn>(library, "Registro10");
  auto registro11 = symbol<Registro11_fn>(library, "Registro11");
  auto registro50 = symbol<Registro50_fn>(library, "Registro50");
  auto registro90 = symbol<Registro90_fn>(library, "Registro90");

  ShortString f[16][256];
  ShortString line[256];
  char text[256];
  std::string file;
  auto keep = [&](const char* what) {
    esc_short_text(line, text, sizeof text);
    EXPECT_NE(text[0], '-') << what << ": " << text;
    file.append(text).append("\r\n");
  };

  ExampleTables tables;
  finaliza();  // a session left open would keep its tables
  inicia();
  registro10(line, esc_short(f[0], "14572338000122"), esc_short(f[1], "254128735108"),
             esc_short(f[2], "DOCERIA E CHOCOLATES S\xC3O BENTO LTDA"),
             esc_short(f[3], "CAMPOS DO JORD\xC3O"), esc_short(f[4], "SP"),
             esc_short(f[5], "1236621845"), esc_short(f[6], "01012013"),
             esc_short(f[7], "31012013"), esc_short(f[8], "3"), esc_short(f[9], "3"),
             esc_short(f[10], "1"));
  keep("Registro10");
  registro11(line, esc_short(f[0], "AVENIDA FREI ORESTES GIRARDI"), esc_short(f[1], "1475"),
             esc_short(f[2], "LOJA 2"), esc_short(f[3], "CAPIVARI"), esc_short(f[4], "12460000"),
             esc_short(f[5], "MARIA APARECIDA DOS SANTOS"), esc_short(f[6], "1236621844"));
  keep("Registro11");
  const char* invoices[3][16] = {
      {"07351962000134", "647381200112", "03012013", "SP", "55", "1", "4521", "1101", "T",
       "341250", "325000", "58500", "0", "16250", "1800", "N"},
      {"60284715000145", "9041728636", "07012013", "PR", "55", "2", "18734", "2101", "T",
       "204600", "186000", "22320", "0", "18600", "1200", "N"},
      {"27501843000128", "86423170", "16012013", "RJ", "55", "1", "2304", "6101", "P",
       "325500", "310000", "37200", "0", "15500", "1200", "N"},
  };
  for (auto& fields : invoices) {
    for (int i = 0; i < 16; ++i) esc_short(f[i], fields[i]);
    registro50(line, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11],
               f[12], f[13], f[14], f[15]);
    keep("Registro50");
  }
  for (int32_t index = 0;; ++index) {
    registro90(line, index);
    if (line[0] > 0 && line[1] == '-') break;
    keep("Registro90");
  }
  finaliza();
  dlclose(library);

  EXPECT_EQ(file, committed_small_file());
}

TEST(HostTypes, ShortStringHelpersCutAndTerminate) {
  ShortString s[256];
  std::string long_text(300, 'x');
  EXPECT_EQ(esc_short(s, long_text.c_str())[0], 255);  // cut at 255
  EXPECT_EQ(esc_short(s, nullptr)[0], 0);               // null is empty
  esc_short_n(s, "ab\0c", 4);                            // bytes, zeros included
  char text[3];
  EXPECT_EQ(esc_short_text(s, text, sizeof text), 4u);  // the whole length
  EXPECT_STREQ(text, "ab");                              // cut to fit, terminated
}

}  // namespace
