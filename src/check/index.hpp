// The checker's per-file indexes (invoices, fiscal-printer days, conveyance documents,
// products): fixed-size entries found by a key, for files of millions of lines.
//
// Entries live in blocks that never move, in the order they came; the hash table holds
// only their numbers, 4 bytes a slot with a few bits of the hash beside the number, so
// that a probe seldom reads an entry that is not the one sought. The table is at most
// 70 % full: an entry costs its own size and 6 to 12 bytes of table, and a growing table
// is rebuilt from the entries after the old one is freed, so never held twice.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace esc::checking {

// A hash of a few bytes, eight at a time.
inline std::uint64_t hash_bytes(const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ size;
  auto mix = [&](std::uint64_t w) {
    h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  };
  for (; size >= 8; p += 8, size -= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    mix(w);
  }
  if (size > 0) {
    std::uint64_t w = 0;
    std::memcpy(&w, p, size);
    mix(w);
  }
  h *= 0x94D049BB133111EBull;
  return h ^ (h >> 32);
}

// Asks for the cache line at `p`, where the compiler can.
inline void prefetch_line(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}

// Fixed fields of a line joined, without a heap block of its own.
template <std::size_t N>
struct Key {
  std::array<char, N> bytes{};
  std::uint8_t size = 0;

  Key& operator<<(std::string_view s) {
    const std::size_t n = std::min(s.size(), N - size);
    std::memcpy(bytes.data() + size, s.data(), n);
    size = static_cast<std::uint8_t>(size + n);
    return *this;
  }
  std::string_view view() const { return {bytes.data(), size}; }
  std::string_view part(std::size_t at, std::size_t n) const { return view().substr(std::min<std::size_t>(at, size), n); }
  std::uint64_t hash() const { return hash_bytes(bytes.data(), size); }
  bool operator==(const Key& o) const { return view() == o.view(); }
};

// `HashOf` gives an entry's hash again, as it was when the entry was added.
template <class Entry, class HashOf>
class Index {
 public:
  static constexpr std::size_t kBlock = 1024;

  std::size_t size() const { return size_; }
  Entry& operator[](std::size_t i) { return blocks_[i / kBlock][i % kBlock]; }
  const Entry& operator[](std::size_t i) const { return blocks_[i / kBlock][i % kBlock]; }

  // The first entry added with `hash` that `match` takes, or null.
  template <class Match>
  Entry* find(std::uint64_t hash, Match&& match) {
    if (size_ == 0) return nullptr;
    const std::uint32_t tag = tag_of(hash);
    for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
      const std::uint32_t slot = slots_[at];
      if (slot == 0) return nullptr;
      if ((slot & tag_mask_) == tag) {
        Entry& e = (*this)[(slot >> tag_bits_) - 1];
        if (match(e)) return &e;
      }
    }
  }

  // Asks for the slot `hash` starts at, so that a look-up made a little later finds it in
  // the cache: in a file of many invoices the table is larger than the cache, and every
  // new key would otherwise wait for memory.
  // Not under a test of the table's size: GCC drops a prefetch in a branch of its own.
  // An empty table has a null table and a mask of 0, and a prefetch never faults.
  void prefetch(std::uint64_t hash) const { prefetch_line(slots_.get() + (hash & mask_)); }

  Entry& add(std::uint64_t hash, const Entry& entry) {
    if ((size_ + 1) * 10 > capacity_ * 7) grow();
    // Each entry is written as it is added, so the block is not cleared first.
    if (size_ == blocks_.size() * kBlock) blocks_.push_back(std::unique_ptr<Entry[]>(new Entry[kBlock]));
    (*this)[size_] = entry;
    place(hash, size_);
    return (*this)[size_++];
  }

  // Every entry, in the order they were added.
  template <class F>
  void each(F&& f) const {
    for (std::size_t i = 0; i < size_; ++i) f((*this)[i]);
  }

 private:
  static constexpr std::size_t kFirstSlots = 64;

  std::uint32_t tag_of(std::uint64_t hash) const { return static_cast<std::uint32_t>(hash >> 32) & tag_mask_; }

  void place(std::uint64_t hash, std::size_t index) {
    std::size_t at = hash & mask_;
    while (slots_[at] != 0) at = (at + 1) & mask_;
    slots_[at] = static_cast<std::uint32_t>((index + 1) << tag_bits_) | tag_of(hash);
  }

  void grow() {
    const std::size_t capacity = capacity_ == 0 ? kFirstSlots : capacity_ * 2;
    slots_.reset();
    slots_ = std::make_unique<std::uint32_t[]>(capacity);
    capacity_ = capacity;
    mask_ = capacity - 1;
    // Entry numbers up to the capacity take the low bits past the tag.
    tag_bits_ = 31 - static_cast<unsigned>(std::countr_zero(capacity));
    tag_mask_ = (std::uint32_t{1} << tag_bits_) - 1;
    // In batches: the slots of a batch are asked for before any is written, so their
    // reads from memory overlap instead of coming one after another.
    constexpr std::size_t kBatch = 16;
    std::uint64_t hashes[kBatch];
    for (std::size_t first = 0; first < size_; first += kBatch) {
      const std::size_t n = std::min(kBatch, size_ - first);
      for (std::size_t j = 0; j < n; ++j) {
        hashes[j] = HashOf{}((*this)[first + j]);
        prefetch_line(&slots_[hashes[j] & mask_]);
      }
      for (std::size_t j = 0; j < n; ++j) place(hashes[j], first + j);
    }
  }

  std::vector<std::unique_ptr<Entry[]>> blocks_;
  std::unique_ptr<std::uint32_t[]> slots_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::size_t mask_ = 0;
  unsigned tag_bits_ = 0;
  std::uint32_t tag_mask_ = 0;
};

}  // namespace esc::checking
