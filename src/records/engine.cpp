#include "records/engine.hpp"

#include <algorithm>
#include <cstring>

#include "format/format.hpp"

namespace esc {

namespace {

constexpr std::string_view kPeriodJoin = " Período: "_ansi;
constexpr std::string_view kIsento = "ISENTO";

std::string_view session_value(const Session& s, Source source) {
  switch (source) {
    case Source::TaxpayerCnpj: return s.taxpayer_cnpj;
    case Source::TaxpayerIe: return s.taxpayer_ie;
    case Source::TaxpayerUf: return s.taxpayer_uf;
    case Source::Argument: break;
  }
  return {};
}

// ddmmaaaaToSintegraDate over the field just appended from `start` on: digits, so never
// blank unless empty.
void move_date(std::string& out, std::size_t start) {
  char digits[256];
  const std::size_t n = std::min(out.size() - start, sizeof digits);
  if (n == 0) return;
  std::memcpy(digits, out.data() + start, n);
  const std::string_view s(digits, n);
  auto piece = [&](std::size_t pos, std::size_t size) {
    return pos < n ? s.substr(pos, size) : std::string_view{};
  };
  out.resize(start);
  out.append(piece(4, std::string_view::npos)).append(piece(2, 2)).append(piece(0, 2));
}

// Appends the field formatted from `value`; `formatted` holds the fields already done.
void append_field(std::string& out, const Field& f, std::string_view value,
                  std::span<const std::string> formatted) {
  switch (f.form) {
    case Form::Text: AppendFormatoAlfa(out, value, f.width); return;
    case Form::Number: AppendFormatoNum(out, value, f.width); return;
    case Form::Date: {
      const std::size_t start = out.size();
      AppendFormatoNum(out, value, f.width);
      move_date(out, start);
      return;
    }
    case Form::InscEst: {
      bool kept = value == kIsento || (!f.word.empty() && value == f.word);
      if (kept)
        AppendFormatoAlfa(out, value, f.width);
      else
        AppendLettersAndDigits(out, value, f.width);
      return;
    }
    case Form::Filler: out.append(f.width, ' '); return;
    case Form::Literal: out.append(f.word); return;
    case Form::TextOrNumber: {
      int n = 0;
      bool above = ReadInt32(formatted[f.ref], n) && n > f.limit;
      if (above)
        AppendFormatoAlfa(out, value, f.width);
      else
        AppendFormatoNum(out, value, f.width);
      return;
    }
  }
}

std::string format_one(const Field& f, std::string_view value,
                       std::span<const std::string> formatted) {
  std::string out;
  append_field(out, f, value, formatted);
  return out;
}

// The message of a failed check, written over `out`.
void write_message(std::string& out, const Context& ctx, const Check& c) {
  out.assign(c.text);
  switch (c.quote) {
    case Quote::Value: out += ctx.field(c.field); break;
    case Quote::None: break;
    case Quote::Period:
      out.append(ctx.field(c.field)).append(kPeriodJoin).append(ctx.session.period_text);
      break;
  }
}

std::string message(const Context& ctx, const Check& c) {
  std::string out;
  write_message(out, ctx, c);
  return out;
}

}  // namespace

std::vector<std::string> field_values(const Session& s, const Layout& layout,
                                      std::span<const std::string_view> args) {
  std::vector<std::string> values(arguments(layout) + 1);
  for (const Field& f : layout.fields) {
    if (f.arg == 0) continue;
    if (f.source != Source::Argument)
      values[f.arg] = session_value(s, f.source);
    else if (f.arg <= args.size())
      values[f.arg] = args[f.arg - 1];
  }
  return values;
}

std::vector<std::string> format_fields(const Layout& layout, std::span<const std::string> values) {
  std::vector<std::string> formatted(values.size());
  // Fields whose form reads another field's formatted value come second.
  for (int pass = 0; pass < 2; ++pass)
    for (const Field& f : layout.fields)
      if (f.arg != 0 && (f.form == Form::TextOrNumber) == (pass == 1))
        formatted[f.arg] = format_one(f, values[f.arg], formatted);
  return formatted;
}

Built run_checks(const Context& ctx) {
  Built result{std::string(kSuccess)};
  for (const Check& c : ctx.layout.checks) {
    Verdict v = c.test(ctx, c);
    if (v == Verdict::Accept) break;
    if (v == Verdict::Fail) {
      result.failed = &c;
      result.text = message(ctx, c);
      if (c.stop) break;
    }
  }
  return result;
}

Built build(Session& s, const Layout& layout, std::span<const std::string_view> args) {
  const BuiltView v = build_in_place(s, layout, args);
  return {std::string(v.text), v.accepted, v.failed};
}

// The same steps as field_values, format_fields and run_checks, over the session's
// scratch strings, which keep their room from one line to the next.
BuiltView build_in_place(Session& s, const Layout& layout, std::span<const std::string_view> args) {
  if (!s.open) return {kNotStarted};

  Session::Scratch& sc = s.scratch;
  const std::size_t n = arguments(layout) + 1;
  if (sc.fields.size() < n) {
    sc.fields.resize(n);
    sc.values.resize(n);
    sc.raw.resize(n);
  }
  sc.fields[0].clear();
  std::fill_n(sc.raw.begin(), n, std::string_view{});
  for (const Field& f : layout.fields) {
    if (f.arg == 0) continue;
    if (f.source != Source::Argument) {
      sc.values[f.arg].assign(session_value(s, f.source));
      sc.raw[f.arg] = sc.values[f.arg];
    } else if (f.arg <= args.size()) {
      sc.raw[f.arg] = args[f.arg - 1];
    }
  }
  const std::span<const std::string> formatted(sc.fields.data(), n);
  for (int pass = 0; pass < 2; ++pass)
    for (const Field& f : layout.fields)
      if (f.arg != 0 && (f.form == Form::TextOrNumber) == (pass == 1)) {
        sc.fields[f.arg].clear();
        append_field(sc.fields[f.arg], f, sc.raw[f.arg], formatted);
      }
  const Context ctx{s, layout, formatted, std::span<const std::string_view>(sc.raw.data(), n)};

  BuiltView result{kSuccess};
  for (const Check& c : layout.checks) {
    Verdict v = c.test(ctx, c);
    if (v == Verdict::Accept) break;
    if (v == Verdict::Fail) {
      result.failed = &c;
      write_message(sc.text, ctx, c);
      if (c.stop) break;
    }
  }
  if (result.failed != nullptr) {
    result.text = sc.text;
    return result;
  }

  std::string& line = sc.text;
  line.reserve(layout.length);
  line.assign(layout.type);
  for (const Field& f : layout.fields) {
    if (f.arg != 0)
      line += sc.fields[f.arg];
    else
      append_field(line, f, {}, formatted);
  }
  if (layout.counter != Counter::None) ++s.count(layout.counter);
  if (layout.on_accept != nullptr) layout.on_accept(s, ctx, line);
  result.text = line;
  result.accepted = true;
  return result;
}

}  // namespace esc
