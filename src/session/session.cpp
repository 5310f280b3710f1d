#include "session/session.hpp"

namespace esc {

void Inicia_SIntegra(Session& s, const std::filesystem::path& exe_dir) {
  // An open session stays as it is; only its reference files are looked at again.
  if (s.open) {
    s.cfop.invalidate();
    s.ncm.invalidate();
    return;
  }
  s.open = true;
  s.taxpayer_cnpj.clear();
  s.taxpayer_ie.clear();
  s.taxpayer_uf.clear();
  s.cfop.set_path(exe_dir / "cfop.res");
  s.ncm.set_path(exe_dir / "ncm.res");
  s.period_start = 0;
  s.period_end = 0;
  s.counters.fill(0);
}

void Finaliza_SIntegra(Session& s) {
  s.open = false;
  s.e_file.reset();
}

}  // namespace esc
