#include "records/engine.hpp"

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

std::string format_one(const Field& f, std::string_view value,
                       std::span<const std::string> formatted) {
  switch (f.form) {
    case Form::Text: return FormatoAlfa(value, f.width);
    case Form::Number: return FormatoNum(value, f.width);
    case Form::Date: return ddmmaaaaToSintegraDate(FormatoNum(value, f.width));
    case Form::InscEst: {
      bool kept = value == kIsento || (!f.word.empty() && value == f.word);
      return FormatoAlfa(kept ? std::string(value) : RemoveInvalid(kLettersAndDigits, value),
                         f.width);
    }
    case Form::Filler: return std::string(f.width, ' ');
    case Form::Literal: return std::string(f.word);
    case Form::TextOrNumber: {
      int n = 0;
      bool above = ReadInt32(formatted[f.ref], n) && n > f.limit;
      return above ? FormatoAlfa(value, f.width) : FormatoNum(value, f.width);
    }
  }
  return {};
}

std::string message(const Context& ctx, const Check& c) {
  std::string out(c.text);
  switch (c.quote) {
    case Quote::Value: out += ctx.field(c.field); break;
    case Quote::None: break;
    case Quote::Period:
      out.append(ctx.field(c.field)).append(kPeriodJoin).append(ctx.session.period_text);
      break;
  }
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
  if (!s.open) return {std::string(kNotStarted)};

  const std::vector<std::string> values = field_values(s, layout, args);
  const std::vector<std::string> formatted = format_fields(layout, values);
  const std::vector<std::string_view> raw(values.begin(), values.end());
  const Context ctx{s, layout, formatted, raw};

  Built result = run_checks(ctx);
  if (result.failed != nullptr) return result;

  std::string line(layout.type);
  line.reserve(layout.length);
  for (const Field& f : layout.fields)
    line += f.arg != 0 ? formatted[f.arg] : format_one(f, {}, formatted);
  if (layout.counter != Counter::None) ++s.count(layout.counter);
  if (layout.on_accept != nullptr) layout.on_accept(s, ctx, line);
  result.text = std::move(line);
  result.accepted = true;
  return result;
}

}  // namespace esc
