// What a line costs against plain C formatting of the same line without checks, for one
// record of each family, through the core and (record 50) through the shared library.
//
// BM_Line/<record>/<how> times one line; BM_Ratio/<record> times the library's line and
// the plain C line in alternation inside one benchmark, so that a loaded machine slows
// both alike, and reports their ratio in the counter `ratio` (run with
// --benchmark_repetitions=5 and read the medians).
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "escriturador.h"
#include "records/layouts.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// ---- The plain C baseline: one routine driven by an array of widths and kinds, the
// fields filtered with byte tests and padded with memset (snprintf for the type and
// literal words).

enum PlainKind { kText, kNumber, kDate, kLettersDigits, kFill, kWord };
// One field of the plain table: how it is written, which typed argument feeds it, how many bytes
// it takes, and for a literal the word to copy.
struct PlainField {
  PlainKind kind;
  int arg;  // 0-based argument, or -1
  // Bytes the field fills; kWord ignores it and advances by the word's own length instead.
  int width;
  // Non-null only for kWord, where plain_fields points it at the layout's literal word, printed
  // with %s.
  const char* word;
};

// Returns nonzero for bytes a kText field keeps; control bytes and bytes 0x80 to 0xBF are dropped.
int is_field_char(unsigned char c) {
  // Letters, digits, space and the punctuation the field set keeps; accented letters of
  // Windows-1252 above 0xC0.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         c == ' ' || (c >= 0xC0) || std::strchr(".;,<>?/[]{}*&^%$#@!_+-=\"`~|\\", c) != nullptr;
}

// Writes the line into `out` (room for 512 bytes); returns its length.
int plain_line(char* out, const char* type, const PlainField* fields, int n,
               const char* const* args) {
  // `at` starts at the type's length, since snprintf returns the count written, and every field is
  // appended after it.
  int at = std::snprintf(out, 512, "%s", type);
  // Filtered bytes of one field; k never passes f.width, so a width above 256 would not fit.
  char piece[256];
  for (int i = 0; i < n; ++i) {
    const PlainField& f = fields[i];
    // An argument index of -1 reads as an empty string, which leaves a text field all spaces and a
    // number all zeros.
    const char* s = f.arg >= 0 ? args[f.arg] : "";
    int k = 0;
    switch (f.kind) {
      case kText:
      case kLettersDigits:
        while (*s != '\0' && static_cast<unsigned char>(*s) <= ' ') ++s;
        // Rejected bytes do not use up width, and once width bytes are kept the rest of the input
        // is dropped.
        for (; *s != '\0' && k < f.width; ++s) {
          unsigned char c = static_cast<unsigned char>(*s);
          if (f.kind == kText ? is_field_char(c) : (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            piece[k++] = *s;
        }
        std::memcpy(out + at, piece, k);
        // Left-aligned and space-padded: "LOJA" in a width of 14 gives LOJA and ten spaces.
        std::memset(out + at + k, ' ', f.width - k);
        at += f.width;
        break;
      case kNumber:
      case kDate: {
        // Keeps the first width digits and drops everything else, so "1.234,56" yields 123456.
        for (; *s != '\0' && k < f.width; ++s)
          if (*s >= '0' && *s <= '9') piece[k++] = *s;
        char* field = out + at;
        std::memset(field, '0', f.width - k);
        // Right-aligned behind zeros: 123456 in a width of 13 becomes 0000000123456.
        std::memcpy(field + (f.width - k), piece, k);
        // An 8-digit date typed day, month, year is turned round: "15012013" is copied to d, then
        // 2013, 01 and 15 are written back, giving 20130115; the copy is needed because source and
        // destination are the same bytes.
        if (f.kind == kDate && f.width == 8) {
          char d[8];
          std::memcpy(d, field, 8);
          std::memcpy(field, d + 4, 4);
          std::memcpy(field + 4, d + 2, 2);
          std::memcpy(field + 6, d, 2);
        }
        at += f.width;
        break;
      }
      case kFill:
        std::memset(out + at, ' ', f.width);
        at += f.width;
        break;
      // Advances by the word's length as snprintf reports it.
      case kWord: at += std::snprintf(out + at, 512 - at, "%s", f.word); break;
    }
  }
  // The whole line must leave room for this NUL within the 512 bytes; the returned length does not
  // count it.
  out[at] = '\0';
  return at;
}

// The plain table of a layout (its text-or-number fields taken as the sample makes them).
std::vector<PlainField> plain_fields(const esc::Layout& l, const std::vector<std::string>& line_fields) {
  // Builds one PlainField per layout field in order; line_fields must hold one entry per field,
  // indexed in step by i.
  std::vector<PlainField> out;
  std::size_t i = 0;
  for (const esc::Field& f : l.fields) {
    PlainKind kind = kText;
    switch (f.form) {
      case esc::Form::Text: kind = kText; break;
      case esc::Form::Number: kind = kNumber; break;
      case esc::Form::Date: kind = kDate; break;
      case esc::Form::InscEst: kind = kLettersDigits; break;
      case esc::Form::Filler: kind = kFill; break;
      case esc::Form::Literal: kind = kWord; break;
      case esc::Form::TextOrNumber:
        // Decided by the accepted sample: a field of digits only is treated as a zero-filled
        // number, anything else as space-padded text.
        kind = line_fields[i].find_first_not_of("0123456789") == std::string::npos ? kNumber : kText;
        break;
    }
    // The layout's argument numbers count from 1, so 0 turns into -1, the plain table's mark for
    // no argument.
    out.push_back({kind, f.arg - 1, f.width, f.form == esc::Form::Literal ? f.word.data() : nullptr});
    ++i;
  }
  return out;
}

// ---- Samples: one accepted line of each family, on a session that has its record 10
// (or E00) and small reference files.

struct Sample {
  const char* name;
  const esc::Layout* layout;
  // Arguments as a person types them, in the layout's argument order; the views and C pointers
  // made by prepare point into these strings.
  std::vector<std::string> args;
};

const std::string kSerial = "BE091210100011265448";
// First argument of both the E00 that CoreFile builds and the E14 sample, so the two carry the
// same value.
const std::string kFab = "BE091110100011234567";

// The order is relied on: BM_RatioExport is registered with indexes 0 and 1, the two record 50
// samples.
std::vector<Sample> samples() {
  namespace l = esc::layouts;
  // Puts the four leading arguments of the E sample before its own.
  auto e = [](std::vector<std::string> rest) {
    std::vector<std::string> args{kFab, "A", "MP-4000 TH FI", "1"};
    args.insert(args.end(), rest.begin(), rest.end());
    return args;
  };
  // "50" and "50S" differ only in their last argument, "N" against "S".
  return {
      {"50", &l::Registro50,
       {"11.222.333/0001-81", "110.042.490.114", "15012013", "SP", "01", "1", "123", "5102", "P",
        "1.234,56", "1.234,56", "222,22", "0", "0", "1800", "N"}},
      {"50S", &l::Registro50,
       {"11.222.333/0001-81", "110.042.490.114", "15012013", "SP", "01", "1", "123", "5102", "P",
        "1.234,56", "1.234,56", "222,22", "0", "0", "1800", "S"}},
      {"54", &l::Registro54,
       {"11.222.333/0001-81", "55", "1", "123", "5102", "0", "5", "CHOC001", "2,000", "25,00",
        "1,50", "23,50", "0", "0", "18,00"}},
      {"60I", &l::Registro60I,
       {"02012013", kSerial, "2D", "4294", "1", "CHOC001", "2,000", "12,50", "25,00", "1800", "4,50"}},
      {"75", &l::Registro75,
       {"01012013", "31012013", "CHOC001", "1806.31.10", "CHOCOLATE AO LEITE 100 G", "UN", "5,00",
        "18,00", "0,00", "0,00"}},
      {"88SF", &l::Registro88SF,
       {"110.042.490.114", "15012013", "SP", "01", "1", "A", "123", "5102", "1.234,56", "1.000,00",
        "180,00", "OBS", "N"}},
      {"E14", &l::RegistroE14,
       e({"120", "4567", "15012013", "100,00", "5,00", "V", "0", "P", "95,00", "N", "0", "D",
          "MARIA DA SILVA", "111.444.777-35"})},
  };
}

// A temporary folder holding small cfop.res and ncm.res tables, each a header row and two rows
// ending in CR LF; removed with everything in it when the object goes.
class Tables {
 public:
  Tables() {
    std::string pattern = (fs::temp_directory_path() / "escriturador-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
    std::ofstream(dir_ / "cfop.res") << "CFOP DESCRICAO\r\n1102 Compra\r\n5102 Venda\r\n";
    std::ofstream(dir_ / "ncm.res") << "NCM DESCRICAO\r\n18063110 Chocolate\r\n22021000 Aguas\r\n";
  }
  ~Tables() { fs::remove_all(dir_); }
  const fs::path& dir() const { return dir_; }

 private:
  fs::path dir_;
};

// A core session as the library keeps one: 100 ms between looks at the tables.
struct CoreFile {
  // Declared before s, so the tables are made before the session and removed only after it is
  // destroyed.
  Tables tables;
  esc::Session s;
  CoreFile() {
    s.cfop.set_recheck_interval(100ms);
    s.ncm.set_recheck_interval(100ms);
    // Appending "" gives the folder path with a trailing separator.
    esc::Inicia_SIntegra(s, tables.dir() / "");
    const std::array<std::string_view, 11> r10{"11.222.333/0001-81", "110.042.490.114", "LOJA",
                                               "SAO PAULO", "SP", "", "01012013", "31012013",
                                               "3", "3", "1"};
    // Record 10, then E00 below, are built once here so every sample is built on a session that
    // already has them; their results are not checked.
    esc::build(s, esc::layouts::Registro10, r10);
    std::vector<std::string> e00{kFab, "A", "1", "ECF-IF", "BEMATECH", "MP-4000 TH FI", "123",
                                 "1", "11.222.333/0001-81", "12.345.678-9", "998877",
                                 "SOFTWARE EXEMPLO LTDA", "PDV EXEMPLO", "1.02", "LINHA UM",
                                 "LINHA DOIS"};
    // The views point into e00, which lives until the constructor ends.
    std::vector<std::string_view> v(e00.begin(), e00.end());
    esc::build(s, esc::layouts::RegistroE00, v);
  }
};

// Everything a timed loop needs, made once outside it; views and c_args point into the Sample's
// strings, so that Sample must outlive this.
struct Prepared {
  std::vector<std::string_view> views;
  std::vector<const char*> c_args;
  std::vector<PlainField> plain;
  std::string type;
  // Stays false unless the core accepted the sample and the plain line matched it; why then holds
  // the reason to skip.
  bool ok = false;
  std::string why;
};

Prepared prepare(CoreFile& f, const Sample& sample) {
  Prepared p;
  p.views.assign(sample.args.begin(), sample.args.end());
  for (const std::string& a : sample.args) p.c_args.push_back(a.c_str());
  // This untimed build is the reference line both timed sides must reproduce.
  esc::Built b = esc::build(f.s, *sample.layout, p.views);
  if (!b.accepted) {
    p.why = "sample refused: " + b.text;
    return p;
  }
  // The fields of the accepted line, to settle text-or-number fields.
  std::vector<std::string> line_fields;
  // The accepted text is the type followed by each field at its width, a literal at its word's
  // length, so slicing in order recovers each field: for type "50" the first field starts at
  // offset 2.
  std::size_t at = sample.layout->type.size();
  for (const esc::Field& fl : sample.layout->fields) {
    std::size_t w = fl.form == esc::Form::Literal ? fl.word.size() : fl.width;
    line_fields.push_back(b.text.substr(at, w));
    at += w;
  }
  p.plain = plain_fields(*sample.layout, line_fields);
  p.type = std::string(sample.layout->type);
  char line[512];
  int n = plain_line(line, p.type.c_str(), p.plain.data(), static_cast<int>(p.plain.size()), p.c_args.data());
  // Timings are compared only when the plain C line equals the library's byte for byte; otherwise
  // both lines go in the skip message.
  if (std::string_view(line, n) != b.text) {
    p.why = "the plain C line differs: " + std::string(line, n) + " | " + b.text;
    return p;
  }
  p.ok = true;
  return p;
}

void BM_Line(benchmark::State& state, std::size_t which, bool plain) {
  CoreFile f;
  // A copy: samples() returns a temporary, and p's views and pointers need strings that live as
  // long as this function.
  const Sample sample = samples()[which];
  // Each run makes its own CoreFile with fresh tables, outside the timed loop.
  Prepared p = prepare(f, sample);
  if (!p.ok) {
    state.SkipWithError(p.why.c_str());
    return;
  }
  char line[512];
  for (auto _ : state) {
    if (plain) {
      benchmark::DoNotOptimize(plain_line(line, p.type.c_str(), p.plain.data(),
                                          static_cast<int>(p.plain.size()), p.c_args.data()));
    } else {
      // The built text goes to DoNotOptimize so the build cannot be dropped.
      benchmark::DoNotOptimize(esc::build_in_place(f.s, *sample.layout, p.views).text.data());
    }
    // Makes the compiler treat memory as read and written, so the writes into line or the session
    // are not removed.
    benchmark::ClobberMemory();
  }
  // One item per line built, so items per second is lines per second.
  state.SetItemsProcessed(state.iterations());
}

// The library's line and the plain line in alternation, 64 of each per iteration, so
// that a loaded machine slows both alike; their costs and ratio go in the counters.
template <class F>
void time_against_plain(benchmark::State& state, const Prepared& p, F&& library_line) {
  using Clock = std::chrono::steady_clock;
  // Summed across all iterations; only the ratio of the sums is reported, not per-iteration
  // ratios.
  Clock::duration library{}, plain{};
  char line[512];
  // Each clock read brackets 64 lines, so the clock's own cost is spread over the batch.
  constexpr int kBatch = 64;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (int i = 0; i < kBatch; ++i) {
      library_line();
      benchmark::ClobberMemory();
    }
    auto t1 = Clock::now();
    for (int i = 0; i < kBatch; ++i) {
      benchmark::DoNotOptimize(plain_line(line, p.type.c_str(), p.plain.data(),
                                          static_cast<int>(p.plain.size()), p.c_args.data()));
      benchmark::ClobberMemory();
    }
    auto t2 = Clock::now();
    // Within an iteration the library batch always runs first, then the plain batch.
    library += t1 - t0;
    plain += t2 - t1;
  }
  // Lines per side: 1000 iterations give 64000 library lines and 64000 plain lines.
  const double n = static_cast<double>(state.iterations()) * kBatch;
  state.counters["library_ns"] = std::chrono::duration<double, std::nano>(library).count() / n;
  state.counters["plain_ns"] = std::chrono::duration<double, std::nano>(plain).count() / n;
  // Above 1 means the library line costs more: 640 ns against 160 ns per line gives 4.
  state.counters["ratio"] = std::chrono::duration<double>(library).count() /
                            std::chrono::duration<double>(plain).count();
}

// Same setup as BM_Line; the lambda makes the core build the library side.
void BM_Ratio(benchmark::State& state, std::size_t which) {
  CoreFile f;
  const Sample sample = samples()[which];
  Prepared p = prepare(f, sample);
  if (!p.ok) {
    state.SkipWithError(p.why.c_str());
    return;
  }
  time_against_plain(state, p, [&] {
    benchmark::DoNotOptimize(esc::build_in_place(f.s, *sample.layout, p.views).text.data());
  });
}

// ---- Through the shared library, as a host calls it.

class Exports {
 public:
  // One instance per process, made on first use, so the library is loaded once and shared by every
  // BM_RatioExport run.
  static Exports& get() {
    static Exports e;
    return e;
  }
  template <class F>
  F* fn(const char* name) const {
    // Casts the symbol found in the loaded library to a pointer to function type F; F must match
    // the export's real signature.
    return reinterpret_cast<F*>(dlsym(handle_, name));
  }
  bool ok() const { return handle_ != nullptr; }

 private:
  Exports() {
    // Points the tables variable at this object's folder before the library is loaded, overwriting
    // any value already set.
    setenv("ESCRITURADOR_TABELAS", tables_.dir().c_str(), 1);
    // RTLD_NOW resolves every symbol at load, and RTLD_LOCAL keeps the library's symbols out of
    // the global lookup.
    handle_ = dlopen(ESCRITURADOR_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  }
  // Constructed before the constructor body runs, so the folder exists when the variable is set.
  Tables tables_;
  void* handle_ = nullptr;
};

// A length-prefixed string for the exports: byte 0 holds the length and the text follows, so a
// value may be at most 255 bytes; the rest is zero-filled.
struct Short {
  std::array<unsigned char, 256> bytes{};
  Short(std::string_view s = {}) {  // NOLINT: converting on purpose
    bytes[0] = static_cast<unsigned char>(s.size());
    std::memcpy(bytes.data() + 1, s.data(), s.size());
  }
  // The pointer the exports read or write; out.bytes[0] is later read as the length written.
  ShortString* ptr() { return bytes.data(); }
};

// Registro50 through its export against the plain line, in alternation.
void BM_RatioExport(benchmark::State& state, std::size_t which) {
  // Skips every export benchmark if the library failed to load.
  Exports& lib = Exports::get();
  if (!lib.ok()) {
    state.SkipWithError("library not loaded");
    return;
  }
  // The core session and prepare give the plain table and confirm the sample, as in BM_Ratio.
  CoreFile f;
  const Sample sample = samples()[which];
  Prepared p = prepare(f, sample);
  if (!p.ok) {
    state.SkipWithError(p.why.c_str());
    return;
  }
  // The library's session is finished and started again before record 10, so each run repeats the
  // same sequence of calls.
  lib.fn<decltype(::Finaliza_SIntegra)>("Finaliza_SIntegra")();
  lib.fn<decltype(::Inicia_SIntegra)>("Inicia_SIntegra")();
  Short out;
  std::array<Short, 11> a10{Short("11.222.333/0001-81"), Short("110.042.490.114"), Short("LOJA"),
                            Short("SAO PAULO"), Short("SP"), Short(""), Short("01012013"),
                            Short("31012013"), Short("3"), Short("3"), Short("1")};
  // Record 10 goes in first, as in CoreFile; its output is not checked.
  lib.fn<decltype(::Registro10)>("Registro10")(out.ptr(), a10[0].ptr(), a10[1].ptr(), a10[2].ptr(),
                                                a10[3].ptr(), a10[4].ptr(), a10[5].ptr(), a10[6].ptr(),
                                                a10[7].ptr(), a10[8].ptr(), a10[9].ptr(), a10[10].ptr());
  std::array<Short, 16> a;
  // Exactly 16 arguments, what Registro50 takes, so `which` must name a record 50 sample.
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = Short(sample.args[i]);
  auto* r50 = lib.fn<decltype(::Registro50)>("Registro50");
  auto call = [&] {
    r50(out.ptr(), a[0].ptr(), a[1].ptr(), a[2].ptr(), a[3].ptr(), a[4].ptr(), a[5].ptr(),
        a[6].ptr(), a[7].ptr(), a[8].ptr(), a[9].ptr(), a[10].ptr(), a[11].ptr(), a[12].ptr(),
        a[13].ptr(), a[14].ptr(), a[15].ptr());
  };
  // One untimed call; a length byte of 126 in out is taken as an accepted line, anything else
  // skips.
  call();
  if (out.bytes[0] != 126) {
    state.SkipWithError("the export refused the sample");
    return;
  }
  // The export call is the library side of the alternation.
  time_against_plain(state, p, call);
}

// Runs at static initialisation: three benchmarks per sample, such as BM_Line/50/library,
// BM_Line/50/plain_c and BM_Ratio/50, which for seven samples makes 21, plus the two export ones.
[[maybe_unused]] const bool kRegistered = [] {
  const std::vector<Sample> all = samples();
  for (std::size_t i = 0; i < all.size(); ++i) {
    const std::string name = all[i].name;
    benchmark::RegisterBenchmark(("BM_Line/" + name + "/library").c_str(), BM_Line, i, false);
    benchmark::RegisterBenchmark(("BM_Line/" + name + "/plain_c").c_str(), BM_Line, i, true);
    benchmark::RegisterBenchmark(("BM_Ratio/" + name).c_str(), BM_Ratio, i);
  }
  benchmark::RegisterBenchmark("BM_RatioExport/50", BM_RatioExport, 0);
  benchmark::RegisterBenchmark("BM_RatioExport/50S", BM_RatioExport, 1);
  return true;
}();

}  // namespace
