/*
 * Pairs each export-list builder name with its layout, in list order, and finds a layout by name
 * with a linear scan, null when absent.
 */
#include "records/catalog.hpp"

#include "records/layouts.hpp"

namespace esc {

namespace {

const NamedLayout kLayouts[] = {
#define ESC_RECORD(name, n, params) {#name, &layouts::name},
#define ESC_RECORD_WIDE(name, n, params) {#name, &layouts::name},
#include "escriturador_exports.inc"
};

}  // namespace

std::span<const NamedLayout> all_layouts() { return kLayouts; }

const Layout* find_layout(std::string_view builder) {
  for (const NamedLayout& l : kLayouts)
    if (l.builder == builder) return l.layout;
  return nullptr;
}

}  // namespace esc
