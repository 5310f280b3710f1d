/*
 * Looks up CFOP and NCM codes in the session's reference tables by a fixed number of leading
 * characters, four for CFOP and eight for NCM. Lookups answer false while no session is open, and
 * the counts and refreshes use the same widths.
 */
#include "validate/reference_codes.hpp"

#include "format/format.hpp"

namespace esc {

namespace {

constexpr std::size_t kCfopWidth = 4;
constexpr std::size_t kNcmWidth = 8;

}  // namespace

bool Verifica_CFOP(const Session& session, std::string_view cfop) {
  return session.open && session.cfop.contains(cfop, kCfopWidth);
}

std::size_t cfop_codes(const Session& session) { return session.cfop.count(kCfopWidth); }
std::size_t ncm_codes(const Session& session) { return session.ncm.count(kNcmWidth); }

void refresh_cfop(const Session& session) { session.cfop.refresh(kCfopWidth); }
void refresh_ncm(const Session& session) { session.ncm.refresh(kNcmWidth); }

void refresh_reference_files(const Session& session) {
  refresh_cfop(session);
  refresh_ncm(session);
}

bool Verifica_NCM(const Session& session, std::string_view ncm) {
  // The NCM is reduced to its digits before the lookup, so a dotted code is compared by its digits
  // alone.
  return session.open && session.ncm.contains(RemoveInvalid(kDigits, ncm), kNcmWidth);
}

}  // namespace esc
