// The checking of a whole file for hosts (escriturador_session.h): the core's checker
// over bytes the host holds, its findings kept in a handle read by index, so that no
// host needs to parse a report.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "boundary/platform.hpp"
#include "check/check.hpp"
#include "escriturador.hpp"
#include "escriturador_session.h"
#include "session/session.hpp"

// The handle given to the host. Its findings are copied in the order the checker reports them.
// `lines` is the checker's line count saturated to int64_t.
struct EscCheck {
  std::vector<esc::Finding> findings;
  std::int64_t lines = 0;
};

namespace {

// Writes at most capacity-1 bytes and a terminating NUL. If cut, it backs off over UTF-8
// continuation bytes (10xxxxxx): with capacity 4, "não" (n, a, C3, A3, o) stops at n=3 on A3 and
// backs to n=2, giving "na".
void write_error(char* out, std::int32_t capacity, std::string_view text) {
  if (out == nullptr || capacity <= 0) return;
  std::size_t n = std::min(text.size(), static_cast<std::size_t>(capacity) - 1);
  // A cut reason stays valid UTF-8.
  if (n < text.size())
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// Null for a null handle or an index outside 0..count-1, which each accessor reports as
// ESC_BAD_CALL.
const esc::Finding* finding(const EscCheck* check, std::int32_t index) {
  if (check == nullptr || index < 0 || static_cast<std::size_t>(index) >= check->findings.size()) return nullptr;
  return &check->findings[static_cast<std::size_t>(index)];
}

std::int64_t clamp64(std::size_t n) {
  return n > static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max())
             ? std::numeric_limits<std::int64_t>::max()
             : static_cast<std::int64_t>(n);
}

}  // namespace

// The error buffer is cleared first, so a success leaves it empty. The inputs are refused in
// order: bad pointer or size, unknown flags, a size beyond size_t, then unusable tables.
extern "C" ESC_API EscCheck* ESC_CALL esc_check_open(const char* tables, int32_t flags, const char* bytes,
                                                      int64_t size, char* error, int32_t error_capacity) {
  write_error(error, error_capacity, "");
  if (size < 0 || (bytes == nullptr && size > 0)) {
    write_error(error, error_capacity, "bytes do arquivo inválidos (ponteiro nulo ou tamanho negativo)");
    return nullptr;
  }
  if ((flags & ~(ESC_CHECK_UTF8 | ESC_CHECK_ESTRITO)) != 0) {
    write_error(error, error_capacity, "opção desconhecida em flags: " + std::to_string(flags));
    return nullptr;
  }
  // Only reachable where size_t is narrower than 64 bits, and it is reported as an allocation
  // failure.
  if (static_cast<std::uint64_t>(size) > std::numeric_limits<std::size_t>::max()) {
    write_error(error, error_capacity, "sem memória");
    return nullptr;
  }
  try {
    const std::filesystem::path folder =
        tables != nullptr ? std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(tables)))
                          : esc::boundary::reference_dir();
    // Without codes every CFOP and NCM would be a finding: refused as a session is.
    if (std::string why = escriturador::unusable_tables(folder); !why.empty()) {
      write_error(error, error_capacity, why);
      return nullptr;
    }
    esc::Session session;
    esc::Inicia_SIntegra(session, folder);
    // One check reads the tables as they are when it starts, as validar does.
    session.cfop.set_recheck_interval(std::chrono::hours(24));
    session.ncm.set_recheck_interval(std::chrono::hours(24));
    // `out` is owned by hand. The inner catch deletes it on any exception and rethrows to the
    // outer handlers, which write a reason and return null.
    auto* out = new EscCheck;
    try {
      esc::Checker checker(session,
                           {.utf8 = (flags & ESC_CHECK_UTF8) != 0, .estrito = (flags & ESC_CHECK_ESTRITO) != 0},
                           [&](const esc::Finding& f) { out->findings.push_back(f); });
      esc::LineReader reader =
          esc::LineReader::of_memory(std::string_view(bytes == nullptr ? "" : bytes, static_cast<std::size_t>(size)));
      esc::FileLine line;
      // Stops when the reader runs out or checker.line returns false. finish runs in either case.
      while (reader.next(line) && checker.line(line)) {
      }
      checker.finish(reader);
      out->lines = clamp64(checker.lines());
      // Indexes are int32_t: a file that found more is told so rather than cut silently.
      if (out->findings.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw std::bad_alloc();
    } catch (...) {
      delete out;
      throw;
    }
    return out;
  } catch (const std::bad_alloc&) {
    write_error(error, error_capacity, "sem memória");
  } catch (...) {
    write_error(error, error_capacity, "não foi possível verificar o arquivo");
  }
  return nullptr;
}

// The findings count fits int32_t because esc_check_open refuses a result with more.
extern "C" ESC_API int32_t ESC_CALL esc_check_count(const EscCheck* check) {
  return check == nullptr ? ESC_BAD_CALL : static_cast<int32_t>(check->findings.size());
}

extern "C" ESC_API int64_t ESC_CALL esc_check_lines(const EscCheck* check) {
  return check == nullptr ? ESC_BAD_CALL : check->lines;
}

// Each output pointer may be null and is then skipped. Any severity other than Aviso is reported
// as ESC_SEVERITY_ERRO.
extern "C" ESC_API int32_t ESC_CALL esc_check_finding(const EscCheck* check, int32_t index, int64_t* line,
                                                       int64_t* column, int32_t* severity) {
  const esc::Finding* f = finding(check, index);
  if (f == nullptr) return ESC_BAD_CALL;
  if (line != nullptr) *line = clamp64(f->line);
  if (column != nullptr) *column = clamp64(f->column);
  if (severity != nullptr) *severity = f->severity == esc::Severity::Aviso ? ESC_SEVERITY_AVISO : ESC_SEVERITY_ERRO;
  return ESC_ACCEPTED;
}

extern "C" ESC_API int32_t ESC_CALL esc_check_text(const EscCheck* check, int32_t index, int32_t part, char* out,
                                                    int32_t capacity) {
  // Out is made an empty string first, so a buffer too small for the text is left empty rather
  // than holding a cut text.
  if (out != nullptr && capacity > 0) out[0] = '\0';
  const esc::Finding* f = finding(check, index);
  if (f == nullptr) return ESC_BAD_CALL;
  std::string_view text;
  switch (part) {
    case ESC_FINDING_RULE: text = f->rule != nullptr ? f->rule->id : std::string_view(); break;
    case ESC_FINDING_RECORD: text = f->record; break;
    case ESC_FINDING_FIELD: text = f->field; break;
    case ESC_FINDING_MESSAGE: text = f->message; break;
    default: return ESC_BAD_CALL;
  }
  // A message is a line's worth of text; one beyond int32_t would be no finding of ours.
  if (text.size() >= static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) return ESC_BAD_CALL;
  // The result is the byte count including the NUL, whether or not it was copied ("C170" gives 5).
  // A host can call with a null buffer to learn the size, then call again.
  const auto needed = static_cast<int32_t>(text.size() + 1);
  if (out != nullptr && capacity >= needed) {
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
  }
  return needed;
}

// A null handle is accepted; delete does nothing with it.
extern "C" ESC_API void ESC_CALL esc_check_close(EscCheck* check) { delete check; }
