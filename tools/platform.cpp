#include "platform.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstring>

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

std::FILE* create_unnamed_file(const std::filesystem::path&) { return nullptr; }
bool link_unnamed_file(std::FILE*, const std::string&) { return false; }
bool sync_file(std::FILE* file) { return _commit(_fileno(file)) == 0; }

bool stderr_is_terminal() { return _isatty(_fileno(stderr)) != 0; }

namespace {
constexpr int kWriteAccess = 2;
}

std::string protected_file(const std::filesystem::path& path) {
  if (_waccess(path.c_str(), kWriteAccess) != 0) return std::strerror(errno);
  return {};
}

void copy_permissions(const std::filesystem::path&, std::FILE*) {}

void binary_stdout() { _setmode(_fileno(stdout), _O_BINARY); }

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

std::FILE* create_unnamed_file(const std::filesystem::path& dir) {
#ifdef O_TMPFILE
  int fd = open(dir.empty() ? "." : dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  // O_TMPFILE ignores the umask where the file system has no default ACL; apply it.
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  std::FILE* f = fdopen(fd, "wb");
  if (f == nullptr) close(fd);
  return f;
#else
  (void)dir;
  return nullptr;
#endif
}

bool link_unnamed_file(std::FILE* file, const std::string& path) {
  std::string self = "/proc/self/fd/" + std::to_string(fileno(file));
  return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

bool sync_file(std::FILE* file) { return fsync(fileno(file)) == 0; }

bool stderr_is_terminal() { return isatty(fileno(stderr)) != 0; }

std::string protected_file(const std::filesystem::path& path) {
  if (access(path.c_str(), W_OK) != 0) return std::strerror(errno);
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    return "o arquivo está marcado como somente leitura";
  return {};
}

void copy_permissions(const std::filesystem::path& from, std::FILE* file) {
  struct stat st {};
  if (stat(from.c_str(), &st) == 0) fchmod(fileno(file), st.st_mode & 07777);
}

void binary_stdout() {}

#endif

namespace {

// The name to remove, written only while no handler may read it: the flag is cleared
// first and set last.
volatile std::sig_atomic_t g_named = 0;
char g_name[4096];

extern "C" void remove_and_end(int signal) {
  if (g_named != 0) {
#if defined(_WIN32)
    _unlink(g_name);
#else
    unlink(g_name);
#endif
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

void remove_on_signal(const std::string& path) {
  static const bool installed = [] {
    std::signal(SIGINT, remove_and_end);
    std::signal(SIGTERM, remove_and_end);
    return true;
  }();
  (void)installed;
  g_named = 0;
  if (path.size() >= sizeof g_name) return;
  std::memcpy(g_name, path.c_str(), path.size() + 1);
  g_named = 1;
}

void forget_on_signal() { g_named = 0; }

}  // namespace escriturador
