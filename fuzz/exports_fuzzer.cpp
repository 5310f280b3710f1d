// Every export, called with arguments made from the fuzz input as a careless host makes
// them: ShortStrings whose length byte lies about the text behind it, null pointers,
// capacities and widths out of range, wide strings of odd lengths, constants and nulls.
// Record builders and validators come from the one export list with their arities, so
// a record added there is fuzzed at the next build; the other exports are handled one
// by one in call_function(), whose switch names every one of them.
//
// Besides the sanitizers, each call is checked: nothing written past a result buffer
// (canary bytes), no argument changed, the not-started message without a session, a
// record's line whole (its type and length) or else a numbered message, Booleans 0 or
// 1, formatted fields of their width.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "format/ansi.hpp"
#include "host.hpp"
#include "records/engine.hpp"
#include "records/layouts.hpp"

namespace {

using esc::operator""_ansi;
using fuzz::Fenced;
using fuzz::fail;

// Values that get past the first checks of many records, mixed with raw input bytes.
constexpr std::string_view kWords[] = {
    "11222333000181", "11.222.333/0001-81", "529.982.247-25", "52998224725", "529982247250",
    "ISENTO", "110.042.490.114", "110042490114", "SP", "RJ", "MG", "PB", "01012013",
    "31012013", "15012013", "30121899", "20130115", "012013", "5102", "1102", "5405",
    "22021000", "8471.30.12", "N", "S", "E", "X", "P", "T", "1", "2", "3", "0", "01", "55",
    "65", "100,00", "18,00", "1800", "RFD", "01310-100", "ECF-IF", "BE091110100011234567",
    "A", "UN", "DINHEIRO", "000", "090", "1,000", "T1800", "RG", "101530", "",
    " ", "\t\r\n", "\xC3\xC7\xE3\xE7\x80\x81\x9F\xFF", "99999999999999999999"};

bool g_open = false;  // whether this process's session is open, as the target left it

// ShortString arguments -------------------------------------------------------------

// One ShortString argument: a full 256-byte variable, or a null pointer.
struct Arg {
  fuzz::Short value;
  bool null = false;
  const ShortString* ptr() const { return null ? nullptr : value.bytes.data(); }
};

std::string text_of(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0: return std::string(kWords[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kWords) - 1)]);
    case 1: {  // a word with raw bytes after it
      std::string s(kWords[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kWords) - 1)]);
      return s + in.ConsumeRandomLengthString(16);
    }
    default: return in.ConsumeRandomLengthString(255);
  }
}

Arg make_arg(FuzzedDataProvider& in) {
  Arg a;
  int mode = in.ConsumeIntegralInRange<int>(0, 15);
  if (mode == 0) {
    a.null = true;
    return a;
  }
  // Bytes after the text are what a host's variable happens to hold there.
  std::memset(a.value.bytes.data(), mode & 1 ? 0xEE : 0, a.value.bytes.size());
  a.value.set(text_of(in));
  if (mode == 1) a.value.bytes[0] = in.ConsumeIntegral<std::uint8_t>();  // a lying length byte
  return a;
}

struct Args {
  std::vector<Arg> items;
  std::vector<const ShortString*> ptrs;
  std::vector<fuzz::Short> before;

  Args(FuzzedDataProvider& in, std::size_t n) {
    items.reserve(n);
    for (std::size_t i = 0; i < n; ++i) items.push_back(make_arg(in));
    for (const Arg& a : items) {
      ptrs.push_back(a.ptr());
      before.push_back(a.value);
    }
  }
  // Arguments are read, never written.
  void check(const char* what) const {
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i].value.bytes != before[i].bytes) fail("a ShortString argument was changed", what);
  }
};

// Wide strings ------------------------------------------------------------------------

std::u16string units_of(FuzzedDataProvider& in) {
  std::u16string u;
  std::size_t n = in.ConsumeIntegralInRange<std::size_t>(0, 300);
  for (std::size_t i = 0; i < n && in.remaining_bytes() > 0; ++i) {
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
      case 0: u.push_back(in.ConsumeIntegral<char16_t>()); break;                // anything, surrogates too
      case 1: u.push_back(static_cast<char16_t>(in.ConsumeIntegralInRange<int>(0, 32))); break;
      default: u.push_back(static_cast<char16_t>(in.ConsumeIntegralInRange<int>(33, 255))); break;
    }
  }
  return u;
}

// A wide-string argument: null, made by the library's allocator, or a constant (count
// -1) laid out by hand, its length always that of its allocation.
class WideArg {
 public:
  explicit WideArg(FuzzedDataProvider& in) {
    int mode = in.ConsumeIntegralInRange<int>(0, 7);
    if (mode == 0) return;
    std::u16string u = units_of(in);
    if (mode == 1 && !u.empty()) {  // from the allocator, text null: zeros
      s_ = Aloca_WideString(nullptr, static_cast<int32_t>(u.size()));
    } else if (mode == 2) {        // a constant of the host's run-time
      constant_ = true;
      block_ = static_cast<unsigned char*>(std::malloc(sizeof(fuzz::WideHeader) + (u.size() + 1) * 2));
      // Only the length and the count matter; the code page and element size may be odd.
      fuzz::WideHeader h{1200, 2, -1, static_cast<int32_t>(u.size())};
      if (in.ConsumeIntegralInRange<int>(0, 3) == 0) {
        h.code_page = in.ConsumeIntegral<std::uint16_t>();
        h.element_size = in.ConsumeIntegral<std::uint16_t>();
      }
      std::memcpy(block_, &h, sizeof h);
      std::memcpy(block_ + sizeof h, u.data(), u.size() * 2);
      std::memset(block_ + sizeof h + u.size() * 2, 0, 2);
      s_ = reinterpret_cast<WideString>(block_ + sizeof h);
    } else if (!u.empty()) {
      s_ = Aloca_WideString(reinterpret_cast<const WideChar*>(u.data()), static_cast<int32_t>(u.size()));
      if (s_ == nullptr) fail("Aloca_WideString refused a sound length");
      if (fuzz::wide_text(s_) != u) fail("Aloca_WideString did not copy the text");
    }
    if (s_ != nullptr) {
      text_ = fuzz::wide_text(s_);
      header_ = fuzz::wide_header(s_);
    }
  }
  WideArg(const WideArg&) = delete;
  WideArg& operator=(const WideArg&) = delete;
  ~WideArg() {
    if (constant_)
      std::free(block_);
    else
      Libera_WideString(s_);
  }
  WideString get() const { return s_; }
  // Borrowed for the call: header and text as they were.
  void check(const char* what) const {
    if (s_ == nullptr) return;
    fuzz::WideHeader h = fuzz::wide_header(s_);
    if (std::memcmp(&h, &header_, sizeof h) != 0 || fuzz::wide_text(s_) != text_)
      fail("a wide-string argument was changed", what);
  }

 private:
  WideString s_ = nullptr;
  bool constant_ = false;
  unsigned char* block_ = nullptr;
  std::u16string text_;
  fuzz::WideHeader header_{};
};

// A wide result variable: null, holding a string that the call must release first, or
// holding a constant, which it must leave alone (ours to free).
class WideOut {
 public:
  explicit WideOut(FuzzedDataProvider& in) {
    std::u16string u = u"antes";
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
      case 0:
      case 1: break;
      case 2:
        s_ = Aloca_WideString(reinterpret_cast<const WideChar*>(u.data()), static_cast<int32_t>(u.size()));
        break;
      default: {
        constant_ = static_cast<unsigned char*>(std::malloc(sizeof(fuzz::WideHeader) + (u.size() + 1) * 2));
        fuzz::WideHeader h{1200, 2, -1, static_cast<int32_t>(u.size())};
        std::memcpy(constant_, &h, sizeof h);
        std::memcpy(constant_ + sizeof h, u.c_str(), (u.size() + 1) * 2);
        s_ = reinterpret_cast<WideString>(constant_ + sizeof h);
        break;
      }
    }
  }
  WideOut(const WideOut&) = delete;
  WideOut& operator=(const WideOut&) = delete;
  ~WideOut() {
    if (constant_ == nullptr || s_ != reinterpret_cast<WideString>(constant_ + sizeof(fuzz::WideHeader)))
      Libera_WideString(s_);
    if (constant_ != nullptr) {
      fuzz::WideHeader h;
      std::memcpy(&h, constant_, sizeof h);
      if (h.ref_count != -1) fail("a constant's reference count was changed");
      std::free(constant_);
    }
  }
  WideString* out() { return &s_; }
  std::u16string text(const char* what) const {
    fuzz::check_wide_result(s_, what);
    return fuzz::wide_text(s_);
  }

 private:
  WideString s_ = nullptr;
  unsigned char* constant_ = nullptr;
};

// Results ----------------------------------------------------------------------------

bool is_message(std::string_view r) {
  if (r.size() < 3 || r[0] != '-' || r[1] < '0' || r[1] > '9') return false;
  std::size_t i = 1;
  while (i < r.size() && r[i] >= '0' && r[i] <= '9') ++i;
  return i < r.size() && r[i] == ' ';
}

// A record builder's answer: the not-started message without a session; with one, the
// whole line of the layout or a numbered message, never the bare success marker.
void check_record(const esc::Layout& layout, std::string_view r, std::size_t cut, const char* name) {
  if (!g_open) {
    if (r != esc::kNotStarted) fail("a record answered without a session", r);
    return;
  }
  if (r == esc::kNotStarted) fail("a record refused within a session", name);
  if (is_message(r)) return;
  std::size_t length = std::min(layout.length, cut);
  if (r.substr(0, layout.type.size()) != layout.type || r.size() != length)
    fail(name, r);
  for (unsigned char c : r)
    if (c < 32) fail("a control character in a line", r);
}

void check_bool(EscBool b, const char* name) {
  if (b > 1) fail("a Boolean other than 0 or 1", name);
}

// The table of record builders and validators, made from the export list ---------------

template <class Out, class... A>
constexpr std::size_t arity(void (*)(Out, A...)) {
  return sizeof...(A);
}
template <class... A>
constexpr std::size_t arity(EscBool (*)(A...)) {
  return sizeof...(A);
}

template <class Out, class... A, std::size_t... I>
void call_record(void (*f)(Out, A...), Out out, const ShortString* const* a, std::index_sequence<I...>) {
  f(out, a[I]...);
}
template <class... A, std::size_t... I>
EscBool call_validator(EscBool (*f)(A...), const ShortString* const* a, std::index_sequence<I...>) {
  return f(a[I]...);
}

enum class Kind { Record, WideRecord, Validator };

struct Entry {
  const char* name;
  Kind kind;
  std::size_t n;
  const esc::Layout* layout;
  void (*record)(ShortString*, const ShortString* const*);
  void (*wide)(WideString*, const ShortString* const*);
  EscBool (*validator)(const ShortString* const*);
};

#define ESC_RECORD(name, n, params)                                                        \
  {#name, Kind::Record, n, &esc::layouts::name,                                            \
   [](ShortString* out, const ShortString* const* a) {                                     \
     static_assert(arity(&::name) == n);                                                   \
     call_record(&::name, out, a, std::make_index_sequence<n>{});                          \
   },                                                                                      \
   nullptr, nullptr},
#define ESC_RECORD_WIDE(name, n, params)                                                   \
  {#name, Kind::WideRecord, n, &esc::layouts::name, nullptr,                               \
   [](WideString* out, const ShortString* const* a) {                                      \
     static_assert(arity(&::name) == n);                                                   \
     call_record(&::name, out, a, std::make_index_sequence<n>{});                          \
   },                                                                                      \
   nullptr},
#define ESC_VALIDATOR(name, n, params)                                                     \
  {#name, Kind::Validator, n, nullptr, nullptr, nullptr,                                   \
   [](const ShortString* const* a) {                                                       \
     static_assert(arity(&::name) == n);                                                   \
     return call_validator(&::name, a, std::make_index_sequence<n>{});                     \
   }},
const Entry kEntries[] = {
#include "escriturador_exports.inc"
};

void call_entry(const Entry& e, FuzzedDataProvider& in) {
  Args args(in, e.n);
  switch (e.kind) {
    case Kind::Record: {
      Fenced out(256);
      e.record(out.ptr(), args.ptrs.data());
      out.check(e.name);
      check_record(*e.layout, out.str(), 255, e.name);
      break;
    }
    case Kind::WideRecord: {
      WideOut out(in);
      e.wide(out.out(), args.ptrs.data());
      std::u16string w = out.text(e.name);
      std::string r = esc::Utf16ToAnsi(w);
      if (esc::AnsiToUtf16(r) != w) fail("a wide line outside Windows-1252", e.name);
      check_record(*e.layout, r, std::string::npos, e.name);
      break;
    }
    case Kind::Validator: {
      EscBool b = e.validator(args.ptrs.data());
      check_bool(b, e.name);
      // The reference files are read only within a session.
      std::string_view name = e.name;
      if (!g_open && b != 0 && (name == "Verifica_CFOP" || name == "Verifica_NCM"))
        fail("a reference file read without a session", name);
      break;
    }
  }
  args.check(e.name);
}

// The other exports, one case each -----------------------------------------------------

#define ESC_FUNCTION(ret, name, params) k_##name,
enum class Function {
#include "escriturador_exports.inc"
  kCount
};

// A capacity for a modifiable ShortString: mostly within 0..255, sometimes far outside.
int32_t capacity_of(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 5)) {
    case 0: return in.ConsumeIntegral<int32_t>();
    case 1: return in.ConsumeIntegralInRange<int32_t>(-3, 0);
    case 2: return 255;
    default: return in.ConsumeIntegralInRange<int32_t>(0, 300);
  }
}
int32_t width_of(FuzzedDataProvider& in) {
  return in.ConsumeBool() ? in.ConsumeIntegral<int32_t>() : in.ConsumeIntegralInRange<int32_t>(0, 64);
}

// A modifiable ShortString whose buffer holds exactly `capacity` characters (clamped as
// the library clamps it), canaries after it; its length byte may lie.
void call_modifiable(FuzzedDataProvider& in, Function f, const char* name) {
  if (in.ConsumeIntegralInRange<int>(0, 15) == 0) {
    FormatoAlfa(nullptr, 255, 10);
    FormatoNum(nullptr, 255, 10);
    ddmmaaaaToSintegraDate(nullptr, 255);
    return;
  }
  int32_t capacity = capacity_of(in);
  std::size_t cap = static_cast<std::size_t>(std::clamp<int32_t>(capacity, 0, 255));
  Fenced s(cap + 1, 0);
  std::string text = text_of(in);
  std::size_t n = std::min(text.size(), cap);
  std::memcpy(s.ptr() + 1, text.data(), n);
  s.ptr()[0] = in.ConsumeIntegralInRange<int>(0, 3) == 0 ? in.ConsumeIntegral<std::uint8_t>()
                                                         : static_cast<std::uint8_t>(n);
  int32_t width = width_of(in);
  std::size_t w = std::min<std::size_t>(static_cast<std::uint32_t>(width) & 0xFF, cap);
  switch (f) {
    case Function::k_FormatoAlfa: FormatoAlfa(s.ptr(), capacity, width); break;
    case Function::k_FormatoNum: FormatoNum(s.ptr(), capacity, width); break;
    default: ddmmaaaaToSintegraDate(s.ptr(), capacity); break;
  }
  s.check(name);
  if (s.ptr()[0] > cap) fail("a modifiable string longer than its capacity", name);
  std::string r = s.str();
  if (f == Function::k_FormatoNum &&
      (r.size() != w || !std::all_of(r.begin(), r.end(), [](char c) { return c >= '0' && c <= '9'; })))
    fail("FormatoNum of the wrong width or not digits", r);
  if (f == Function::k_FormatoAlfa && r.size() != w) fail("FormatoAlfa of the wrong width", r);
}

void call_function(Function f, FuzzedDataProvider& in) {
  switch (f) {
    case Function::k_Inicia_SIntegra:
      Inicia_SIntegra();
      g_open = true;
      break;
    case Function::k_Finaliza_SIntegra:
      Finaliza_SIntegra();
      g_open = false;
      break;
    case Function::k_Info_Versao: {
      Fenced out(256);
      Info_Versao(out.ptr());
      out.check("Info_Versao");
      if (out.str() != "Escriturador.dll versão v4.0.25 de 11/01/2013"_ansi) fail("Info_Versao", out.str());
      Info_Versao(nullptr);
      break;
    }
    case Function::k_Aloca_WideString: {
      std::u16string u = units_of(in);
      int32_t length = in.ConsumeBool() ? static_cast<int32_t>(u.size()) : in.ConsumeIntegralInRange<int32_t>(-5, 0);
      WideString s = Aloca_WideString(reinterpret_cast<const WideChar*>(u.data()), length);
      if (length <= 0) {
        if (s != nullptr) fail("Aloca_WideString of a length of 0 or less");
        break;
      }
      fuzz::check_wide_result(s, "Aloca_WideString");
      if (fuzz::wide_text(s) != u) fail("Aloca_WideString did not copy the text");
      Libera_WideString(s);
      break;
    }
    case Function::k_Libera_WideString: {
      Libera_WideString(nullptr);
      WideArg w(in);  // released by its destructor, or freed there when a constant
      // A constant is never released: its header stays as it was.
      if (w.get() != nullptr && fuzz::wide_header(w.get()).ref_count == -1) {
        Libera_WideString(w.get());
        w.check("Libera_WideString of a constant");
      }
      break;
    }
    case Function::k_RemoveInvalid: {
      WideArg valid(in), s(in);
      Fenced out(256);
      RemoveInvalid(in.ConsumeIntegralInRange<int>(0, 15) == 0 ? nullptr : out.ptr(), valid.get(), s.get());
      out.check("RemoveInvalid");
      valid.check("RemoveInvalid");
      s.check("RemoveInvalid");
      break;
    }
    case Function::k_AlfaStuff:
    case Function::k_NumStuff: {
      Args a(in, 1);
      int32_t width = width_of(in);
      Fenced out(256);
      if (f == Function::k_AlfaStuff)
        AlfaStuff(out.ptr(), a.ptrs[0], width);
      else
        NumStuff(out.ptr(), a.ptrs[0], width);
      out.check("AlfaStuff/NumStuff");
      a.check("AlfaStuff/NumStuff");
      std::size_t w = static_cast<std::uint32_t>(width) & 0xFF;
      std::size_t got = out.ptr()[0];
      if (w > 0 && got < std::min<std::size_t>(w, 255)) fail("AlfaStuff/NumStuff shorter than the width", out.str());
      if (w == 0 && got != 0) fail("AlfaStuff/NumStuff of width 0 not empty", out.str());
      break;
    }
    case Function::k_FormatoAlfa:
    case Function::k_FormatoNum:
    case Function::k_ddmmaaaaToSintegraDate:
      call_modifiable(in, f, "modifiable ShortString");
      break;
    case Function::k_SintegraDatetoDateTime: {
      Args a(in, 1);
      double d = SintegraDatetoDateTime(a.ptrs[0]);
      if (!std::isfinite(d) || d < -693593 || d > 2958465 || d != std::floor(d))
        fail("SintegraDatetoDateTime outside the calendar");
      a.check("SintegraDatetoDateTime");
      break;
    }
    case Function::k_Verifica_InscEst: {
      WideArg ie(in), uf(in);
      check_bool(Verifica_InscEst(ie.get(), uf.get()), "Verifica_InscEst");
      ie.check("Verifica_InscEst");
      uf.check("Verifica_InscEst");
      break;
    }
    case Function::k_Registro90: {
      Fenced out(256);
      int32_t index = in.ConsumeBool() ? in.ConsumeIntegral<int32_t>() : in.ConsumeIntegralInRange<int32_t>(-1, 3);
      Registro90(out.ptr(), index);
      out.check("Registro90");
      std::string r = out.str();
      if (!g_open ? r != esc::kNotStarted : !is_message(r) && (r.size() != 126 || r.substr(0, 2) != "90"))
        fail("Registro90", r);
      Registro90(nullptr, index);
      break;
    }
    case Function::k_RegistroEAD: {
      Fenced out(256);
      RegistroEAD(out.ptr());
      out.check("RegistroEAD");
      std::string r = out.str();
      if (!g_open ? r != esc::kNotStarted : !is_message(r) && (r.size() != 19 || r.substr(0, 3) != "EAD"))
        fail("RegistroEAD", r);
      break;
    }
    case Function::k_Calcula_Hash_MD5: {
      WideArg text(in);
      if (in.ConsumeBool()) {
        // The result variable holds the argument itself: a string of the allocator,
        // which the call releases once the digest is made.
        std::u16string u = units_of(in);
        WideString s = u.empty() ? nullptr
                                 : Aloca_WideString(reinterpret_cast<const WideChar*>(u.data()),
                                                    static_cast<int32_t>(u.size()));
        Calcula_Hash_MD5(&s, s);
        fuzz::check_wide_result(s, "Calcula_Hash_MD5");
        if (fuzz::wide_text(s).size() != 32) fail("Calcula_Hash_MD5 not 32 digits");
        Libera_WideString(s);
      } else {
        WideOut out(in);
        Calcula_Hash_MD5(out.out(), text.get());
        std::u16string d = out.text("Calcula_Hash_MD5");
        if (d.size() != 32 || !std::all_of(d.begin(), d.end(), [](char16_t c) {
              return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
            }))
          fail("Calcula_Hash_MD5 not 32 upper-case hexadecimal digits", esc::Utf16ToAnsi(d));
        text.check("Calcula_Hash_MD5");
      }
      Calcula_Hash_MD5(nullptr, text.get());
      break;
    }
    case Function::k_DllRegisterServer:
      if (DllRegisterServer() != 0) fail("DllRegisterServer");
      break;
    case Function::k_DllUnregisterServer:
      if (DllUnregisterServer() != 0) fail("DllUnregisterServer");
      break;
    case Function::k_DllGetClassObject: {
      void* object = &g_open;
      if (DllGetClassObject(nullptr, nullptr, &object) != static_cast<int32_t>(0x80040111u) || object != nullptr)
        fail("DllGetClassObject");
      DllGetClassObject(nullptr, nullptr, nullptr);
      break;
    }
    case Function::k_DllCanUnloadNow:
      if (DllCanUnloadNow() != 0) fail("DllCanUnloadNow");
      break;
    case Function::k_TMethodImplementationIntercept:
      TMethodImplementationIntercept();
      break;
    case Function::kCount:
      break;
  }
}

#define ESC_FUNCTION(ret, name, params) #name,
constexpr std::string_view kFunctionNames[] = {
#include "escriturador_exports.inc"
};

constexpr std::size_t kFunctions = static_cast<std::size_t>(Function::kCount);
constexpr std::size_t kEntryCount = std::size(kEntries);
static_assert(std::size(kFunctionNames) == kFunctions);

// Record and validator calls with null result buffers: nothing happens, nothing breaks.
void call_with_null_out(const Entry& e, FuzzedDataProvider& in) {
  Args args(in, e.n);
  if (e.kind == Kind::Record) e.record(nullptr, args.ptrs.data());
  if (e.kind == Kind::WideRecord) e.wide(nullptr, args.ptrs.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  // Each input starts from a known session: closed, or freshly opened.
  Finaliza_SIntegra();
  g_open = false;
  if (in.ConsumeBool()) {
    Inicia_SIntegra();
    g_open = true;
  }
  int calls = in.ConsumeIntegralInRange<int>(1, 8);
  for (int i = 0; i < calls && in.remaining_bytes() > 0; ++i) {
    // The export is named, so that the seed corpus keeps its meaning as the list grows; a
    // name of no export stands for the export its hash picks.
    std::string name = in.ConsumeRandomLengthString(40);
    std::size_t pick = std::hash<std::string>{}(name) % (kEntryCount + kFunctions + 1);
    for (std::size_t e = 0; e < kEntryCount; ++e)
      if (name == kEntries[e].name) pick = e;
    for (std::size_t f = 0; f < kFunctions; ++f)
      if (name == kFunctionNames[f]) pick = kEntryCount + f;
    if (pick < kEntryCount)
      call_entry(kEntries[pick], in);
    else if (pick < kEntryCount + kFunctions)
      call_function(static_cast<Function>(pick - kEntryCount), in);
    else
      call_with_null_out(kEntries[in.ConsumeIntegralInRange<std::size_t>(0, kEntryCount - 1)], in);
  }
  return 0;
}
