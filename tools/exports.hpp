// The library's exports as the program knows them: every record builder of the export
// list with its number of fields and the form of its result, and one caller per number
// of fields. A builder added to the list is picked up here with no change.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>

#include "escriturador.h"
#include "platform.hpp"

namespace escriturador {

template <std::size_t>
using FieldArg = const ShortString*;

template <class Out, class Indexes>
struct BuilderOf;
template <class Out, std::size_t... I>
struct BuilderOf<Out, std::index_sequence<I...>> {
  using type = void(ESC_CALL*)(Out, FieldArg<I>...);
};
// The type of a builder of `n` fields whose result goes through `Out`.
template <class Out, std::size_t n>
using BuilderFn = typename BuilderOf<Out, std::make_index_sequence<n>>::type;

enum class Result { Short, Wide };

struct RecordExport {
  std::string_view name;  // Registro50
  std::size_t fields;
  Result result;
  constexpr std::string_view record() const { return name.substr(std::string_view("Registro").size()); }
};

// The number of fields of a listed builder, checked against the header's declaration:
// the calls below go through the declared type or the program does not compile.
template <class Declared, class Out, std::size_t n>
consteval std::size_t fields_of() {
  static_assert(std::is_same_v<Declared, BuilderFn<Out, n>>,
                "a record builder's field count disagrees with its declaration");
  return n;
}

inline constexpr RecordExport kRecords[] = {
#define ESC_RECORD(name, n, params) {#name, fields_of<decltype(&::name), ShortString*, n>(), Result::Short},
#define ESC_RECORD_WIDE(name, n, params) {#name, fields_of<decltype(&::name), WideString*, n>(), Result::Wide},
#include "escriturador_exports.inc"
};

// Input lines name a record by its builder's name without this prefix.
static_assert(std::all_of(std::begin(kRecords), std::end(kRecords),
                          [](const RecordExport& r) { return r.name.starts_with("Registro"); }));

inline constexpr std::size_t kMostFields =
    std::max_element(std::begin(kRecords), std::end(kRecords),
                     [](const RecordExport& a, const RecordExport& b) { return a.fields < b.fields; })
        ->fields;

// The closing lines, built from the session rather than from fields.
using TotalsLine = void(ESC_CALL*)(ShortString* out, int32_t index);  // Registro90
using DigestLine = void(ESC_CALL*)(ShortString* out);                 // RegistroEAD

template <class Declared, class Wanted>
constexpr bool listed_as(std::string_view name, std::string_view wanted) {
  return name == wanted && std::is_same_v<Declared, Wanted>;
}
inline constexpr bool kHasTotalsLine = false
#define ESC_FUNCTION(ret, name, params) || listed_as<decltype(&::name), TotalsLine>(#name, "Registro90")
#define ESC_COM_ENTRY(ret, name, params)  // not declared for Windows hosts
#include "escriturador_exports.inc"
    ;
inline constexpr bool kHasDigestLine = false
#define ESC_FUNCTION(ret, name, params) || listed_as<decltype(&::name), DigestLine>(#name, "RegistroEAD")
#define ESC_COM_ENTRY(ret, name, params)  // not declared for Windows hosts
#include "escriturador_exports.inc"
    ;

template <class Out, std::size_t... I>
void call_builder(AnyFunction f, Out out, const ShortString* const* fields, std::index_sequence<I...>) {
  reinterpret_cast<BuilderFn<Out, sizeof...(I)>>(f)(out, fields[I]...);
}

template <class Out>
using Caller = void (*)(AnyFunction, Out, const ShortString* const*);

template <class Out, std::size_t... n>
constexpr std::array<Caller<Out>, sizeof...(n)> make_callers(std::index_sequence<n...>) {
  return {[](AnyFunction f, Out out, const ShortString* const* fields) {
    call_builder(f, out, fields, std::make_index_sequence<n>{});
  }...};
}

// kCallers<Out>[n] calls a builder of n fields.
template <class Out>
inline constexpr auto kCallers = make_callers<Out>(std::make_index_sequence<kMostFields + 1>{});

}  // namespace escriturador
