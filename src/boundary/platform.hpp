// What the boundary asks of the operating system.
#pragma once

#include <filesystem>
#include <string>

namespace esc::boundary {

// The directory of the host's executable (the process's program, not this library).
std::filesystem::path host_executable_dir();

// Where the reference files cfop.res and ncm.res are sought: the folder named by the
// environment variable ESCRITURADOR_TABELAS when it is set and not empty, for hosts that
// cannot put files beside their executable (an interpreter's, say); else the directory
// of the host's executable.
std::filesystem::path reference_dir();

// Writes a date value as the period text wants it: the user's short date format on
// Windows; null elsewhere, where the session's dd/MM/yyyy pattern serves.
using DateWriter = std::string (*)(double date_value);
DateWriter user_short_date();

}  // namespace esc::boundary
