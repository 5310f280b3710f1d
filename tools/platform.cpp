#include "platform.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace escriturador {

#if defined(_WIN32)

std::string_view library_file_name() { return "Escriturador.dll"; }

std::filesystem::path executable_dir() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return std::filesystem::path(path).parent_path();
    }
    path.resize(path.size() * 2);
  }
}

void* open_library(const std::filesystem::path& path, std::string& error) {
  HMODULE h = LoadLibraryW(path.c_str());
  if (h == nullptr) error = "LoadLibrary falhou com o erro " + std::to_string(GetLastError());
  return reinterpret_cast<void*>(h);
}

AnyFunction find_symbol(void* library, const char* name) {
  return reinterpret_cast<AnyFunction>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void close_library(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

std::FILE* create_new_file(const std::string& path) {
  int fd = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  return fd < 0 ? nullptr : _fdopen(fd, "wb");
}

bool stderr_is_terminal() { return _isatty(_fileno(stderr)) != 0; }

#else

std::string_view library_file_name() { return "libescriturador.so"; }

std::filesystem::path executable_dir() {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
}

void* open_library(const std::filesystem::path& path, std::string& error) {
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (h == nullptr) error = dlerror();
  return h;
}

AnyFunction find_symbol(void* library, const char* name) {
  return reinterpret_cast<AnyFunction>(dlsym(library, name));
}

void close_library(void* library) { dlclose(library); }

std::FILE* create_new_file(const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  return fd < 0 ? nullptr : fdopen(fd, "wb");
}

bool stderr_is_terminal() { return isatty(fileno(stderr)) != 0; }

#endif

}  // namespace escriturador
