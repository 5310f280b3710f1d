// Escriturador for C++ hosts: a Session object per file, as many at once as the host
// wants (one per thread, one per taxpayer in a server), each with its own taxpayer,
// period, counters and E-line digest. The C exports of escriturador.h keep their one
// process-wide session; this API does not touch it.
//
//   escriturador::Session s("/usr/share/escriturador");   // folder of cfop.res, ncm.res
//   auto r10 = s.Registro10("14572338000122", "254128735108", ...);
//   auto r50 = s.build("Registro50", fields);              // any builder by name
//   if (!r50) std::cerr << r50.error().code << ' ' << r50.error().field;
//   for (const std::string& line : s.totals()) ...         // record 90
//
// Fields and lines are Windows-1252 text, as in the C exports; fields are as a host
// types them (dates ddmmaaaa, amounts digit strings with their implied decimals).
// A Session is not for two threads at once; distinct Sessions share nothing.
// Link the target escriturador_cpp (the library's core, built in).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace escriturador {

// A refused line: "-2   CNPJ ou CPF Inválido :: 07351962000135" is code 2, text
// "CNPJ ou CPF Inválido :: 07351962000135" (Windows-1252, as the line), field "CNPJ ou
// CPF" (the layout's name of the field checked, in UTF-8; empty where none is).
struct Error {
  int code = 0;
  std::string message;  // the whole answer, as the C exports give it
  std::string text;     // the message after its five-character code column
  std::string field;
};

// The answer of a builder: the line, or the error.
class Line {
 public:
  static Line accepted(std::string line) { return Line(std::move(line), {}, true); }
  static Line refused(Error error) { return Line({}, std::move(error), false); }

  explicit operator bool() const { return ok_; }
  bool ok() const { return ok_; }
  // The line; throws std::runtime_error with the message when the line was refused.
  const std::string& value() const {
    if (!ok_) throw std::runtime_error(error_.message);
    return line_;
  }
  const std::string& operator*() const { return value(); }
  const Error& error() const { return error_; }

 private:
  Line(std::string line, Error error, bool ok)
      : line_(std::move(line)), error_(std::move(error)), ok_(ok) {}
  std::string line_;
  Error error_;
  bool ok_;
};

class Session {
 public:
  // An open session whose reference tables cfop.res and ncm.res are in `tables`.
  explicit Session(const std::filesystem::path& tables);
  ~Session();
  Session(Session&&) noexcept;
  Session& operator=(Session&&) noexcept;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The line of the builder `builder` ("Registro50", "RegistroE14"; "50" is taken as
  // "Registro50"). An unknown builder or a wrong number of fields is an error of code
  // -1 with no field.
  Line build(std::string_view builder, std::span<const std::string_view> fields);
  Line build(std::string_view builder, std::initializer_list<std::string_view> fields) {
    return build(builder, std::span<const std::string_view>(fields.begin(), fields.size()));
  }

  // Record 90, every line of it; and the EAD line.
  std::vector<std::string> totals();
  Line ead();

  // Typed calls, one per builder of the export list: s.Registro50(f1, ..., f16).
#define ESC_CPP_TYPED(name, n)                                                      \
  template <class... F>                                                             \
  Line name(const F&... fields) {                                                   \
    static_assert(sizeof...(F) == n, #name " takes " #n " fields");                 \
    return build(#name, {std::string_view(fields)...});                             \
  }
#define ESC_RECORD(name, n, params) ESC_CPP_TYPED(name, n)
#define ESC_RECORD_WIDE(name, n, params) ESC_CPP_TYPED(name, n)
#define ESC_COM_ENTRY(ret, name, params)
#include "escriturador_exports.inc"
#undef ESC_CPP_TYPED

  // The names of the builders this API knows, in the order of the export list.
  static std::vector<std::string_view> builders();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace escriturador
