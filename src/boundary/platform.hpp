// What the boundary asks of the operating system.
#pragma once

#include <string>

namespace esc::boundary {

// The directory of the host's executable, with its trailing separator, as the bytes
// the file functions take (the ANSI code page on Windows, UTF-8 elsewhere).
std::string host_executable_dir();

// The pattern the period text writes its dates with: the user's short date format on
// Windows, dd/MM/yyyy elsewhere.
std::string short_date_pattern();

}  // namespace esc::boundary
