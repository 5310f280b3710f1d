// CFOP and NCM codes, looked up in the session's reference files cfop.res and ncm.res.
#pragma once

#include <cstddef>
#include <string_view>

#include "session/session.hpp"

namespace esc {

// Whether a line of cfop.res after its heading starts with exactly `cfop` (four
// characters, untrimmed). False while no session is open or when the file cannot be read.
bool Verifica_CFOP(const Session& session, std::string_view cfop);
// The same in ncm.res for the digits of `ncm` against the first eight characters.
bool Verifica_NCM(const Session& session, std::string_view ncm);

// How many codes the session's cfop.res / ncm.res hold (0 when unreadable).
std::size_t cfop_codes(const Session& session);
std::size_t ncm_codes(const Session& session);

// Reads both files again where they changed. The lookups do it themselves; a caller that
// holds a lock around them calls this first, so that no file is read under the lock.
void refresh_reference_files(const Session& session);
void refresh_cfop(const Session& session);
void refresh_ncm(const Session& session);

}  // namespace esc
