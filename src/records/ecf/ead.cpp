#include "records/ecf/ead.hpp"

#include <array>
#include <string>
#include <string_view>

#include "records/checks.hpp"

namespace esc {

namespace {

using namespace checks;

// The line carries half of the 32 digits.
constexpr std::size_t kDigestDigits = 16;

// The digest stands where a host's field would, so the engine formats, checks, joins
// and counts it as it does any other line.
constexpr Field kEADFields[] = {
    {1, "Assinatura Digital", kDigestDigits, Form::Text},
};

constexpr Check kEADChecks[] = {
    {.text = "-99  RegistroE00 não informado :: Função RegistroEAD chamada antes da RegistroE00"_ansi,
     .test = e_file_open, .quote = Quote::None},
    {.text = "-1   Só deve haver 1(um) RegistroEAD no arquivo do Sintegra :: Função RegistroEAD chamada mais de 1(uma) vez"_ansi,
     .test = first_of_file, .quote = Quote::None},
};

constexpr Layout kEAD{"EAD", kEADFields, kEADChecks, Counter::EAD, nullptr, 19};
static_assert(well_formed(kEAD));

}  // namespace

Built RegistroEAD(Session& s) {
  std::string digest = s.e_file ? s.e_file->digest_hex().substr(0, kDigestDigits) : std::string();
  const std::array<std::string_view, 1> args{digest};
  return build(s, kEAD, args);
}

}  // namespace esc
