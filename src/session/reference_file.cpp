/*
 * Holds the codes of a reference text file in memory and answers lookups on them, reading the file
 * again only when its identity changes. `contains` and `count` call `refresh`, which first checks
 * the lock-free trust stamp. If that fails, it copies the path, codes and generation under the
 * lock. It then looks at the file and perhaps reads it with no lock held, and takes the lock again
 * to install the result. `set_path` and `invalidate` bump the generation, so a look that began
 * before them is not recorded as a check. `read` streams the file, keeps each line's leading
 * characters, sorts them and marks the four-digit ones in a bitset.
 */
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
#include <time.h>
#endif

namespace esc {

namespace {

// Used only by the POSIX `identify`, hence `maybe_unused` on Windows; for example, 2 s and 5 ns
// give 2000000005.
[[maybe_unused]] std::int64_t nanoseconds(std::int64_t seconds, std::int64_t nanos) {
  return seconds * 1'000'000'000 + nanos;
}

// Leaves each code once in ascending order, which the `binary_search` in `contains` relies on.
template <class T>
void sort_unique(std::vector<T>& v) {
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
}

}  // namespace

ReferenceFile::Clock::time_point ReferenceFile::Clock::now() noexcept {
#if defined(_WIN32)
  // Milliseconds since boot, which is monotonic; the coarse step is what `Clock::step` allows for.
  return time_point(std::chrono::milliseconds(GetTickCount64()));  // 10-16 ms steps
#else
#if defined(CLOCK_MONOTONIC_COARSE)
  timespec t{};
  // If the coarse clock cannot be read, this falls through to `steady_clock` rather than failing.
  if (clock_gettime(CLOCK_MONOTONIC_COARSE, &t) == 0)
    return time_point(std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec));
#endif
  return time_point(std::chrono::duration_cast<duration>(
      std::chrono::steady_clock::now().time_since_epoch()));
#endif
}

void ReferenceFile::set_path(std::filesystem::path path) {
  std::lock_guard<std::mutex> hold(mutex_);
  // Dropping the codes makes lookups answer false until a refresh has read the new path.
  path_ = std::make_shared<const std::filesystem::path>(std::move(path));
  codes_.reset();
  checked_ = false;
  ++generation_;
  publish_trust();
}

std::filesystem::path ReferenceFile::path() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return *path_;
}

void ReferenceFile::set_recheck_interval(Clock::duration interval) {
  std::lock_guard<std::mutex> hold(mutex_);
  interval_ = interval;
  publish_trust();
}

void ReferenceFile::invalidate() {
  std::lock_guard<std::mutex> hold(mutex_);
  checked_ = false;
  ++generation_;
  publish_trust();
}

bool ReferenceFile::recently_checked(Clock::time_point now, std::size_t width) const {
  // With an interval of 100 ms, a check made at time t is trusted while now - t is under 84 ms
  // (100 minus the 16 ms step); the same bound that `publish_trust` stores.
  return checked_ && checked_width_ == width && now - checked_at_ + Clock::step < interval_;
}

void ReferenceFile::publish_trust() const {
  std::uint64_t stamp = 0;
  // The stamp packs the microsecond deadline above the low byte and the width in it; the width is
  // at most `kMaxWidth`, 8. For example, a deadline of 1000000 µs and width 4 give 256000004.
  if (checked_) {
    // Rounded down to whole microseconds, so trusted() never trusts longer than
    // recently_checked() would.
    const auto until = std::chrono::duration_cast<std::chrono::microseconds>(
                           (checked_at_ - Clock::step + interval_).time_since_epoch())
                           .count();
    // A deadline at or beyond 2^55 would not survive the shift by 8, so it trusts nothing instead.
    if (until > 0 && until < (std::int64_t{1} << 55))
      stamp = static_cast<std::uint64_t>(until) << 8 | static_cast<std::uint64_t>(checked_width_);
  }
  trusted_.store(stamp, std::memory_order_release);
}

bool ReferenceFile::trusted(Clock::time_point now, std::size_t width) const {
  const std::uint64_t stamp = trusted_.load(std::memory_order_acquire);
  const auto at = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
  // A zero stamp fails for every width, because no time is below its deadline of 0.
  return (stamp & 0xff) == width && at >= 0 && static_cast<std::uint64_t>(at) < (stamp >> 8);
}

bool ReferenceFile::contains(std::string_view code, std::size_t width) const {
  // Within the interval the kept codes answer: a clock read (no system call where the
  // clock is read in user space, as on Linux and Windows) and an uncontended lock.
  const std::size_t w = std::min(width, kMaxWidth);
  // `trusted` takes the clamped width and `refresh` clamps its own, so both compare the same
  // value.
  if (!trusted(Clock::now(), w)) refresh(width);
  std::lock_guard<std::mutex> hold(mutex_);
  // No kept code is longer than `kMaxWidth`, so a longer code is answered false without searching.
  if (codes_ == nullptr || code.size() > kMaxWidth) return false;
  // Four digits are answered from the bitset; every other code is found by binary search.
  if (const std::size_t n = four_digit_number(code); n < kFourDigitCodes) return codes_->four_digits[n];
  return std::binary_search(codes_->sorted.begin(), codes_->sorted.end(), make_code(code));
}

std::size_t ReferenceFile::four_digit_number(std::string_view code) {
  if (code.size() != 4) return kFourDigitCodes;
  std::size_t n = 0;
  for (char c : code) {
    if (c < '0' || c > '9') return kFourDigitCodes;
    n = n * 10 + static_cast<std::size_t>(c - '0');
  }
  return n;
}

std::size_t ReferenceFile::count(std::size_t width) const {
  refresh(width);
  // Blank lines after the heading give a code of size 0, which is not counted.
  std::lock_guard<std::mutex> hold(mutex_);
  if (codes_ == nullptr) return 0;
  return static_cast<std::size_t>(
      std::count_if(codes_->sorted.begin(), codes_->sorted.end(), [](const Code& c) { return c.size > 0; }));
}

void ReferenceFile::refresh(std::size_t width) const {
  const std::size_t w = std::min(width, kMaxWidth);
  const Clock::time_point start = Clock::now();
  // This repeats the test from `contains`, because `count` and outside callers come here directly.
  if (trusted(start, w)) return;  // the common case: no lock
  std::shared_ptr<const std::filesystem::path> path;
  std::shared_ptr<const Codes> held;
  std::uint64_t generation = 0;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    // Another thread may have finished a look since the lock-free test.
    if (recently_checked(start, w)) return;
    path = path_;
    held = codes_;
    generation = generation_;
  }
  Identity now;
  now.width = w;
  std::shared_ptr<const Codes> fresh;
  bool unchanged = false;
  // A file that cannot be identified leaves `fresh` null, so the kept codes are dropped below.
  if (identify(*path, now)) {
    // The identity carries the width, so asking for a new width forces a new read.
    unchanged = held != nullptr && held->identity == now;
    if (!unchanged) fresh = read(*path, now);
  }
  std::lock_guard<std::mutex> hold(mutex_);
  // The pointers are compared first; if `set_path` gave the same path again, the result still
  // applies.
  if (path_ != path && *path_ != *path) return;
  if (!unchanged) codes_ = std::move(fresh);
  // A look begun before set_path or invalidate may have missed what they announce.
  if (generation_ == generation) {
    checked_ = true;
    checked_at_ = start;
    checked_width_ = w;
    publish_trust();
  }
}

ReferenceFile::Code ReferenceFile::make_code(std::string_view text) {
  Code c;
  // Bytes past `size` stay zero, so codes that differ only in length still compare by size.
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
  // `stat` follows symbolic links; anything but a regular file counts as unreadable.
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
  // This uses the size seen by `identify`; the running total below catches a file that grew since.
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
      // Deduplicating once the vector passes twice the unique count plus 65536 bounds memory. For
      // example, after shrinking to 1000 codes, the next pass comes at 67536.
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
      // `after_cr` persists across buffer reads, so a CR LF split between two blocks still ends
      // one line.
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
        // Characters beyond the width are read and dropped.
        if (line.size() < id.width) line += c;
      }
    }
  }
  if (in.bad()) return nullptr;
  // The last line has no line end, so it would otherwise be lost.
  if (started) end_line();
  sort_unique(codes->sorted);
  codes->sorted.shrink_to_fit();
  for (const Code& c : codes->sorted)
    if (const std::size_t n = four_digit_number(std::string_view(c.bytes.data(), c.size)); n < kFourDigitCodes)
      codes->four_digits.set(n);
  return codes;
}

}  // namespace esc
