// The record builders, one definition per line of the export list: copy the fields,
// run the layout on the process's session, hand back the line or the message.
#include <array>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "boundary/forms.hpp"
#include "boundary/guard.hpp"
#include "boundary/params.hpp"
#include "format/ansi.hpp"
#include "records/checks.hpp"
#include "records/layouts.hpp"

namespace esc::boundary {
namespace {

// The arguments, copied before the lock is taken, so that a host that changes its
// strings on another thread cannot tear a field; on the stack, as no record has more
// than 64 of them and none is longer than 255 characters.
class Copies {
 public:
  static constexpr std::size_t kMaxArgs = 64;

  explicit Copies(std::initializer_list<const ShortString*> fields) {
    if (fields.size() > kMaxArgs) throw std::length_error("too many fields");
    char* at = bytes_.data();
    std::string_view* view = args_.views;
    for (const ShortString* f : fields) {
      std::string_view text = read_short(f);
      // A null argument reads as empty, with no address: nothing is copied from it.
      CopyFew(at, text.data(), text.size());
      std::construct_at(view++, at, text.size());
      at += text.size();
    }
    size_ = fields.size();
  }
  std::span<const std::string_view> args() const { return {args_.views, size_}; }

 private:
  // Left unset but for the arguments there are: the views are made as they are copied.
  union Views {
    Views() {}
    std::string_view views[kMaxArgs];
  };
  std::array<char, kMaxArgs * kShortMax> bytes_;
  Views args_;
  std::size_t size_ = 0;
};

// Runs the layout on the process's session and hands its text to `deliver` under the
// lock: the text lives in the session's buffers until the next call on it.
template <class R, class F>
R run(const Layout& layout, checks::Tables tables, std::initializer_list<const ShortString*> fields,
      R fallback, F&& deliver) {
  const Copies copies(fields);
  // Read outside the lock.
  if (tables.cfop) process().session.refresh_table(ApiSession::Table::Cfop);
  if (tables.ncm) process().session.refresh_table(ApiSession::Table::Ncm);
  return with_session(std::move(fallback), [&](ApiSession& s) {
    return deliver(s.line(layout, copies.args()).text);
  });
}

void run_short(ShortString* out, const Layout& layout, checks::Tables tables,
               std::initializer_list<const ShortString*> fields) noexcept {
  if (out == nullptr) return;
  guarded([&] {
    bool written = run(layout, tables, fields, false, [&](std::string_view text) {
      write_short(out, text);
      return true;
    });
    if (!written) write_short(out, {});
  });
}

[[maybe_unused]] void run_wide(WideString* out, const Layout& layout, checks::Tables tables,
              std::initializer_list<const ShortString*> fields) noexcept {
  if (out == nullptr) return;
  guarded([&] {
    write_wide(out, run(layout, tables, fields, std::u16string(),
                        [](std::string_view text) { return AnsiToUtf16(text); }));
  });
}

}  // namespace
}  // namespace esc::boundary

// The tables a layout reads are found once, at its first call.
#define ESC_RECORD(name, n, params)                                                   \
  extern "C" ESC_API void ESC_CALL name(ESC_OUT_PARAMS_##n(ShortString*)) {          \
    static const esc::checks::Tables tables = esc::checks::tables_read(esc::layouts::name); \
    esc::boundary::run_short(out, esc::layouts::name, tables, {ESC_ARGS_##n});       \
  }
#define ESC_RECORD_WIDE(name, n, params)                                              \
  extern "C" ESC_API void ESC_CALL name(ESC_OUT_PARAMS_##n(WideString*)) {           \
    static const esc::checks::Tables tables = esc::checks::tables_read(esc::layouts::name); \
    esc::boundary::run_wide(out, esc::layouts::name, tables, {ESC_ARGS_##n});        \
  }
#include "escriturador_exports.inc"

extern "C" ESC_API void ESC_CALL Registro90(ShortString* out, int32_t index) {
  using namespace esc::boundary;
  write_closing_line(out, [index](ApiSession& s) { return s.totals_line(index); });
}
