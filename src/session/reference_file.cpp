#include "session/reference_file.hpp"

#include <algorithm>
#include <fstream>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace esc {

namespace {

[[maybe_unused]] std::int64_t nanoseconds(std::int64_t seconds, std::int64_t nanos) {
  return seconds * 1'000'000'000 + nanos;
}

template <class T>
void sort_unique(std::vector<T>& v) {
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
}

}  // namespace

void ReferenceFile::set_path(std::filesystem::path path) {
  std::lock_guard<std::mutex> hold(mutex_);
  path_ = std::move(path);
  codes_.reset();
}

std::filesystem::path ReferenceFile::path() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return path_;
}

bool ReferenceFile::contains(std::string_view code, std::size_t width) const {
  refresh(width);
  std::shared_ptr<const Codes> codes;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    codes = codes_;
  }
  if (codes == nullptr || code.size() > kMaxWidth) return false;
  return std::binary_search(codes->sorted.begin(), codes->sorted.end(), make_code(code));
}

void ReferenceFile::refresh(std::size_t width) const {
  std::filesystem::path path;
  std::shared_ptr<const Codes> held;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    path = path_;
    held = codes_;
  }
  Identity now;
  now.width = std::min(width, kMaxWidth);
  std::shared_ptr<const Codes> fresh;
  if (identify(path, now)) {
    if (held != nullptr && held->identity == now) return;
    fresh = read(path, now);
  }
  std::lock_guard<std::mutex> hold(mutex_);
  if (path_ == path) codes_ = std::move(fresh);
}

ReferenceFile::Code ReferenceFile::make_code(std::string_view text) {
  Code c;
  c.size = static_cast<std::uint8_t>(std::min(text.size(), kMaxWidth));
  std::copy_n(text.begin(), c.size, c.bytes.begin());
  return c;
}

#ifdef _WIN32
bool ReferenceFile::identify(const std::filesystem::path& path, Identity& out) {
  HANDLE h = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  FILE_BASIC_INFO basic;
  bool ok = GetFileInformationByHandle(h, &info) &&
            GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic) &&
            !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  CloseHandle(h);
  if (!ok) return false;
  out.size = (std::uintmax_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  out.modified = basic.LastWriteTime.QuadPart;
  out.changed = basic.ChangeTime.QuadPart;
  out.device = info.dwVolumeSerialNumber;
  out.file = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  return true;
}
#else
bool ReferenceFile::identify(const std::filesystem::path& path, Identity& out) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  out.size = static_cast<std::uintmax_t>(st.st_size);
  out.modified = nanoseconds(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  out.changed = nanoseconds(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
  out.device = static_cast<std::uint64_t>(st.st_dev);
  out.file = static_cast<std::uint64_t>(st.st_ino);
  return true;
}
#endif

// Streams the file and keeps only each line's code; null when the file is too large or
// cannot be read.
std::shared_ptr<const ReferenceFile::Codes> ReferenceFile::read(const std::filesystem::path& path,
                                                                const Identity& id) {
  if (id.size > kMaxSize) return nullptr;
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  auto codes = std::make_shared<Codes>();
  codes->identity = id;

  // Lines end at CR LF, LF or a lone CR; the first line is the heading.
  bool heading = true;
  bool after_cr = false;
  std::string line;  // the current line's first `width` characters
  std::uintmax_t total = 0;
  // A file of many repeated lines stays small: the codes are made unique as they grow.
  std::size_t unique = 0;
  auto end_line = [&] {
    if (!heading) {
      codes->sorted.push_back(make_code(line));
      if (codes->sorted.size() > 2 * unique + 65536) {
        sort_unique(codes->sorted);
        unique = codes->sorted.size();
      }
    }
    heading = false;
    line.clear();
  };
  char buffer[64 * 1024];
  bool started = false;  // characters seen since the last line end
  while (in) {
    in.read(buffer, sizeof buffer);
    std::streamsize n = in.gcount();
    total += static_cast<std::uintmax_t>(n);
    if (total > kMaxSize) return nullptr;  // grown while being read
    for (std::streamsize i = 0; i < n; ++i) {
      char c = buffer[i];
      if (c == '\n' && after_cr) {
        after_cr = false;
        continue;
      }
      after_cr = c == '\r';
      if (c == '\r' || c == '\n') {
        end_line();
        started = false;
      } else {
        started = true;
        if (line.size() < id.width) line += c;
      }
    }
  }
  if (in.bad()) return nullptr;
  if (started) end_line();
  sort_unique(codes->sorted);
  codes->sorted.shrink_to_fit();
  return codes;
}

}  // namespace esc
