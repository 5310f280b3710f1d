// The validators and date tests over ShortString arguments, one definition per line of
// the export list.
#include <array>
#include <string>
#include <tuple>
#include <type_traits>

#include "boundary/forms.hpp"
#include "boundary/guard.hpp"
#include "boundary/params.hpp"
#include "format/ansi.hpp"
#include "format/format.hpp"
#include "validate/code_lists.hpp"
#include "validate/identifiers.hpp"
#include "validate/insc_est.hpp"
#include "validate/reference_codes.hpp"

namespace esc::boundary {
namespace {

// Calls a validator with copies of its arguments; validators that read a reference
// file get the process's session, under its lock, once their file is read without it.
template <auto validator, class... Args>
EscBool answer(const Args*... args) noexcept {
  using F = decltype(validator);
  return guarded(EscBool{0}, [&] {
    if constexpr (std::is_invocable_v<F, const Session&, decltype((void)args, std::string_view())...>) {
      std::array<std::string, sizeof...(Args)> copies{std::string(read_short(args))...};
      const ApiSession& api = process().session;
      // The validator's file is read outside the lock.
      api.refresh_table(validator == &esc::Verifica_CFOP ? ApiSession::Table::Cfop
                                                         : ApiSession::Table::Ncm);
      return with_session(EscBool{0}, [&](ApiSession& s) {
        return std::apply(
            [&](const auto&... c) { return EscBool(validator(s.core(), c...) ? 1 : 0); }, copies);
      });
    } else {
      return EscBool(validator(read_short(args)...) ? 1 : 0);
    }
  });
}

}  // namespace
}  // namespace esc::boundary

#define ESC_VALIDATOR(name, n, params)                    \
  extern "C" ESC_API EscBool ESC_CALL name(ESC_PARAMS_##n) { \
    return esc::boundary::answer<&esc::name>(ESC_ARGS_##n);  \
  }
#include "escriturador_exports.inc"

extern "C" ESC_API EscBool ESC_CALL Verifica_InscEst(WideString inscricao_estadual, WideString uf) {
  using namespace esc::boundary;
  return guarded(EscBool{0}, [&] {
    return EscBool(esc::Verifica_InscEst(esc::Utf16ToAnsi(read_wide(inscricao_estadual)),
                                         esc::Utf16ToAnsi(read_wide(uf)))
                       ? 1
                       : 0);
  });
}
