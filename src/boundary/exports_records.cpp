// The record builders, one definition per line of the export list: copy the fields,
// run the layout on the process's session, hand back the line or the message.
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "boundary/forms.hpp"
#include "boundary/guard.hpp"
#include "boundary/params.hpp"
#include "format/ansi.hpp"
#include "records/checks.hpp"
#include "records/layouts.hpp"
#include "records/totals.hpp"
#include "validate/reference_codes.hpp"

namespace esc::boundary {
namespace {

// The arguments are copied before the lock is taken, so a host that changes its strings
// on another thread cannot tear a field.
std::string run(const Layout& layout, std::initializer_list<const ShortString*> fields) {
  std::vector<std::string> copies;
  copies.reserve(fields.size());
  for (const ShortString* f : fields) copies.emplace_back(read_short(f));
  std::vector<std::string_view> args(copies.begin(), copies.end());
  if (checks::reads_reference_files(layout)) refresh_reference_files(process().session);
  return with_session(std::string(), [&](Session& s) { return build(s, layout, args).text; });
}

void run_short(ShortString* out, const Layout& layout,
               std::initializer_list<const ShortString*> fields) noexcept {
  if (out == nullptr) return;
  guarded([&] { write_short(out, run(layout, fields)); });
}

[[maybe_unused]] void run_wide(WideString* out, const Layout& layout,
              std::initializer_list<const ShortString*> fields) noexcept {
  if (out == nullptr) return;
  guarded([&] { write_wide(out, AnsiToUtf16(run(layout, fields))); });
}

}  // namespace
}  // namespace esc::boundary

#define ESC_RECORD(name, n, params)                                          \
  extern "C" ESC_API void ESC_CALL name(ESC_OUT_PARAMS_##n(ShortString*)) { \
    esc::boundary::run_short(out, esc::layouts::name, {ESC_ARGS_##n});      \
  }
#define ESC_RECORD_WIDE(name, n, params)                                    \
  extern "C" ESC_API void ESC_CALL name(ESC_OUT_PARAMS_##n(WideString*)) { \
    esc::boundary::run_wide(out, esc::layouts::name, {ESC_ARGS_##n});      \
  }
#include "escriturador_exports.inc"

extern "C" ESC_API void ESC_CALL Registro90(ShortString* out, int32_t index) {
  if (out == nullptr) return;
  using namespace esc::boundary;
  guarded([&] {
    write_short(out, with_session(std::string(), [&](esc::Session& s) {
                  return esc::Registro90(s, index).text;
                }));
  });
}
