// The session, the version, the wide-string allocator and the entry points that answer
// without taking part in the fiscal work.
#include <chrono>

#include "boundary/forms.hpp"
#include "boundary/guard.hpp"
#include "boundary/platform.hpp"
#include "format/ansi.hpp"

namespace esc::boundary {

Process& process() {
  // Made on first use, so that loading the library runs none of its code.
  static Process p;
  return p;
}

}  // namespace esc::boundary

using namespace esc::boundary;
using esc::operator""_ansi;

extern "C" ESC_API void ESC_CALL Inicia_SIntegra(void) {
  guarded([] {
    std::filesystem::path dir = reference_dir();
    with_session([&](ApiSession& s) {
      escriturador::Settings settings;
      // The reference files are trusted for this long between looks at them, so that
      // lookups in a row make no system call (the freshness the header promises).
      settings.tables_trusted_for = std::chrono::milliseconds(100);
      // A missing table makes its codes invalid, the answer these exports have always given.
      settings.tables = escriturador::Settings::Tables::AsFound;
      if (!s.is_open()) settings.period_date = user_short_date();
      s.open(dir, settings);  // when open: only a fresh look at the reference files
    });
  });
}

extern "C" ESC_API void ESC_CALL Finaliza_SIntegra(void) {
  with_session([](ApiSession& s) { s.close(); });
}

extern "C" ESC_API void ESC_CALL Info_Versao(ShortString* out) {
  write_short(out, "Escriturador.dll versão v4.0.25 de 11/01/2013"_ansi);
}

extern "C" ESC_API WideString ESC_CALL Aloca_WideString(const WideChar* text, int32_t length) {
  return alloc_wide(text, length);
}

extern "C" ESC_API void ESC_CALL Libera_WideString(WideString s) { release_wide(s); }

namespace {
constexpr int32_t kOk = 0;
constexpr int32_t kClassNotAvailable = static_cast<int32_t>(0x80040111u);
}  // namespace

extern "C" ESC_API int32_t ESC_CALL DllRegisterServer(void) { return kOk; }
extern "C" ESC_API int32_t ESC_CALL DllUnregisterServer(void) { return kOk; }
extern "C" ESC_API int32_t ESC_CALL DllGetClassObject(const void*, const void*, void** object) {
  if (object != nullptr) *object = nullptr;
  return kClassNotAvailable;
}
extern "C" ESC_API int32_t ESC_CALL DllCanUnloadNow(void) { return kOk; }
extern "C" ESC_API void ESC_CALL TMethodImplementationIntercept(void) {}
