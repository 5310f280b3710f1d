// The built shared library, loaded with dlopen as a host loads it, and ShortString and
// wide-string values laid out as a host lays them out.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "escriturador.h"

namespace boundary_test {

class Library {
 public:
  static Library& get() {
    static Library lib;
    return lib;
  }
  void* handle() const { return handle_; }
  // The export `name`, cast to the type of its declaration in the header.
  template <class F>
  F* fn(const char* name) const {
    void* p = dlsym(handle_, name);
    if (p == nullptr) throw std::runtime_error(std::string("missing export ") + name);
    return reinterpret_cast<F*>(p);
  }

 private:
  Library() : handle_(dlopen(ESCRITURADOR_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) throw std::runtime_error(dlerror());
  }
  void* handle_;
};

// Typed access by the export's own name: CALL(Verifica_CPF)(&s).
#define ESC(name) (boundary_test::Library::get().fn<decltype(::name)>(#name))

// A full 256-byte ShortString.
struct Short {
  std::array<unsigned char, 256> bytes{};
  Short() = default;
  Short(std::string_view s) {  // NOLINT: converting on purpose
    std::size_t n = s.size() > 255 ? 255 : s.size();
    bytes[0] = static_cast<unsigned char>(n);
    std::memcpy(bytes.data() + 1, s.data(), n);
  }
  ShortString* ptr() { return bytes.data(); }
  std::string str() const { return std::string(reinterpret_cast<const char*>(bytes.data() + 1), bytes[0]); }
};

// A wide string made by the library's own allocator and released on scope exit.
class Wide {
 public:
  Wide() = default;
  explicit Wide(std::u16string_view s)
      : s_(ESC(Aloca_WideString)(reinterpret_cast<const WideChar*>(s.data()),
                                 static_cast<int32_t>(s.size()))) {}
  Wide(const Wide&) = delete;
  Wide& operator=(const Wide&) = delete;
  ~Wide() { ESC(Libera_WideString)(s_); }
  WideString get() const { return s_; }
  WideString* out() { return &s_; }
  std::u16string str() const {
    if (s_ == nullptr) return {};
    int32_t len;
    std::memcpy(&len, reinterpret_cast<const char*>(s_) - 4, 4);
    return std::u16string(reinterpret_cast<const char16_t*>(s_), static_cast<std::size_t>(len));
  }

 private:
  WideString s_ = nullptr;
};

// The library seeks its reference files beside the executable that loaded it; every
// test process writes the same small tables there, each through a rename, so readers
// never see half a file.
inline void install_reference_files() {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  std::filesystem::path dir = std::filesystem::path(std::string(self, n)).parent_path();
  auto put = [&](const char* name, const char* text) {
    auto tmp = dir / (std::string(name) + "." + std::to_string(getpid()));
    std::ofstream(tmp, std::ios::binary) << text;
    std::filesystem::rename(tmp, dir / name);
  };
  put("cfop.res", "CFOP DESCRICAO\r\n1102 Compra para comercializacao\r\n5102 Venda de mercadoria\r\n");
  put("ncm.res", "NCM DESCRICAO\r\n22021000 Aguas minerais\r\n");
}

// Calls a builder of ShortString fields with `fields` (Windows-1252 bytes) and returns
// its result.
template <class... A, std::size_t... I>
std::string call(void (*fn)(ShortString*, A...), const std::vector<std::string>& fields,
                 std::index_sequence<I...>) {
  std::vector<Short> shorts(fields.begin(), fields.end());
  Short out;
  fn(out.ptr(), shorts[I].ptr()...);
  return out.str();
}
template <class... A>
std::string call(void (*fn)(ShortString*, A...), const std::vector<std::string>& fields) {
  if (fields.size() != sizeof...(A)) return "wrong number of fields";
  return call(fn, fields, std::index_sequence_for<A...>{});
}

}  // namespace boundary_test
