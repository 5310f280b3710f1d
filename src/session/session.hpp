// What lives between the calls of one SINTEGRA or electronic file: the open flag, the
// taxpayer values and period that record 10 leaves, the record counters, the E lines'
// digest and the reference files. One object, passed explicitly; no globals.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "session/e_file.hpp"
#include "session/reference_file.hpp"

namespace esc {

// One counter per record type; several builders may share one (60M..60R all count 60).
enum class Counter : std::uint8_t {
  R10, R11, R50, R51, R53, R54, R55, R56, R57, R60, R61, R70, R71, R74, R75, R76, R77,
  R85, R86, R88, E00, E01, E02, EAD,
  kCount,
  None = kCount,  // builders whose lines count nowhere (none today besides record 90)
};

struct Session {
  bool open = false;

  // Left by the accepted record 10, formatted as in its line.
  std::string taxpayer_cnpj;
  std::string taxpayer_ie;
  std::string taxpayer_uf;
  double period_start = 0;
  double period_end = 0;
  std::string period_text;  // survives a new session until the next record 10

  std::array<std::int32_t, static_cast<std::size_t>(Counter::kCount)> counters{};

  // The E-record line list, held as its running digest; present from an accepted E00.
  std::optional<EFile> e_file;

  ReferenceFile cfop;
  ReferenceFile ncm;

  // How the period text writes its dates: `write_date` when the boundary gives one (the
  // user's short date format on Windows), else the pattern.
  std::string short_date_format = "dd/MM/yyyy";
  std::string (*write_date)(double date_value) = nullptr;

  std::int32_t& count(Counter c) { return counters[static_cast<std::size_t>(c)]; }
  std::int32_t count(Counter c) const { return counters[static_cast<std::size_t>(c)]; }

  // Where the record engine formats a line, kept from call to call: once these strings
  // have grown to the widths of the layouts run, a line allocates nothing.
  struct Scratch {
    std::vector<std::string_view> formatted;  // by argument number, each in `text`
    std::vector<std::string> values;  // session values that stand for arguments
    std::vector<std::string_view> raw;
    std::string text;     // the line, each field formatted at its column
    std::string message;  // the failed check's message
  } scratch;
};

// Opens the session (no effect when already open, but that the reference files are
// looked at again by the next lookup). `exe_dir` is the directory of the host's
// executable; the reference files are sought there.
void Inicia_SIntegra(Session& s, const std::filesystem::path& exe_dir);
void Finaliza_SIntegra(Session& s);

}  // namespace esc
