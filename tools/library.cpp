/*
 * Binds the shared library's exports at run time and calls them with Pascal-style ShortStrings: a
 * length byte followed by up to 255 bytes. load resolves six required exports and fails on the
 * first one missing. It then resolves one optional builder per kRecords entry. build copies the
 * fields into argument buffers reused between calls, picks a caller by field count, and returns
 * the builder's ShortString or wide-string result. A wide-string result is released through the
 * library's own export and converted to Windows-1252.
 */
#include "library.hpp"

#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "format/ansi.hpp"
#include "format/format.hpp"
#include "platform.hpp"

namespace escriturador {

// The build fails unless the export list declares the totals and digest calls in the form used
// below.
static_assert(kHasTotalsLine, "the export list has no Registro90 of the expected form");
static_assert(kHasDigestLine, "the export list has no RegistroEAD of the expected form");

namespace {

using ShortBuffer = std::array<unsigned char, 256>;

// The first byte is the length: a buffer starting 3,'a','b','c' gives "abc", and any bytes after
// the length are ignored.
std::string text_of(const ShortBuffer& s) {
  return std::string(reinterpret_cast<const char*>(s.data() + 1), s[0]);
}

// The target type must match the export exactly, since calling through a mismatched function type
// is undefined.
template <class F>
F as(AnyFunction f) {
  return reinterpret_cast<F>(f);
}

}  // namespace

// Each pointer is set once to its own argument buffer. The object is never copied and lives behind
// a unique_ptr, so the pointers stay valid.
Library::Library(void* handle) : handle_(handle) {
  for (std::size_t i = 0; i < kMostFields; ++i) pointers_[i] = args_[i].data();
}

Library::~Library() { close_library(handle_); }

AnyFunction Library::find(const char* name) const { return find_symbol(handle_, name); }

std::unique_ptr<Library> Library::load(const std::filesystem::path& path, std::string& error) {
  void* handle = open_library(path, error);
  if (handle == nullptr) return nullptr;
  // new, not make_unique, because the constructor is private.
  std::unique_ptr<Library> lib(new Library(handle));
  struct Needed {
    AnyFunction& slot;
    const char* name;
  };
  // On a missing export, returning null destroys lib, and ~Library closes the handle.
  for (const Needed& n : {Needed{lib->start_, "Inicia_SIntegra"}, Needed{lib->finish_, "Finaliza_SIntegra"},
                          Needed{lib->version_, "Info_Versao"}, Needed{lib->totals_, "Registro90"},
                          Needed{lib->digest_, "RegistroEAD"},
                          Needed{lib->release_wide_, "Libera_WideString"}}) {
    n.slot = lib->find(n.name);
    if (n.slot == nullptr) {
      error = std::string("a biblioteca não exporta ") + n.name;
      return nullptr;
    }
  }
  // A builder the library lacks is stored as null rather than failing the load; exports() reports
  // it later.
  for (const RecordExport& r : kRecords) lib->builders_.push_back(lib->find(std::string(r.name).c_str()));
  return lib;
}

const RecordExport* Library::record(std::string_view record) const {
  for (const RecordExport& r : kRecords)
    if (r.record() == record) return &r;
  return nullptr;
}

bool Library::exports(const RecordExport& record) const {
  // The index is the record's position in kRecords, so record must point into that array, as
  // record() returns.
  return builders_[static_cast<std::size_t>(&record - kRecords)] != nullptr;
}

std::string_view Library::build(const RecordExport& record, std::span<const std::string_view> fields) const {
  AnyFunction f = builders_[static_cast<std::size_t>(&record - kRecords)];
  if (f == nullptr || fields.size() != record.fields)
    throw std::logic_error("builder called without its export or with the wrong field count");

  for (std::size_t i = 0; i < fields.size(); ++i) {
    // Read once: to the compiler the length byte's store might change the field's bytes.
    const char* from = fields[i].data();
    const std::size_t n = fields[i].size();
    // Capped at 255 because the length lives in a single byte.
    if (n > 255) throw std::logic_error("field longer than a ShortString");
    args_[i][0] = static_cast<unsigned char>(n);
    esc::CopyFew(reinterpret_cast<char*>(args_[i].data() + 1), from, n);
  }

  if (record.result == Result::Short) {
    // Zeroed first so that a builder that writes nothing yields an empty line rather than the
    // previous one.
    line_[0] = 0;
    // kCallers is indexed by field count; each entry passes exactly that many ShortString
    // pointers.
    kCallers<ShortString*>[record.fields](f, line_.data(), pointers_.data());
    return std::string_view(reinterpret_cast<const char*>(line_.data() + 1), line_[0]);
  }
  WideString out = nullptr;
  kCallers<WideString*>[record.fields](f, &out, pointers_.data());
  if (out == nullptr) return {};
  // The length in code units lies in the four bytes before the text.
  std::int32_t length;
  // Copied out with memcpy because the bytes before the text need not be aligned for an int32; a
  // negative length is treated as zero.
  std::memcpy(&length, reinterpret_cast<const char*>(out) - sizeof length, sizeof length);
  std::u16string units(static_cast<std::size_t>(length < 0 ? 0 : length), u'\0');
  std::memcpy(units.data(), out, units.size() * sizeof(char16_t));
  // The text was allocated by the library, so it is given back through its own export once copied.
  as<decltype(&::Libera_WideString)>(release_wide_)(out);
  wide_line_ = esc::Utf16ToAnsi(units);
  return wide_line_;
}

std::string Library::totals_line(int index) const {
  // Zero-initialised so that a call that writes nothing reads as an empty string.
  ShortBuffer out{};
  as<TotalsLine>(totals_)(out.data(), index);
  return text_of(out);
}

std::string Library::digest_line() const {
  ShortBuffer out{};
  as<DigestLine>(digest_)(out.data());
  return text_of(out);
}

std::string Library::version() const {
  ShortBuffer out{};
  as<decltype(&::Info_Versao)>(version_)(out.data());
  return text_of(out);
}

void Library::start_session() const { as<decltype(&::Inicia_SIntegra)>(start_)(); }

void Library::finish_session() const { as<decltype(&::Finaliza_SIntegra)>(finish_)(); }

}  // namespace escriturador
