#include "boundary/platform.hpp"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>

#include <vector>
#endif

namespace esc::boundary {

#if defined(_WIN32)

std::string host_executable_dir() {
  // The module of the process, not this library's own module.
  std::string path(MAX_PATH, '\0');
  for (;;) {
    DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  auto slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string short_date_pattern() {
  char buf[80];
  int n = GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, buf, sizeof buf);
  if (n <= 1) return "dd/MM/yyyy";
  return std::string(buf, static_cast<std::size_t>(n - 1));
}

#else

std::string host_executable_dir() {
  std::vector<char> buf(4096);
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < buf.size()) {
      std::string path(buf.data(), static_cast<std::size_t>(n));
      auto slash = path.rfind('/');
      return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    }
    buf.resize(buf.size() * 2);
  }
}

std::string short_date_pattern() { return "dd/MM/yyyy"; }

#endif

}  // namespace esc::boundary
