#include "boundary/platform.hpp"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cmath>
#include <cstdlib>
#include <vector>

namespace esc::boundary {

#if defined(_WIN32)

std::filesystem::path host_executable_dir() {
  // Wide, so that any directory name is found again, whatever the ANSI code page holds.
  std::vector<wchar_t> buf(MAX_PATH);
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    if (n < buf.size()) return std::filesystem::path(std::wstring(buf.data(), n)).parent_path();
    buf.resize(buf.size() * 2);
  }
}

namespace {

// Windows writes the date itself, with the user's own short date picture (month names
// included), as the systems the files are made on show it.
std::string windows_short_date(double date_value) {
  SYSTEMTIME st{};
  FILETIME ft;
  // Date values count days from 1899-12-30; FILETIME counts 100 ns from 1601-01-01.
  constexpr long long kDaysFrom1601To1899 = 109205;
  long long days = static_cast<long long>(std::floor(date_value)) + kDaysFrom1601To1899;
  unsigned long long ticks = static_cast<unsigned long long>(days) * 864000000000ULL;
  ft.dwLowDateTime = static_cast<DWORD>(ticks);
  ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  if (days < 0 || !FileTimeToSystemTime(&ft, &st)) return {};
  char buf[128];
  int n = GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, buf, sizeof buf);
  return n > 1 ? std::string(buf, static_cast<std::size_t>(n - 1)) : std::string();
}

}  // namespace

DateWriter user_short_date() { return windows_short_date; }

std::filesystem::path reference_dir() {
  // Wide, as the executable's directory: any folder name the user can type.
  if (const wchar_t* named = _wgetenv(L"ESCRITURADOR_TABELAS"); named != nullptr && *named != L'\0')
    return std::filesystem::path(named);
  return host_executable_dir();
}

#else

std::filesystem::path host_executable_dir() {
  std::vector<char> buf(4096);
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < buf.size())
      return std::filesystem::path(std::string(buf.data(), static_cast<std::size_t>(n))).parent_path();
    buf.resize(buf.size() * 2);
  }
}

DateWriter user_short_date() { return nullptr; }

std::filesystem::path reference_dir() {
  if (const char* named = std::getenv("ESCRITURADOR_TABELAS"); named != nullptr && *named != '\0')
    return std::filesystem::path(named);
  return host_executable_dir();
}

#endif

}  // namespace esc::boundary
