// The whole-file repair of escriturador_session.h: the C++ API's Session::corrigir on a
// session of its own, its answer kept in the handle for the host to read.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "boundary/guard.hpp"
#include "boundary/platform.hpp"
#include "escriturador_session.h"
#include "format/ansi.hpp"

// Owns the `Repaired` answer from `esc_repair_open` until `esc_repair_close` deletes it; every
// reader below takes a const handle and only reads `repaired`.
struct EscRepair {
  escriturador::Repaired repaired;
};

namespace {

using esc::boundary::guarded;

// Cuts `text` to `capacity - 1` bytes and always terminates, with no care for UTF-8 sequences; for
// example, capacity 4 and "abcdef" give "abc". A null `out` or a capacity of zero or less writes
// nothing.
void write_text(char* out, std::int32_t capacity, std::string_view text) {
  if (out == nullptr || capacity <= 0) return;
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(capacity) - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// `text` (UTF-8) whole into `out`, or the empty string there; the bytes it takes.
std::int32_t answer_text(std::string_view text, char* out, std::int32_t capacity) {
  // `needed` counts the terminator and is clamped to INT32_MAX. When the text does not fit, `out`
  // gets the empty string and the call still returns `needed`, so a host can call once with
  // capacity 0 and null `out` to learn the size. For example, "5102" needs 5: capacity 5 copies
  // it, capacity 4 writes "" and returns 5.
  const auto needed = static_cast<std::int32_t>(std::min<std::size_t>(text.size() + 1, INT32_MAX));
  if (capacity < 0 || (out == nullptr && capacity > 0)) return ESC_BAD_CALL;
  if (needed <= capacity) write_text(out, capacity, text);
  else write_text(out, capacity, "");
  return needed;
}

// The sign test comes before the cast, so an index of -1 is refused instead of wrapping to a huge
// size_t.
bool in_range(std::int32_t index, std::size_t size) { return index >= 0 && static_cast<std::size_t>(index) < size; }

// Optional output: a null pointer skips the store, and the value is narrowed to `T` by
// static_cast.
template <class T>
void put(T* out, std::size_t value) {
  if (out != nullptr) *out = static_cast<T>(value);
}

}  // namespace

// `error` is cleared first, so a success leaves an empty message. The only flag bit accepted is
// ESC_REPAIR_ESTRITO, and null `bytes` is allowed only with size 0.
extern "C" ESC_API EscRepair* ESC_CALL esc_repair_open(const char* tables, int32_t flags, const char* bytes,
                                                        int64_t size, char* error, int32_t error_capacity) {
  write_text(error, error_capacity, "");
  if (size < 0 || (bytes == nullptr && size > 0) || (flags & ~ESC_REPAIR_ESTRITO) != 0) {
    write_text(error, error_capacity, "argumentos inválidos: tamanho negativo, bytes nulos ou opção desconhecida");
    return nullptr;
  }
  try {
    escriturador::Settings settings;
    // The tables are read once for the whole file.
    settings.tables_trusted_for = std::chrono::hours(24);
    // A non-null `tables` is read as a UTF-8 path through char8_t; null falls back to
    // reference_dir().
    const std::filesystem::path folder =
        tables != nullptr ? std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(tables)))
                          : esc::boundary::reference_dir();
    // The session lives only for this call; a TablesError from opening it is caught below and its
    // message handed back.
    escriturador::Session session(folder, settings);
    // The handle is made before the repair runs, so the inner catch must delete it and rethrow;
    // otherwise a throwing `corrigir` would leak it and skip the messages written by the outer
    // handlers.
    auto* r = new EscRepair;
    try {
      // Null `bytes` reaches here only with size 0, so it becomes an empty view.
      r->repaired = session.corrigir(std::string_view(bytes == nullptr ? "" : bytes, static_cast<std::size_t>(size)),
                                     (flags & ESC_REPAIR_ESTRITO) != 0);
    } catch (...) {
      delete r;
      throw;
    }
    return r;
  } catch (const escriturador::TablesError& e) {
    write_text(error, error_capacity, e.what());
  } catch (const std::bad_alloc&) {
    write_text(error, error_capacity, "sem memória");
  } catch (...) {
    write_text(error, error_capacity, "não foi possível corrigir o arquivo");
  }
  // Every failing path returns null with its message in `error`.
  return nullptr;
}

// Copies the repaired bytes only when they all fit, with no terminator. Otherwise nothing is
// written and the full size is returned, so a call with capacity 0 learns the size. An empty
// output skips memcpy because `out` may then be null.
extern "C" ESC_API int64_t ESC_CALL esc_repair_output(const EscRepair* repair, char* out, int64_t capacity) {
  if (repair == nullptr || capacity < 0 || (out == nullptr && capacity > 0)) return ESC_BAD_CALL;
  const std::string& bytes = repair->repaired.bytes;
  if (static_cast<std::uint64_t>(capacity) >= bytes.size() && !bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
  return static_cast<int64_t>(bytes.size());
}

// Counts are clamped to INT32_MAX. ESC_REPAIR_REFUSED reports only whether `refused` holds text,
// as 0 or 1. An unknown `what` gives ESC_BAD_CALL.
extern "C" ESC_API int32_t ESC_CALL esc_repair_count(const EscRepair* repair, int32_t what) {
  if (repair == nullptr) return ESC_BAD_CALL;
  const escriturador::Repaired& r = repair->repaired;
  auto clamp = [](std::size_t n) { return static_cast<int32_t>(std::min<std::size_t>(n, INT32_MAX)); };
  switch (what) {
    case ESC_REPAIR_CHANGES: return clamp(r.changes.size());
    case ESC_REPAIR_PENDING: return clamp(r.pending.size());
    case ESC_REPAIR_ERRORS: return clamp(r.errors);
    case ESC_REPAIR_WARNINGS: return clamp(r.warnings);
    case ESC_REPAIR_REFUSED: return r.refused.empty() ? 0 : 1;
    default: return ESC_BAD_CALL;
  }
}

// `index` runs over `changes`; each of the three outputs may be null.
extern "C" ESC_API int32_t ESC_CALL esc_repair_change(const EscRepair* repair, int32_t index, int64_t* input_line,
                                                       int64_t* output_line, int64_t* more) {
  if (repair == nullptr || !in_range(index, repair->repaired.changes.size())) return ESC_BAD_CALL;
  const escriturador::RepairChange& c = repair->repaired.changes[static_cast<std::size_t>(index)];
  put(input_line, c.input_line);
  put(output_line, c.output_line);
  put(more, c.more);
  return ESC_ACCEPTED;
}

// `out` is cleared before the checks, so even a rejected call leaves an empty string. Exceptions,
// such as allocation failures in AnsiToUtf8, become ESC_BAD_CALL through `guarded`. Only the
// before and after texts are converted; the other parts are passed as stored.
extern "C" ESC_API int32_t ESC_CALL esc_repair_change_text(const EscRepair* repair, int32_t index, int32_t part,
                                                            char* out, int32_t capacity) {
  write_text(out, capacity, "");
  if (repair == nullptr || !in_range(index, repair->repaired.changes.size())) return ESC_BAD_CALL;
  return guarded(ESC_BAD_CALL, [&]() -> int32_t {
    const escriturador::RepairChange& c = repair->repaired.changes[static_cast<std::size_t>(index)];
    switch (part) {
      case ESC_CHANGE_REPAIR: return answer_text(c.repair, out, capacity);
      case ESC_CHANGE_RULE: return answer_text(c.rule, out, capacity);
      case ESC_CHANGE_RECORD: return answer_text(c.record, out, capacity);
      case ESC_CHANGE_FIELD: return answer_text(c.field, out, capacity);
      case ESC_CHANGE_BEFORE: return answer_text(esc::AnsiToUtf8(c.before), out, capacity);
      case ESC_CHANGE_AFTER: return answer_text(esc::AnsiToUtf8(c.after), out, capacity);
      default: return ESC_BAD_CALL;
    }
  });
}

// `severity` is 0 when the pending item is an error (`erro`) and 1 otherwise.
extern "C" ESC_API int32_t ESC_CALL esc_repair_pending(const EscRepair* repair, int32_t index, int64_t* input_line,
                                                        int64_t* output_line, int64_t* column, int32_t* severity) {
  if (repair == nullptr || !in_range(index, repair->repaired.pending.size())) return ESC_BAD_CALL;
  const escriturador::RepairPending& p = repair->repaired.pending[static_cast<std::size_t>(index)];
  put(input_line, p.input_line);
  put(output_line, p.output_line);
  put(column, p.column);
  if (severity != nullptr) *severity = p.erro ? 0 : 1;
  return ESC_ACCEPTED;
}

// Same contract as esc_repair_change_text, over `pending`; only `value` goes through AnsiToUtf8.
extern "C" ESC_API int32_t ESC_CALL esc_repair_pending_text(const EscRepair* repair, int32_t index, int32_t part,
                                                             char* out, int32_t capacity) {
  write_text(out, capacity, "");
  if (repair == nullptr || !in_range(index, repair->repaired.pending.size())) return ESC_BAD_CALL;
  return guarded(ESC_BAD_CALL, [&]() -> int32_t {
    const escriturador::RepairPending& p = repair->repaired.pending[static_cast<std::size_t>(index)];
    switch (part) {
      case ESC_PENDING_RULE: return answer_text(p.rule, out, capacity);
      case ESC_PENDING_RECORD: return answer_text(p.record, out, capacity);
      case ESC_PENDING_FIELD: return answer_text(p.field, out, capacity);
      case ESC_PENDING_MESSAGE: return answer_text(p.message, out, capacity);
      case ESC_PENDING_VALUE: return answer_text(esc::AnsiToUtf8(p.value), out, capacity);
      case ESC_PENDING_DECIDE: return answer_text(p.decide, out, capacity);
      default: return ESC_BAD_CALL;
    }
  });
}

// A null handle is a no-op; the handle must not be used after this call.
extern "C" ESC_API void ESC_CALL esc_repair_close(EscRepair* repair) { delete repair; }
