// Field formatting and dates, as the record builders use them.
#include "boundary/forms.hpp"
#include "boundary/guard.hpp"
#include "format/ansi.hpp"
#include "format/format.hpp"

using namespace esc::boundary;

// Both strings are converted from UTF-16 to ANSI before the characters not in `valid` are removed.
extern "C" ESC_API void ESC_CALL RemoveInvalid(ShortString* out, WideString valid, WideString s) {
  if (out == nullptr) return;
  guarded([&] {
    write_short(out, esc::RemoveInvalid(esc::Utf16ToAnsi(read_wide(valid)),
                                        esc::Utf16ToAnsi(read_wide(s))));
  });
}

extern "C" ESC_API void ESC_CALL AlfaStuff(ShortString* out, const ShortString* s, int32_t width) {
  if (out == nullptr) return;
  guarded([&] { write_short(out, esc::AlfaStuff(read_short(s), width_of(width))); });
}

extern "C" ESC_API void ESC_CALL NumStuff(ShortString* out, const ShortString* s, int32_t width) {
  if (out == nullptr) return;
  guarded([&] { write_short(out, esc::NumStuff(read_short(s), width_of(width))); });
}

namespace {

// Rewrites a modifiable ShortString in place; the width never exceeds its capacity.
template <class F>
void rewrite(ShortString* s, int32_t capacity, F&& f) noexcept {
  if (s == nullptr) return;
  std::size_t cap = clamp_capacity(capacity);
  // The current value is copied into a std::string before the result is written back into the same
  // buffer, so the read and the write never share storage.
  guarded([&] { write_modifiable(s, cap, f(std::string(read_modifiable(s, cap)), cap)); });
}

}  // namespace

extern "C" ESC_API void ESC_CALL FormatoAlfa(ShortString* s, int32_t capacity, int32_t width) {
  rewrite(s, capacity, [&](const std::string& v, std::size_t cap) {
    // The width is capped at the buffer's capacity: width 20 on capacity 10 formats to 10.
    return esc::FormatoAlfa(v, std::min<int>(width_of(width), static_cast<int>(cap)));
  });
}

extern "C" ESC_API void ESC_CALL FormatoNum(ShortString* s, int32_t capacity, int32_t width) {
  rewrite(s, capacity, [&](const std::string& v, std::size_t cap) {
    return esc::FormatoNum(v, std::min<int>(width_of(width), static_cast<int>(cap)));
  });
}

extern "C" ESC_API void ESC_CALL ddmmaaaaToSintegraDate(ShortString* s, int32_t capacity) {
  // The capacity is not passed to the conversion; only write_modifiable is given it.
  rewrite(s, capacity, [](const std::string& v, std::size_t) {
    return esc::ddmmaaaaToSintegraDate(v);
  });
}

extern "C" ESC_API double ESC_CALL SintegraDatetoDateTime(const ShortString* s) {
  // 0.0 is the fallback handed to guarded alongside the conversion.
  return guarded(0.0, [&] { return esc::SintegraDatetoDateTime(read_short(s)); });
}
