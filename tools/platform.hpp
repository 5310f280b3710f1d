// What the program asks of the operating system. Kept apart from the library's header,
// whose COM entry points clash with the Windows headers' declarations.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace escriturador {

// What a symbol lookup hands back, cast to the export's real type to call it.
using AnyFunction = void (*)();

// libescriturador.so, or Escriturador.dll on Windows.
std::string_view library_file_name();
// The directory of this program's executable.
std::filesystem::path executable_dir();

// A loaded library, or null with the reason in `error`.
void* open_library(const std::filesystem::path& path, std::string& error);
AnyFunction find_symbol(void* library, const char* name);
void close_library(void* library);

// A new file opened for writing, or null when it cannot be made; a file of that name
// that exists already is never opened (errno EEXIST).
std::FILE* create_new_file(const std::string& path);

// A file with no name, opened for writing in `dir`: if the program ends before
// link_unnamed_file names it, killed or not, nothing is left behind. Null where the
// system or the file system cannot make one (the caller then uses a named file).
std::FILE* create_unnamed_file(const std::filesystem::path& dir);
// Gives an unnamed file the new name `path`; false (errno EEXIST) when it exists.
bool link_unnamed_file(std::FILE* file, const std::string& path);
// Writes the file's data through to the disk.
bool sync_file(std::FILE* file);

bool stderr_is_terminal();

// While a name is recorded here, SIGINT and SIGTERM (Ctrl-C, a shutdown) remove that
// file before the program ends as the signal would end it. One name at a time.
void remove_on_signal(const std::string& path);
void forget_on_signal();

// Why the existing file `path` must not be replaced by this user, or empty when it may:
// the system denies writing it, or it is marked read-only (no write permission for
// anyone), which holds for the administrator too.
std::string protected_file(const std::filesystem::path& path);

// Gives `file` the permissions of the existing file `from`, which it is to replace.
void copy_permissions(const std::filesystem::path& from, std::FILE* file);

// Standard output takes bytes as they are (no CR LF translation on Windows).
void binary_stdout();

}  // namespace escriturador
