/*
 * Helpers shared by the rule families. FileState::add counts each finding as an error or a warning
 * by its rule's severity, then passes it to the sink. The other helpers parse fixed-width digit
 * fields and dates, quote file text for messages, and find fields in a layout.
 */
#include "check/file.hpp"

#include <algorithm>

#include "check/lines.hpp"

namespace esc::checking {

void FileState::add(std::size_t line, std::size_t column, std::string_view rule_id, std::string_view record,
                    std::string_view field, std::string message) {
  const Rule& r = rule(rule_id);
  (r.severity == Severity::Erro ? errors : warnings) += 1;
  sink(Finding{line, column, &r, r.severity, std::string(record), std::string(field), std::move(message)});
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}
int number_of(std::string_view s) {
  int n = 0;
  // No digit test here: a non-digit character adds its code's distance from '0'.
  for (char c : s) n = n * 10 + (c - '0');
  return n;
}
std::uint64_t amount_of(std::string_view s) {
  std::uint64_t n = 0;
  for (char c : s) n = n * 10 + static_cast<std::uint64_t>(c - '0');
  return n;
}
int days_in(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Gregorian rule: 2000 is a leap year, 1900 is not.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}
bool real_date(std::string_view s) { return s.size() == 8 && digits(s) && real_day(s); }
bool real_day(std::string_view s) {
  auto at = [&](std::size_t i) { return s[i] - '0'; };
  const int y = at(0) * 1000 + at(1) * 100 + at(2) * 10 + at(3);
  const int m = at(4) * 10 + at(5);
  const int d = at(6) * 10 + at(7);
  // The month is tested before days_in() indexes its table by it; years before 1900 are refused.
  return y >= 1900 && m >= 1 && m <= 12 && d >= 1 && d <= days_in(y, m);
}

std::string shown(std::string_view ansi) { return "\"" + visible(ansi) + "\""; }
std::string plural(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

std::size_t field_index(const Layout& layout, std::string_view prefix) {
  for (std::size_t i = 0; i < layout.fields.size(); ++i)
    if (layout.fields[i].arg != 0 && layout.fields[i].name.starts_with(prefix)) return i;
  return layout.fields.size();
}

std::string_view record_name(const NamedLayout& n) { return n.builder.substr(std::string_view("Registro").size()); }


}  // namespace esc::checking
