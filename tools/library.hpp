// The shared library, loaded at run time as any host loads it, and its exports called
// with ShortString and wide-string values laid out as the header describes.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "exports.hpp"

namespace escriturador {

class Library {
 public:
  // Loads the library at `path`; on failure answers null and says why in `error`.
  static std::unique_ptr<Library> load(const std::filesystem::path& path, std::string& error);
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // The record builder named `record` ("50", "E00"), or null when the list has none.
  const RecordExport* record(std::string_view record) const;
  // Whether the loaded library exports that builder (an older library may lack it).
  bool exports(const RecordExport& record) const;

  // The calls return the line or the message as Windows-1252 bytes. `build` answers a
  // view of storage that serves line after line, valid until its next call.
  std::string_view build(const RecordExport& record, std::span<const std::string_view> fields) const;
  std::string totals_line(int index) const;  // Registro90
  std::string digest_line() const;           // RegistroEAD
  std::string version() const;               // Info_Versao

  void start_session() const;   // Inicia_SIntegra
  void finish_session() const;  // Finaliza_SIntegra

 private:
  explicit Library(void* handle);
  AnyFunction find(const char* name) const;

  void* handle_;
  std::vector<AnyFunction> builders_;  // parallel to kRecords; null where not exported
  AnyFunction totals_ = nullptr;
  AnyFunction digest_ = nullptr;
  AnyFunction version_ = nullptr;
  AnyFunction start_ = nullptr;
  AnyFunction finish_ = nullptr;
  AnyFunction release_wide_ = nullptr;
  // The ShortString arguments of a builder call, kept between calls: a file makes
  // hundreds of thousands of them. So `build` is for one thread at a time.
  mutable std::array<std::array<unsigned char, 256>, kMostFields> args_{};
  std::array<const ShortString*, kMostFields> pointers_{};  // to each of args_
  mutable std::array<unsigned char, 256> line_{};           // a builder's ShortString result
  mutable std::string wide_line_;                           // a builder's wide-string result
};

}  // namespace escriturador
