// Record EAD: the digest line that closes the fiscal-printer electronic file.
#pragma once

#include "records/engine.hpp"

namespace esc {

// "EAD" and the first 16 hexadecimal digits of the MD5 of the E lines accepted so far,
// or a message; once per session. The E-record line list is read, never changed.
Built RegistroEAD(Session& s);

}  // namespace esc
