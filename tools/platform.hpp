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

bool stderr_is_terminal();

}  // namespace escriturador
