// The fiscal-printer electronic file beyond its record builders: the EAD line over the
// session's E lines, and the MD5 text digest offered to the host.
#include "boundary/forms.hpp"
#include "boundary/guard.hpp"
#include "format/md5.hpp"

using namespace esc::boundary;

extern "C" ESC_API void ESC_CALL RegistroEAD(ShortString* out) {
  write_closing_line(out, [](ApiSession& s) { return s.ead_line(); });
}

// The digest is complete before the result variable is released, so a host may pass
// the string its result variable holds.
extern "C" ESC_API void ESC_CALL Calcula_Hash_MD5(WideString* out, WideString text) {
  if (out == nullptr) return;
  guarded([&] {
    std::u16string digest = esc::Calcula_Hash_MD5(read_wide(text));
    write_wide(out, digest);
  });
}
