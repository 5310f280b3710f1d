#include "validate/code_lists.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <utility>

#include "format/format.hpp"

namespace esc {

namespace {

// Calls `f` on each comma-separated item of `values` until it answers true.
template <typename F>
constexpr bool any_item(std::string_view values, F f) {
  while (true) {
    std::size_t comma = values.find(',');
    if (f(values.substr(0, comma))) return true;
    if (comma == std::string_view::npos) return false;
    values.remove_prefix(comma + 1);
  }
}

constexpr bool is_number(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

constexpr int number(std::string_view s) {
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

// An item of an integer list: "n" or the range "first-last".
struct Range {
  int first, last;
};
constexpr Range range_of(std::string_view item) {
  std::size_t dash = item.find('-');
  if (dash == std::string_view::npos) return {number(item), number(item)};
  return {number(item.substr(0, dash)), number(item.substr(dash + 1))};
}

// Whether `value` is an item of the list: where it occurs, bounded by commas or the ends.
// One search for the value, rather than a comparison per item.
bool in_list(std::string_view values, std::string_view value) {
  if (value.empty()) {
    // An empty item: a comma at either end, or two together.
    return values.empty() || values.front() == ',' || values.back() == ',' ||
           values.find(",,") != std::string_view::npos;
  }
  if (value.find(',') != std::string_view::npos) return false;
  for (std::size_t at = values.find(value); at != std::string_view::npos; at = values.find(value, at + 1)) {
    const std::size_t end = at + value.size();
    if ((at == 0 || values[at - 1] == ',') && (end == values.size() || values[end] == ',')) return true;
  }
  return false;
}

bool accepts_integer(std::string_view values, std::string_view value) {
  int n = 0;
  if (!ReadInt32(value, n)) return false;
  return any_item(values, [&](std::string_view item) {
    Range r = range_of(item);
    return n >= r.first && n <= r.last;
  });
}

enum class ListId : std::size_t {
#define ESC_LIST_ID(name, ...) name,
  ESC_CODE_LISTS(ESC_LIST_ID)
#undef ESC_LIST_ID
};

constexpr CodeList kCodeLists[] = {
#define ESC_LIST_ROW(name, empty, form, values) {#name, EmptyTest::empty, ListForm::form, values},
    ESC_CODE_LISTS(ESC_LIST_ROW)
#undef ESC_LIST_ROW
};

constexpr bool list_well_formed(const CodeList& list) {
  switch (list.form) {
    case ListForm::Integer:
      return !any_item(list.values, [](std::string_view item) {
        std::size_t dash = item.find('-');
        if (dash == std::string_view::npos) return !is_number(item);
        return !is_number(item.substr(0, dash)) || !is_number(item.substr(dash + 1)) ||
               range_of(item).first > range_of(item).last;
      });
    case ListForm::FirstChar:
      return !list.values.empty();
    case ListForm::Exact:
    case ListForm::ExactPadded:
    case ListForm::ExactTrimmed:
      return !any_item(list.values, [](std::string_view code) { return code.empty(); });
    case ListForm::Any:
      return list.values.empty();
  }
  return false;
}
static_assert(std::all_of(std::begin(kCodeLists), std::end(kCodeLists), list_well_formed));

constexpr std::string_view kCstOrigins = "01234567";
constexpr CodeList kCstSituacoes{"CST", EmptyTest::No, ListForm::Exact,
                                 "00,10,20,30,40,41,50,51,60,70,90"};
constexpr CodeList kCstSimplesNacional{"CST", EmptyTest::No, ListForm::Exact,
                                       "101,102,103,201,202,203,300,400,500,900"};

// TrimBlanks(value).empty(), and string_view::find of one character, without the calls:
// the values and lists are a few characters long.
constexpr bool blank(std::string_view value) {
  for (char c : value)
    if (static_cast<unsigned char>(c) > 32) return false;
  return true;
}

constexpr bool has(std::string_view list, char c) {
  for (char x : list)
    if (x == c) return true;
  return false;
}

// The items of the lists of codes, each packed into a number (its bytes and its length)
// and sorted, at compile time: a value is looked up in a few comparisons rather than by
// searching the text. Lists with an item too long to pack are searched as text.
constexpr std::size_t kMaxPacked = 7;
constexpr std::uint64_t pack(std::string_view item) {
  std::uint64_t v = static_cast<std::uint64_t>(item.size()) << 56;
  for (std::size_t i = 0; i < item.size(); ++i)
    v |= static_cast<std::uint64_t>(static_cast<unsigned char>(item[i])) << (8 * i);
  return v;
}

constexpr std::size_t kMaxItems = 48;
struct PackedList {
  std::array<std::uint64_t, kMaxItems> items{};
  std::size_t size = 0;
  bool packed = false;
};

constexpr PackedList packed_list(const CodeList& list) {
  PackedList p;
  if (list.form != ListForm::Exact && list.form != ListForm::ExactPadded &&
      list.form != ListForm::ExactTrimmed)
    return p;
  bool fits = true;
  any_item(list.values, [&](std::string_view item) {
    if (item.size() > kMaxPacked || p.size == kMaxItems) fits = false;
    else p.items[p.size++] = pack(item);
    return !fits;
  });
  if (!fits) return {};
  for (std::size_t i = 1; i < p.size; ++i)  // insertion sort: std::sort is not constexpr everywhere
    for (std::size_t j = i; j > 0 && p.items[j] < p.items[j - 1]; --j) std::swap(p.items[j], p.items[j - 1]);
  p.packed = true;
  return p;
}

constexpr auto kPackedLists = [] {
  std::array<PackedList, std::size(kCodeLists)> out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = packed_list(kCodeLists[i]);
  return out;
}();

// Whether `value` is an item of the list `values` of `list`.
bool listed(const CodeList& list, std::string_view value) {
  const std::less<const CodeList*> before;
  if (!value.empty() && !before(&list, std::begin(kCodeLists)) && before(&list, std::end(kCodeLists))) {
    const PackedList& p = kPackedLists[static_cast<std::size_t>(&list - std::begin(kCodeLists))];
    if (p.packed) {
      if (value.size() > kMaxPacked) return false;
      return std::binary_search(p.items.begin(), p.items.begin() + static_cast<std::ptrdiff_t>(p.size),
                                pack(value));
    }
  }
  return in_list(list.values, value);
}

// Quicker answers for the lists of one-character codes and of two-character codes, made
// from the list's own row at compile time: a bit per character, or a bit per pair of
// digits and capitals. Accepts stays the rule; these give its answer in a few reads.
constexpr bool has_blank(std::string_view list) {
  for (char c : list)
    if (static_cast<unsigned char>(c) <= 32) return true;
  return false;
}

using CharBits = std::array<std::uint64_t, 4>;

constexpr CharBits char_bits(std::string_view chars) {
  CharBits bits{};
  for (char c : chars) {
    const auto b = static_cast<unsigned char>(c);
    bits[b >> 6] |= std::uint64_t{1} << (b & 63);
  }
  return bits;
}

constexpr bool test_bit(const CharBits& bits, char c) {
  const auto b = static_cast<unsigned char>(c);
  return (bits[b >> 6] >> (b & 63) & 1u) != 0;
}

// A first-character list is answered by its bits unless its empty test must look at the
// whole value: a listed character above 32 is itself no blank.
constexpr bool quick_first_char(const CodeList& list) {
  return list.form == ListForm::FirstChar && (list.empty_test == EmptyTest::No || !has_blank(list.values));
}

// The characters of a two-character code: digits, then capitals.
constexpr std::size_t kPairChars = 36;
using PairClasses = std::array<std::uint8_t, 256>;
constexpr PairClasses kPairClass = [] {
  PairClasses out{};
  for (auto& c : out) c = kPairChars;
  for (int c = '0'; c <= '9'; ++c) out[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - '0');
  for (int c = 'A'; c <= 'Z'; ++c) out[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(10 + c - 'A');
  return out;
}();

using PairBits = std::array<std::uint64_t, (kPairChars * kPairChars + 63) / 64>;

// Where the code `a``b` stands among the pairs, or kPairChars * kPairChars if it holds a
// character that is no digit or capital.
constexpr std::size_t pair_index(char a, char b) {
  const std::size_t x = kPairClass[static_cast<unsigned char>(a)];
  const std::size_t y = kPairClass[static_cast<unsigned char>(b)];
  return x < kPairChars && y < kPairChars ? x * kPairChars + y : kPairChars * kPairChars;
}

// An exact list (padded or not) whose every code is two digits or capitals: a value is
// listed exactly when its pair is, and such a value is never blank.
constexpr bool quick_pairs(const CodeList& list) {
  if (list.form != ListForm::Exact && list.form != ListForm::ExactPadded) return false;
  return !any_item(list.values, [](std::string_view item) {
    return item.size() != 2 || pair_index(item[0], item[1]) == kPairChars * kPairChars;
  });
}

constexpr PairBits pair_bits(const CodeList& list) {
  PairBits bits{};
  any_item(list.values, [&](std::string_view item) {
    const std::size_t i = pair_index(item[0], item[1]);
    bits[i / 64] |= std::uint64_t{1} << (i % 64);
    return false;
  });
  return bits;
}

template <ListId I>
constexpr const CodeList& kList = kCodeLists[static_cast<std::size_t>(I)];

template <ListId I>
constexpr CharBits kFirstChars = char_bits(kList<I>.values);

template <ListId I>
constexpr PairBits kPairs = pair_bits(kList<I>);

template <ListId I>
bool accepts_list(std::string_view value) {
  constexpr const CodeList& list = kList<I>;
  if constexpr (quick_first_char(list)) {
    return !value.empty() && test_bit(kFirstChars<I>, value.front());
  } else if constexpr (quick_pairs(list)) {
    std::size_t i = kPairChars * kPairChars;
    if (value.size() == 2)
      i = pair_index(value[0], value[1]);
    else if (list.form == ListForm::ExactPadded && value.size() == 1)
      i = pair_index('0', value[0]);
    return i < kPairChars * kPairChars && (kPairs<I>[i / 64] >> (i % 64) & 1u) != 0;
  } else {
    return Accepts(list, value);
  }
}

}  // namespace

bool Accepts(const CodeList& list, std::string_view value) {
  if (list.empty_test == EmptyTest::Yes && blank(value)) return false;
  switch (list.form) {
    case ListForm::Integer:
      return accepts_integer(list.values, value);
    case ListForm::FirstChar:
      return !value.empty() && has(list.values, value.front());
    case ListForm::Exact:
      return listed(list, value);
    case ListForm::ExactPadded:
      if (value.size() == 1) {
        const char padded[] = {'0', value.front()};
        return listed(list, std::string_view(padded, 2));
      }
      return listed(list, value);
    case ListForm::ExactTrimmed:
      return listed(list, TrimBlanks(value));
    case ListForm::Any:
      return true;
  }
  return false;
}

std::span<const CodeList> CodeLists() { return kCodeLists; }

#define ESC_DEFINE_CODE_LIST_VALIDATOR(name, ...) \
  bool Verifica_##name(std::string_view value) { return accepts_list<ListId::name>(value); }
ESC_CODE_LISTS(ESC_DEFINE_CODE_LIST_VALIDATOR)
#undef ESC_DEFINE_CODE_LIST_VALIDATOR

bool Verifica_CST(std::string_view cst) {
  if (TrimBlanks(cst).empty()) return false;
  // Three characters exactly: 0101 is no origin 0 with situation 10.
  if (cst.size() == 3 && kCstOrigins.find(cst.front()) != std::string_view::npos &&
      Accepts(kCstSituacoes, cst.substr(1)))
    return true;
  return Accepts(kCstSimplesNacional, cst);
}

}  // namespace esc
