// The session interface of escriturador_session.h: handles over the C++ API's Session,
// each the caller's own, so that no call here takes the process-wide session's lock.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "boundary/guard.hpp"
#include "boundary/platform.hpp"
#include "escriturador_session.h"
#include "format/ansi.hpp"

// `fields` holds views into the caller's strings, valid only during the esc_session_build call
// that filled them. clear() keeps the vector's storage, so later builds reuse it.
struct EscSession {
  escriturador::Session session;
  std::vector<std::string_view> fields;  // kept from call to call
};

// The declarations by hand and the list the export tables are made from agree.
#define ESC_SESSION_FUNCTION(ret, name, params) \
  static_assert(std::is_same_v<decltype(&name), ret(ESC_CALL*) params>, #name " differs from its list entry");
#include "escriturador_exports_session.inc"

namespace {

using esc::boundary::guarded;

// `text` into `out` of `capacity` bytes, cut to fit and terminated; a cut never splits
// a UTF-8 sequence, so a cut remark stays valid UTF-8 (a Windows-1252 line loses bytes
// only past ESC_LINE_CAPACITY, which no line reaches).
void write_text(char* out, std::int32_t capacity, std::string_view text, bool utf8 = false) {
  // With `utf8` set and the text cut, `n` backs off any continuation byte (10xxxxxx) so the cut
  // falls before a lead byte. For example, "não" is n, a, C3, A3, o; capacity 4 gives n = 3, and
  // text[3] = A3 moves n to 2, so "na" is written.
  if (out == nullptr || capacity <= 0) return;
  std::size_t n = std::min(text.size(), static_cast<std::size_t>(capacity) - 1);
  if (utf8 && n < text.size())
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// Clears `out` first so every rejected call leaves an empty string, then refuses buffers smaller
// than ESC_LINE_CAPACITY, which the session's lines are sized for.
bool line_buffer(char* out, std::int32_t capacity) {
  if (out == nullptr || capacity <= 0) return false;
  out[0] = '\0';
  return capacity >= ESC_LINE_CAPACITY;
}

// The line's text is written whether or not it was accepted; only the return code tells
// ESC_ACCEPTED from ESC_REFUSED.
std::int32_t answer(const escriturador::LineView& v, char* out, std::int32_t capacity) {
  write_text(out, capacity, v.text);
  return v.ok ? ESC_ACCEPTED : ESC_REFUSED;
}

// `arg` counts from 1, so 0 or less gives null, as does an unknown builder; the result of field_of
// is returned for callers to test.
const escriturador::Field* find_field(const char* builder, std::int32_t arg) {
  if (builder == nullptr || arg <= 0) return nullptr;
  const escriturador::Builder* b = escriturador::Session::builder(builder);
  return b == nullptr ? nullptr : escriturador::field_of(*b, static_cast<std::size_t>(arg));
}

}  // namespace

// Each handle opens its own session with a 100 ms trust window and the user's short date. Tables
// are Required unless ESC_SESSION_WITHOUT_TABLES is set; no other flag bit is examined.
extern "C" ESC_API EscSession* ESC_CALL esc_session_open(const char* tables, int32_t flags, char* error,
                                                          int32_t error_capacity) {
  write_text(error, error_capacity, "");
  try {
    escriturador::Settings settings;
    settings.tables_trusted_for = std::chrono::milliseconds(100);
    settings.period_date = esc::boundary::user_short_date();
    settings.tables = (flags & ESC_SESSION_WITHOUT_TABLES) != 0 ? escriturador::Settings::Tables::None
                                                                : escriturador::Settings::Tables::Required;
    const std::filesystem::path folder =
        tables != nullptr
            ? std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(tables)))
            : esc::boundary::reference_dir();
    // If `open` throws, the inner catch deletes the handle and rethrows, so the outer handlers
    // still write their message.
    auto* s = new EscSession;
    try {
      s->session.open(folder, settings);
    } catch (...) {
      delete s;
      throw;
    }
    return s;
  } catch (const escriturador::TablesError& e) {
    // Messages are cut with `utf8` set, so a short buffer still holds valid UTF-8.
    write_text(error, error_capacity, e.what(), true);
  } catch (const std::bad_alloc&) {
    write_text(error, error_capacity, "sem memória", true);
  } catch (...) {
    write_text(error, error_capacity, "não foi possível abrir a sessão", true);
  }
  return nullptr;
}

extern "C" ESC_API void ESC_CALL esc_session_close(EscSession* session) { delete session; }

// Null entries in `fields` become empty views. Any exception, allocation included, becomes
// ESC_BAD_CALL through `guarded`.
extern "C" ESC_API int32_t ESC_CALL esc_session_build(EscSession* session, const char* builder,
                                                       const char* const* fields, int32_t count, char* out,
                                                       int32_t capacity) {
  if (!line_buffer(out, capacity) || session == nullptr || builder == nullptr || count < 0 ||
      (fields == nullptr && count > 0))
    return ESC_BAD_CALL;
  return guarded(ESC_BAD_CALL, [&] {
    session->fields.clear();
    for (int32_t i = 0; i < count; ++i)
      session->fields.emplace_back(fields[i] == nullptr ? std::string_view() : std::string_view(fields[i]));
    const escriturador::Builder* b = escriturador::Session::builder(builder);
    // For an unknown builder or a wrong argument count, `build` is called only for its error
    // message, and the answer is always ESC_REFUSED.
    if (b == nullptr || session->fields.size() != escriturador::Session::arguments(*b)) {
      // The C++ API's own message for an unknown builder or a wrong count.
      escriturador::Line refused = session->session.build(builder, session->fields);
      write_text(out, capacity, refused.ok() ? std::string_view() : std::string_view(refused.error().message));
      return ESC_REFUSED;
    }
    return answer(session->session.line(*b, session->fields), out, capacity);
  });
}

// `index` is not checked here; the session's totals_line decides what it accepts.
extern "C" ESC_API int32_t ESC_CALL esc_session_totals_line(EscSession* session, int32_t index, char* out,
                                                             int32_t capacity) {
  if (!line_buffer(out, capacity) || session == nullptr) return ESC_BAD_CALL;
  return guarded(ESC_BAD_CALL, [&] { return answer(session->session.totals_line(index), out, capacity); });
}

extern "C" ESC_API int32_t ESC_CALL esc_session_ead(EscSession* session, char* out, int32_t capacity) {
  if (!line_buffer(out, capacity) || session == nullptr) return ESC_BAD_CALL;
  return guarded(ESC_BAD_CALL, [&] { return answer(session->session.ead_line(), out, capacity); });
}

// Both outputs are cleared first. `value` is required but `remark` may be null. A null `typed` is
// refused with a remark naming the field's number and name.
extern "C" ESC_API int32_t ESC_CALL esc_read_field(const char* builder, int32_t arg, const char* typed, char* value,
                                                    int32_t value_capacity, char* remark, int32_t remark_capacity) {
  write_text(value, value_capacity, "");
  write_text(remark, remark_capacity, "");
  const escriturador::Field* f = find_field(builder, arg);
  if (f == nullptr || value == nullptr || value_capacity <= 0) return ESC_BAD_CALL;
  return guarded(ESC_BAD_CALL, [&] {
    if (typed == nullptr) {
      const escriturador::FieldInfo info = escriturador::field_info(*f);
      write_text(remark, remark_capacity,
                 "campo " + std::to_string(info.arg) + " (" + std::string(info.name) + "): sem valor", true);
      return ESC_REFUSED;
    }
    const escriturador::Reading r = escriturador::read_field(*f, typed);
    if (!r.problem.empty()) {
      write_text(remark, remark_capacity, r.problem, true);
      return ESC_REFUSED;
    }
    // Too long a value is a bad call rather than a cut; the test uses >= because the terminator
    // needs one byte.
    if (r.value.size() >= static_cast<std::size_t>(value_capacity)) return ESC_BAD_CALL;
    write_text(value, value_capacity, r.value);
    // On success the remark carries the reading's warning, which may be empty.
    write_text(remark, remark_capacity, r.warning, true);
    return ESC_ACCEPTED;
  });
}

// Every output pointer is optional and `name` is cut on UTF-8 boundaries. A field taken from the
// session reports ESC_FIELD_SESSION, whatever its kind.
extern "C" ESC_API int32_t ESC_CALL esc_field_info(const char* builder, int32_t arg, char* name,
                                                    int32_t name_capacity, int32_t* kind, int32_t* width,
                                                    int32_t* decimals) {
  write_text(name, name_capacity, "");
  const escriturador::Field* f = find_field(builder, arg);
  if (f == nullptr) return ESC_BAD_CALL;
  const escriturador::FieldInfo info = escriturador::field_info(*f);
  write_text(name, name_capacity, info.name, true);
  if (kind != nullptr) {
    switch (info.kind) {
      case escriturador::FieldKind::Text: *kind = ESC_FIELD_TEXT; break;
      case escriturador::FieldKind::Amount: *kind = ESC_FIELD_AMOUNT; break;
      case escriturador::FieldKind::Integer: *kind = ESC_FIELD_INTEGER; break;
      case escriturador::FieldKind::Digits: *kind = ESC_FIELD_DIGITS; break;
      case escriturador::FieldKind::Date: *kind = ESC_FIELD_DATE; break;
    }
    if (info.from_session) *kind = ESC_FIELD_SESSION;
  }
  if (width != nullptr) *width = info.width;
  if (decimals != nullptr) *decimals = info.decimals;
  return ESC_ACCEPTED;
}
