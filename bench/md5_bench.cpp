// The MD5 of the electronic file against OpenSSL's, on the same 8 MiB of data. OpenSSL is
// the yardstick here only; the library never links it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "format/md5.hpp"

#ifdef ESCRITURADOR_BENCH_OPENSSL
#include <openssl/evp.h>
#endif

namespace {

// 8 << 20 is 8,388,608 bytes, filled by a linear congruential generator with a fixed seed, so
// every call returns the same data; each byte is bits 16 to 23 of the state.
std::vector<std::uint8_t> Data() {
  std::vector<std::uint8_t> data(8u << 20);
  std::uint32_t x = 12345;
  for (auto& b : data) {
    x = x * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(x >> 16);
  }
  return data;
}

// Hashes the whole buffer in one update; the digest goes to DoNotOptimize so the work cannot be
// discarded.
void Ours(const std::vector<std::uint8_t>& data) {
  esc::Md5 md5;
  md5.update(data.data(), data.size());
  benchmark::DoNotOptimize(md5.finish());
}

void BM_Md5(benchmark::State& state) {
  // The data is made before the timed loop, so only hashing is timed.
  const auto data = Data();
  for (auto _ : state) Ours(data);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_Md5)->Unit(benchmark::kMillisecond);

#ifdef ESCRITURADOR_BENCH_OPENSSL
void Theirs(const std::vector<std::uint8_t>& data) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  // One-shot digest of the whole buffer; size receives the digest length, 16 for MD5.
  EVP_Digest(data.data(), data.size(), md, &size, EVP_md5(), nullptr);
  benchmark::DoNotOptimize(md);
}

void BM_Md5OpenSsl(benchmark::State& state) {
  const auto data = Data();
  for (auto _ : state) Theirs(data);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_Md5OpenSsl)->Unit(benchmark::kMillisecond);

// Both in alternation; `ratio` is our throughput over OpenSSL's.
void BM_Md5Ratio(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const auto data = Data();
  Clock::duration ours{}, theirs{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    Ours(data);
    auto t1 = Clock::now();
    Theirs(data);
    auto t2 = Clock::now();
    ours += t1 - t0;
    theirs += t2 - t1;
  }
  // MiB hashed per side: iterations times 8 MiB over 1 MiB, so 10 iterations give 80.
  const double mib = static_cast<double>(state.iterations()) * static_cast<double>(data.size()) / (1 << 20);
  state.counters["ours_MiB_s"] = mib / std::chrono::duration<double>(ours).count();
  state.counters["openssl_MiB_s"] = mib / std::chrono::duration<double>(theirs).count();
  // Same data on both sides, so time over time equals the throughput ratio: 20 ms ours against 10
  // ms for OpenSSL gives 0.5.
  state.counters["ratio"] = std::chrono::duration<double>(theirs).count() /
                            std::chrono::duration<double>(ours).count();
}
BENCHMARK(BM_Md5Ratio)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
