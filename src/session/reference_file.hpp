// A reference text file (cfop.res, ncm.res) that codes are looked up in: a heading
// line, then one code at the start of each line.
#pragma once

#include <array>
#include <atomic>
#include <bitset>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace esc {

class ReferenceFile {
 public:
  // Files above this size are refused whole (lookups answer false, as for an unreadable
  // file): the national CFOP table is about 30 KiB and the whole NCM table, with its
  // descriptions, about 1 MiB.
  static constexpr std::uintmax_t kMaxSize = 8u << 20;
  // Codes are compared on at most this many leading characters of a line.
  static constexpr std::size_t kMaxWidth = 8;

  void set_path(std::filesystem::path path);
  std::filesystem::path path() const;

  // Whether some line after the heading has `code` as its first `width` characters (as
  // the whole line, when the line is shorter). False when the file cannot be read.
  // Refreshes first, so a lookup answers for the file as it was at most the recheck
  // interval ago.
  bool contains(std::string_view code, std::size_t width) const;

  // How many codes the file holds (blank lines aside), read afresh where it changed; 0
  // when it cannot be read.
  std::size_t count(std::size_t width) const;

  // Brings the kept codes up to date: reads the file again when its identity (size,
  // modification and change times, device and inode or file index) differs from the
  // one last read. Copying with preserved times cannot keep the change time, and a
  // replacement by rename changes the inode. Any thread may call it at any time; it
  // holds no lock while it reads, so callers should refresh before taking their own.
  void refresh(std::size_t width) const;

  // How long the codes read are trusted before the file's identity is looked at again.
  // Zero, the default, looks at it on every lookup; the library's session trusts it for
  // 100 ms, so that lookups in a row make no system call.
  //
  // The clock is monotonic and coarse, since it is read on every line and times
  // intervals of 100 ms: Linux CLOCK_MONOTONIC_COARSE (a memory read, a few
  // milliseconds' steps), Windows GetTickCount64 (10-16 ms steps); else steady_clock.
  struct Clock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<Clock>;
    static constexpr bool is_steady = true;
    // The most it may lag behind the time: an interval is trusted this much less, so
    // that the codes are never trusted longer than the interval.
    static constexpr duration step = std::chrono::milliseconds(16);
    static time_point now() noexcept;
  };
  void set_recheck_interval(Clock::duration interval);
  // The next lookup or refresh looks at the file, whatever the interval.
  void invalidate();

 private:
  struct Identity {
    std::uintmax_t size = 0;
    std::int64_t modified = 0;
    std::int64_t changed = 0;
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    std::size_t width = 0;
    bool operator==(const Identity&) const = default;
  };
  // A code of up to kMaxWidth bytes, ordered as its text is.
  struct Code {
    std::array<char, kMaxWidth> bytes{};
    std::uint8_t size = 0;
    // Spelt out: a defaulted <=> needs std::array's own, which not every standard
    // library has yet (Emscripten's libc++).
    bool operator==(const Code& o) const { return size == o.size && bytes == o.bytes; }
    bool operator<(const Code& o) const { return bytes < o.bytes || (bytes == o.bytes && size < o.size); }
  };
  // The codes of four digits (every CFOP) are also marked by their number, so that
  // looking one up is one read.
  static constexpr std::size_t kFourDigitCodes = 10000;
  struct Codes {
    Identity identity;
    std::vector<Code> sorted;
    std::bitset<kFourDigitCodes> four_digits;
  };
  // The number of a code of four digits, or kFourDigitCodes for any other code.
  static std::size_t four_digit_number(std::string_view code);

  static bool identify(const std::filesystem::path& path, Identity& out);
  static std::shared_ptr<const Codes> read(const std::filesystem::path& path, const Identity& id);
  static Code make_code(std::string_view text);

  // Whether the file was looked at less than the interval ago, for codes of `width`.
  bool recently_checked(Clock::time_point now, std::size_t width) const;
  // The same answer without the lock, from `trusted_`.
  bool trusted(Clock::time_point now, std::size_t width) const;
  // Sets `trusted_` from the members below; called with the lock held.
  void publish_trust() const;

  mutable std::mutex mutex_;  // guards the members below, never held while reading
  // Shared, so that a look at the file copies no path.
  std::shared_ptr<const std::filesystem::path> path_ = std::make_shared<std::filesystem::path>();
  mutable std::shared_ptr<const Codes> codes_;  // null: nothing readable
  Clock::duration interval_{};
  // When the file was last looked at, for which width; generation_ changes with the
  // path and at every invalidate(), and a look that began before it counts for nothing.
  mutable bool checked_ = false;
  mutable Clock::time_point checked_at_{};
  mutable std::size_t checked_width_ = 0;
  std::uint64_t generation_ = 0;
  // Until when (microseconds of the clock, above the low byte) the codes of the width in
  // the low byte are trusted, so that a lookup within the interval takes no lock to know
  // it; 0 trusts nothing. Written only with the lock held, as the members above change.
  mutable std::atomic<std::uint64_t> trusted_{0};
};

}  // namespace esc
