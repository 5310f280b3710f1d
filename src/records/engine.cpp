#include "records/engine.hpp"

#include <algorithm>
#include <cassert>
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

// ddmmaaaaToSintegraDate over a field of digits (so never blank unless empty), in place:
// the year, then the month, then the day. Other widths move the same pieces, each cut
// to what there is.
void move_date(char* p, std::size_t n) {
  if (n == 8) {  // the width of every date field: fixed-size moves, no calls
    char d[8];
    std::memcpy(d, p, 8);
    std::memcpy(p, d + 4, 4);
    std::memcpy(p + 4, d + 2, 2);
    std::memcpy(p + 6, d, 2);
    return;
  }
  char head[4];  // ddmm
  const std::size_t k = std::min<std::size_t>(n, sizeof head);
  std::memcpy(head, p, k);
  std::memmove(p, p + k, n - k);
  char* at = p + (n - k);
  if (k > 2) {
    std::memcpy(at, head + 2, k - 2);
    at += k - 2;
  }
  std::memcpy(at, head, std::min<std::size_t>(k, 2));
}

// Writes the field formatted from `value` over its width at `out`; `ref` is the
// formatted field a TextOrNumber field reads.
void write_field(char* out, const Field& f, std::string_view value, std::string_view ref) {
  switch (f.form) {
    case Form::Text: WriteFormatoAlfa(out, value, f.width); return;
    case Form::Number: WriteFormatoNum(out, value, f.width); return;
    case Form::Date:
      WriteFormatoNum(out, value, f.width);
      move_date(out, f.width);
      return;
    case Form::InscEst: {
      bool kept = value == kIsento || (!f.word.empty() && value == f.word);
      if (kept)
        WriteFormatoAlfa(out, value, f.width);
      else
        WriteLettersAndDigits(out, value, f.width);
      return;
    }
    case Form::Filler: std::memset(out, ' ', f.width); return;
    case Form::Literal: std::memcpy(out, f.word.data(), f.word.size()); return;
    case Form::TextOrNumber: {
      int n = 0;
      bool above = ReadInt32(ref, n) && n > f.limit;
      if (above)
        WriteFormatoAlfa(out, value, f.width);
      else
        WriteFormatoNum(out, value, f.width);
      return;
    }
  }
}

std::string format_one(const Field& f, std::string_view value, std::string_view ref) {
  std::string out(field_width(f), ' ');
  write_field(out.data(), f, value, ref);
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
        formatted[f.arg] =
            format_one(f, values[f.arg], pass == 1 ? formatted[f.ref] : std::string_view{});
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
// scratch buffers, which keep their room from one line to the next. Every field is
// written straight to its column of the line (the checks read it there), so that an
// accepted line needs no joining.
BuiltView build_in_place(Session& s, const Layout& layout, std::span<const std::string_view> args) {
  if (!s.open) return {kNotStarted};

  Session::Scratch& sc = s.scratch;
  // Slots by argument number: a layout has no more arguments than fields.
  const std::size_t slots = layout.fields.size() + 1;
  if (sc.raw.size() < slots) {
    sc.formatted.resize(slots);
    sc.values.resize(slots);
    sc.raw.resize(slots);
  }

  std::string& line = sc.text;
  line.resize(layout.length);
  char* const p = line.data();
  CopyFew(p, layout.type.data(), layout.type.size());
  // One pass takes each field's value and writes it at its column; every argument has
  // one field, so every slot up to `n` is set. Fields whose form reads another field's
  // formatted value come in a second pass.
  // The slots are held in locals: the writes to the line could otherwise alias them.
  std::string_view* const raw = sc.raw.data();
  std::string_view* const formatted = sc.formatted.data();
  // The arguments go to their slots at once (slot 0 and those of missing arguments
  // empty), and each field reads its value from its slot.
  const std::size_t given = std::min(args.size(), slots - 1);
  raw[0] = {};
  std::copy_n(args.data(), given, raw + 1);
  std::fill(raw + 1 + given, raw + slots, std::string_view{});
  std::size_t n = 1;
  bool deferred = false;
  char* out = p + layout.type.size();
  for (const Field& f : layout.fields) {
    const std::uint8_t a = f.arg;
    const Form form = f.form;
    const std::size_t w = field_width(f);
    if (f.source != Source::Argument && a != 0) [[unlikely]] {
      sc.values[a].assign(session_value(s, f.source));
      raw[a] = sc.values[a];
    }
    const std::string_view value = raw[a];
    n = std::max<std::size_t>(n, a + 1u);
    assert(out + w <= p + line.size());
    if (form == Form::Number)  // most fields: no second dispatch
      WriteFormatoNum(out, value, static_cast<int>(w));
    else if (form == Form::Text)
      WriteFormatoAlfa(out, value, static_cast<int>(w));
    else if (form == Form::TextOrNumber)
      deferred = true;
    else
      write_field(out, f, value, {});
    formatted[a] = std::string_view(out, w);
    out += w;
  }
  std::size_t at = static_cast<std::size_t>(out - p);
  assert(at == line.size());
  sc.raw[0] = sc.formatted[0] = {};
  if (deferred) {
    at = layout.type.size();
    for (const Field& f : layout.fields) {
      if (f.form == Form::TextOrNumber)
        write_field(p + at, f, sc.raw[f.arg], sc.formatted[f.ref]);
      at += field_width(f);
    }
  }
  const Context ctx{s, layout, std::span<const std::string_view>(sc.formatted.data(), n),
                    std::span<const std::string_view>(sc.raw.data(), n)};

  BuiltView result{kSuccess};
  for (const Check& c : layout.checks) {
    Verdict v = c.test(ctx, c);
    if (v == Verdict::Accept) break;
    if (v == Verdict::Fail) {
      result.failed = &c;
      write_message(sc.message, ctx, c);
      if (c.stop) break;
    }
  }
  if (result.failed != nullptr) {
    result.text = sc.message;
    return result;
  }

  if (layout.counter != Counter::None) ++s.count(layout.counter);
  if (layout.on_accept != nullptr) layout.on_accept(s, ctx, line);
  result.text = line;
  result.accepted = true;
  return result;
}

}  // namespace esc
