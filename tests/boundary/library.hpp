// The built shared library, loaded with dlopen as a host loads it, and ShortString and
// wide-string values laid out as a host lays them out.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <string_view>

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

}  // namespace boundary_test
