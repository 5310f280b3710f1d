// Sequences of up to 64 calls (session start and end, records 10, 11 and 50 with sound
// and faulty fields, record 90 at an index, E00, E13 and EAD) checked against a small
// model of the session: which calls are refused and with what message, the whole lines
// that are accepted, record 90's entries and total, and the EAD digest, computed here
// from the accepted E lines as the file's digest rule states it (joined by CR LF, blanks
// trimmed at both ends, UTF-16LE), not as the library streams it. Any disagreement traps.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "format/ansi.hpp"
#include "format/md5.hpp"
#include "host.hpp"
#include "records/engine.hpp"

namespace {

using esc::operator""_ansi;
using fuzz::fail;
using fuzz::Short;

// Calls ---------------------------------------------------------------------------------

template <class Out, class... A, std::size_t... I>
void call_with(void (*f)(Out, A...), Out out, std::vector<Short>& args, std::index_sequence<I...>) {
  // Expands the index pack so each Short in args is passed through its ptr(), in order, after the
  // output argument.
  f(out, args[I].ptr()...);
}
// Calls a record builder with one ShortString per value.
template <class... A>
std::string call(void (*f)(ShortString*, A...), const std::vector<std::string>& values) {
  std::vector<Short> args;
  for (const std::string& v : values) args.emplace_back(v);
  // With fewer values than parameters, call_with would read past the end of args, so any mismatch
  // fails the run before the call is made.
  if (args.size() != sizeof...(A)) fail("wrong number of fields in the sequence fuzzer");
  // The builder writes into a 256-byte fuzz::Fenced buffer, and check runs right after the call,
  // before str() reads the text.
  fuzz::Fenced out(256);
  call_with(f, out.ptr(), args, std::index_sequence_for<A...>{});
  out.check("sequence");
  return out.str();
}
template <class... A>
std::u16string call_wide(void (*f)(WideString*, A...), const std::vector<std::string>& values) {
  std::vector<Short> args;
  for (const std::string& v : values) args.emplace_back(v);
  if (args.size() != sizeof...(A)) fail("wrong number of fields in the sequence fuzzer");
  // The wide builder gets the address of a null WideString and sets it. The result is checked and
  // copied into a u16string before Libera_WideString is handed it, so nothing reads it after that
  // call.
  WideString out = nullptr;
  call_with(f, &out, args, std::index_sequence_for<A...>{});
  fuzz::check_wide_result(out, "sequence");
  std::u16string text = fuzz::wide_text(out);
  Libera_WideString(out);
  return text;
}

// FUZZ_TRACE=1 in the environment prints every answer, to follow a replayed input.
void expect(std::string_view what, const std::string& got, const std::string& want) {
  // Read once per process. Any value of FUZZ_TRACE turns tracing on, even an empty one.
  static const bool trace = std::getenv("FUZZ_TRACE") != nullptr;
  if (trace) std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(what.size()), what.data(), got.c_str());
  // The trace line is printed before the comparison, so on a mismatch the failing answer is the
  // last one shown.
  if (got != want) fail(std::string(what).append(": got [").append(got).append("] want").c_str(), want);
}

// Dates ---------------------------------------------------------------------------------

struct Date {
  int y, m, d;
  // The defaulted comparison orders by y, then m, then d, which is calendar order; registro50's
  // period test relies on it.
  auto operator<=>(const Date&) const = default;
};

int days_in(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Gregorian leap rule: days_in(2012, 2) is 29 and days_in(1900, 2) is 28. m must lie in 1..12.
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}
Date next(Date t) {
  // Rolls over month and year: {2012, 12, 31} reaches d 32 and then m 13, so the result is {2013,
  // 1, 1}.
  if (++t.d > days_in(t.y, t.m)) {
    t.d = 1;
    if (++t.m > 12) t = {t.y + 1, 1, 1};
  }
  return t;
}
Date prev(Date t) {
  // Rolls back: {2013, 3, 1} becomes {2013, 2, 28}, and {2013, 1, 1} becomes {2012, 12, 31}, with
  // d set again by days_in.
  if (--t.d < 1) {
    if (--t.m < 1) t = {t.y - 1, 12, 31};
    t.d = days_in(t.y, t.m);
  }
  return t;
}
// two covers only 0..99, and four splits a year into two pairs, so ddmmaaaa({2013, 1, 5}) is
// "05012013" and shown gives "05/01/2013".
std::string two(int n) { return std::string(1, char('0' + n / 10)) + char('0' + n % 10); }
std::string four(int n) { return two(n / 100) + two(n % 100); }
std::string ddmmaaaa(Date t) { return two(t.d) + two(t.m) + four(t.y); }
std::string aaaammdd(Date t) { return four(t.y) + two(t.m) + two(t.d); }
std::string shown(Date t) { return two(t.d) + "/" + two(t.m) + "/" + four(t.y); }

std::string eight(std::int64_t n) {
  // Zero-fills a count to eight digits, so 3 becomes "00000003".
  std::string s = std::to_string(n);
  return std::string(8 - s.size(), '0') + s;
}
std::string pad(std::string s, std::size_t n, char c = ' ') {
  // resize both cuts and fills: pad("SP", 4) is "SP  ", and a text longer than n is cut to n.
  s.resize(n, c);
  return s;
}

// The model -------------------------------------------------------------------------------

// The taxpayers of record 10: a company and a person (CPF), as passed and as written.
struct Taxpayer {
  // passed is what the caller gives and written is the 14 digits expected in the line. The CPF is
  // zero-filled on the left.
  std::string_view passed, written;
};
constexpr Taxpayer kTaxpayers[] = {
    {"11.222.333/0001-81", "11222333000181"},
    {"529.982.247-25", "00052998224725"},
};
constexpr std::string_view kIe = "110.042.490.114";
// The IE as expected in the line: its digits, then two blanks to fill 14 places.
constexpr std::string_view kIeWritten = "110042490114  ";

struct Model {
  // Every step tests open first, because a call without a session must answer kNotStarted whatever
  // its fields.
  bool open = false;
  bool r10 = false, r11 = false, e00 = false, ead = false;
  // Counts only the record 50 lines that were accepted; registro90 expects it in its totals.
  std::int64_t n50 = 0;
  std::string cnpj;         // written taxpayer CNPJ of the accepted record 10
  Date start{}, end{};      // its period
  // A fresh Model is built for each input, while the period text in the library's answers may come
  // from an earlier input. Neither inicia nor finaliza clears this.
  std::optional<std::string> period_text;  // unknown until a record 10 of this input
  std::vector<std::u16string> e_lines;

  void inicia() {
    // A start while the session is open changes nothing in the model, so the flags and the count
    // stay as they were.
    if (open) return;
    open = true;
    r10 = r11 = e00 = ead = false;
    n50 = 0;
    cnpj.clear();
  }
  void finaliza() {
    // Only open, e00 and the E lines are dropped here. The next inicia resets the rest, and no
    // step reads them while the session is closed.
    open = false;
    e00 = false;
    e_lines.clear();
  }

  // MD5 of the accepted E lines joined by CR LF, trimmed of blanks at both ends.
  std::string digest() const {
    // Lines are joined with CR LF between them, none after the last. Code units up to 32 are then
    // cut from both ends, and the MD5 is taken over UTF-16LE and given in hex.
    std::u16string text;
    for (std::size_t i = 0; i < e_lines.size(); ++i) text += (i ? u"\r\n" : u"") + e_lines[i];
    std::size_t a = 0, b = text.size();
    while (a < b && text[a] <= 32) ++a;
    while (b > a && text[b - 1] <= 32) --b;
    esc::Md5 md5;
    md5.update_utf16le(std::u16string_view(text).substr(a, b - a));
    return md5.finish_hex();
  }
};

// The answer expected from every builder when no session has been started.
const std::string kNotStarted(esc::kNotStarted);

// Steps -----------------------------------------------------------------------------------

Date pick_period_start(FuzzedDataProvider& in) {
  // Periods start on the first of a month in 2012 or 2013.
  return {in.ConsumeIntegralInRange<int>(2012, 2013), in.ConsumeIntegralInRange<int>(1, 12), 1};
}

void registro10(Model& m, FuzzedDataProvider& in, bool sound) {
  const Taxpayer& t = kTaxpayers[in.ConsumeIntegralInRange<int>(0, 1)];
  Date start = pick_period_start(in);
  int months = in.ConsumeIntegralInRange<int>(0, 2);
  // The end month is capped at 12 and the day is set to its last: start {2013, 11, 1} with months
  // 2 gives end {2013, 12, 31}.
  Date end{start.y, std::min(12, start.m + months), 0};
  end.d = days_in(end.y, end.m);
  std::vector<std::string> f = {std::string(t.passed), std::string(kIe), "LOJA EXEMPLO LTDA", "SAO PAULO", "SP",
                                "1133334444", ddmmaaaa(start), ddmmaaaa(end), "3", "3", "1"};
  std::string want;
  if (!sound) {
    // Each faulty case spoils one field and sets the message expected for it.
    switch (in.ConsumeIntegralInRange<int>(0, 5)) {
      case 0:
        f[0] = "11222333000182";
        want = std::string("-6   CGC/MF ou CPF Inválido :: 11222333000182"_ansi);
        break;
      case 1:  // a CPF with a digit too many is no CPF
        f[0] = "529982247250";
        want = std::string("-6   CGC/MF ou CPF Inválido :: 00529982247250"_ansi);
        break;
      case 2:
        f[4] = "XX";
        want = std::string("-7   Unidade da Federação Inválida :: XX"_ansi);
        break;
      case 3:
        f[2] = "";
        want = std::string("-9   Nome do Contribuinte Inválido :: Preenchimento Obrigatório"_ansi);
        break;
      case 4:
        // The day before the start makes the end date earlier than the start date.
        f[7] = ddmmaaaa(prev(start));
        want = std::string("-3   Data Final deve ser maior que Data Inicial"_ansi);
        break;
      default:
        // Day 32 replaces the two day digits. The message shows the date as AAAAMMDD, so April
        // 2013 gives "20130432".
        f[6] = "32" + f[6].substr(2);
        want = std::string("-1   Data Inicial Inválida (AAAAMMDD) :: "_ansi) + aaaammdd({start.y, start.m, 32});
        break;
    }
  }
  // The builder is always called. The checks below then choose the answer it must give: no session
  // first, then the field fault, then a repeated record.
  std::string got = call(&Registro10, f);
  if (!m.open) return expect("Registro10 without a session", got, kNotStarted);
  if (!sound) return expect("faulty Registro10", got, want);
  if (m.r10)
    return expect("second Registro10", got,
                  std::string("-15  Só deve haver 1(um) Registro10 no arquivo do Sintegra :: Função Registro10 chamada mais de 1(uma) vez"_ansi));
  // Name padded to 35, city to 30 and both dates in AAAAMMDD give a line of 126 characters.
  expect("Registro10", got,
         "10" + std::string(t.written) + std::string(kIeWritten) + pad("LOJA EXEMPLO LTDA", 35) +
             pad("SAO PAULO", 30) + "SP" + "1133334444" + aaaammdd(start) + aaaammdd(end) + "331");
  m.r10 = true;
  m.cnpj = t.written;
  m.start = start;
  m.end = end;
  // For example "de 01/03/2013 até 31/05/2013", later appended to record 50's out-of-period
  // message.
  m.period_text = "de " + shown(start) + std::string(" até "_ansi) + shown(end);
}

void registro11(Model& m) {
  // The fields are fixed, so only the session state and a repeated record change the answer.
  std::string got = call(&Registro11, {"RUA DAS FLORES", "12", "", "CENTRO", "01310-100", "MARIA", "1133334444"});
  if (!m.open) return expect("Registro11 without a session", got, kNotStarted);
  if (m.r11)
    return expect("second Registro11", got,
                  std::string("-3   Só deve haver 1(um) Registro11 no arquivo do Sintegra :: Função Registro11 chamada mais de 1(uma) vez"_ansi));
  // The number is zero-filled to 5 digits, the postal code keeps only its digits, and the phone is
  // zero-filled to 12. The line has 126 characters.
  expect("Registro11", got,
         "11" + pad("RUA DAS FLORES", 34) + "00012" + pad("", 22) + pad("CENTRO", 15) + "01310100" +
             pad("MARIA", 28) + "001133334444");
  m.r11 = true;
}

struct Party {
  std::string_view passed, written;
  bool sound;
};
// sound says whether the model expects the party to be accepted. The empty party is written as 14
// zeros and is accepted.
constexpr Party kParties[] = {
    {"11222333000181", "11222333000181", true},
    {"11.222.333/0001-81", "11222333000181", true},
    {"529.982.247-25", "00052998224725", true},
    {"", "00000000000000", true},  // foreign party
    {"11222333000182", "11222333000182", false},
    {"529982247250", "00529982247250", false},   // a CPF and one digit more
    {"52998224725999", "52998224725999", false},  // a CPF and three digits more
};

void registro50(Model& m, FuzzedDataProvider& in) {
  const Party& party = kParties[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kParties) - 1)];
  // Without an accepted record 10, dates are drawn around January 2013.
  Date base = m.r10 ? m.start : Date{2013, 1, 1};
  Date last = m.r10 ? m.end : Date{2013, 1, 31};
  Date date{};
  std::string passed_date;
  bool date_sound = true;
  // The cases pick the period's edges, the 15th, the days just outside the period, a date in 1899,
  // February 30 (the only unsound one) and any day from 2011 to 2014.
  switch (in.ConsumeIntegralInRange<int>(0, 7)) {
    case 0: date = base; break;
    case 1: date = last; break;
    case 2: date = {base.y, base.m, 15}; break;
    case 3: date = prev(base); break;
    case 4: date = next(last); break;
    case 5: date = {1899, 12, 30}; break;  // date value 0
    case 6:
      date = {base.y, 2, 30};
      date_sound = false;
      break;
    default:
      date = {in.ConsumeIntegralInRange<int>(2011, 2014), in.ConsumeIntegralInRange<int>(1, 12), 1};
      date.d = in.ConsumeIntegralInRange<int>(1, days_in(date.y, date.m));
      break;
  }
  passed_date = ddmmaaaa(date);
  // "0" is the faulty number; the other numbers run from 1 to 999999.
  std::string number = in.ConsumeBool() ? std::to_string(in.ConsumeIntegralInRange<int>(1, 999999)) : "0";
  // 5102 comes up four times in five and 5999 the fifth time; N and E lines refuse 5999.
  std::string cfop = in.ConsumeIntegralInRange<int>(0, 4) ? "5102" : "5999";
  static constexpr std::string_view kSituations[] = {"N", "E", "S", "X", "Z"};
  std::string situation(kSituations[in.ConsumeIntegralInRange<int>(0, 4)]);

  std::string got = call(&Registro50, {std::string(party.passed), "ISENTO", passed_date, "SP", "01", "1", number,
                                       cfop, "P", "100,00", "100,00", "18,00", "0", "0", "1800", situation});
  if (!m.open) return expect("Registro50 without a session", got, kNotStarted);

  std::string want;
  std::string written_date = aaaammdd(date);
  // This is false whenever no record 10 was accepted, so N and E lines then get the out-of-period
  // message.
  bool in_period = m.r10 && m.start <= date && date <= m.end;
  // Z is always refused. N and E lines run the checks below in order, and the first that fails
  // gives the message. S and X lines are expected whole, whatever their date, party, number or
  // CFOP.
  if (situation == "Z") {
    want = std::string("-7   Situação da Nota Fiscal quanto ao Cancelamento Inválida :: Z"_ansi);
  } else if (situation == "N" || situation == "E") {
    if (!date_sound)
      want = std::string("-1   Data de Emissão/Recebimento Inválida (AAAAMMDD) :: "_ansi) + written_date;
    else if (!party.sound)
      want = std::string("-2   CNPJ ou CPF Inválido :: "_ansi) + std::string(party.written);
    else if (number == "0")
      want = std::string("-6   Número da Nota Fiscal Inválido :: 000000"_ansi);
    else if (!in_period)
      want = std::string("-8   Data de Emissão/Recebimento Inválida (AAAAMMDD) :: A Data está fora do período indicado no Registro10 :: Data: "_ansi) +
             written_date + std::string(" Período: "_ansi);
    else if (cfop != "5102")
      want = std::string("-10  Código Fiscal de Operações e Prestações (CFOP) Inválido :: "_ansi) + cfop;
  }
  // The out-of-period message ends with the period text of the last accepted record 10.
  if (want.rfind("-8 ", 0) == 0) {
    // The period text is that of the last record 10 accepted, perhaps by an earlier input.
    if (m.period_text) return expect("Registro50 out of the period", got, want + *m.period_text);
    // With no record 10 in this input the period text is unknown, so only the part before it is
    // compared.
    return expect("Registro50 out of the period", got.substr(0, want.size()), want);
  }
  if (!want.empty()) return expect("faulty Registro50", got, want);
  // Number 42 is written as "000042" and 100,00 as the 13 digits "0000000010000". The line has 126
  // characters.
  expect("Registro50", got,
         "50" + std::string(party.written) + "ISENTO        " + written_date + "SP" + "01" + "1  " +
             pad(std::string(6 - std::min<std::size_t>(6, number.size()), '0') + number, 6) + cfop + "P" +
             "0000000010000" + "0000000010000" + "0000000001800" + std::string(26, '0') + "1800" + situation);
  ++m.n50;
}

void registro90(const Model& m, FuzzedDataProvider& in) {
  // Zero, the only index accepted, fills three of the eight places. The others include the int32
  // extremes.
  static constexpr int32_t kIndexes[] = {0, 0, 0, 1, 2, -1, 2147483647, -2147483647 - 1};
  int32_t index = kIndexes[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kIndexes) - 1)];
  fuzz::Fenced out(256);
  Registro90(out.ptr(), index);
  out.check("Registro90");
  std::string got = out.str();
  if (!m.open) return expect("Registro90 without a session", got, kNotStarted);
  // Without a record 10, the IE is refused as 14 blanks.
  if (!m.r10) return expect("Registro90 before record 10", got, std::string("-2   Inscrição Estadual Inválida :: "_ansi) + std::string(14, ' '));
  if (index != 0)
    return expect("Registro90 past its lines", got,
                  std::string("-3   Valor de índice inválido :: "_ansi) + std::to_string(index) + std::string(" (valor máximo do índice = 0)"_ansi));
  std::string line = "90" + m.cnpj + std::string(kIeWritten);
  if (m.n50 > 0) line += "50" + eight(m.n50);
  // With n50 = 2 the totals read "50" "00000002" "99" "00000005". With no record 50, its total is
  // left out.
  line += "99" + eight(3 + m.n50);
  // The line is padded to 125 characters and ends in "1".
  expect("Registro90", got, pad(line, 125) + "1");
}

const std::string kFab = "BE091110100011234567";
const std::string kModel = "MP-4000 TH FI";

// Text from the input for a text field: raw bytes, blanks and accented letters included.
std::string text_field(FuzzedDataProvider& in) { return in.ConsumeRandomLengthString(50); }

void registro_e00(Model& m, FuzzedDataProvider& in) {
  // These E00 fields are sound. Kind 1 spoils the CNPJ, and kinds 2 and 3 put raw input bytes into
  // the last two text fields.
  std::vector<std::string> f = {kFab, "A", "1", "ECF-IF", "BEMATECH", kModel, "123", "1", "11.222.333/0001-81",
                                "ISENTO", "998877", std::string("SOFTWARE SÃO JOÃO LTDA"_ansi), "PDV EXEMPLO",
                                "1.02", "LINHA UM", "LINHA DOIS"};
  int kind = in.ConsumeIntegralInRange<int>(0, 3);
  if (kind == 1) f[8] = "11222333000182";
  if (kind >= 2) {
    f[14] = text_field(in);
    f[15] = text_field(in);
  }
  std::u16string got = call_wide(&RegistroE00, f);
  std::string ansi = esc::Utf16ToAnsi(got);
  if (!m.open) return expect("RegistroE00 without a session", ansi, kNotStarted);
  // The faulty CNPJ is answered before the duplicate check, so it wins even after an accepted E00.
  if (kind == 1) return expect("faulty RegistroE00", ansi, std::string("-1   CNPJ ou CPF Inválido :: 11222333000182"_ansi));
  if (m.e00)
    return expect("second RegistroE00", ansi,
                  std::string("-2   Só deve haver 1(um) RegistroE00 no arquivo do Sintegra :: Função RegistroE00 chamada mais de 1(uma) vez"_ansi));
  // The model does not predict the text. It requires 297 characters, the E00 prefix, and that
  // turning the ANSI text back into UTF-16 gives the library's answer unchanged.
  if (ansi.size() != 297 || ansi.substr(0, 3) != "E00" || esc::AnsiToUtf16(ansi) != got) fail("RegistroE00", ansi);
  m.e00 = true;
  // The text is compared with itself only so that the trace shows it.
  expect("RegistroE00", ansi, ansi);
  // An accepted E00 restarts the list of lines that the EAD digest covers.
  m.e_lines = {got};
}

void registro_e13(Model& m, FuzzedDataProvider& in) {
  std::string fab = in.ConsumeBool() ? kFab : text_field(in);
  std::string total = text_field(in);
  std::string value = in.ConsumeRandomLengthString(16);
  // Fabrication number, totalizer and value come from the input, so only the length and the prefix
  // are checked.
  std::string got = call(&RegistroE13, {fab, "A", kModel, "1", "31", total, value});
  if (!m.open) return expect("RegistroE13 without a session", got, kNotStarted);
  if (!m.e00)
    return expect("RegistroE13 before E00", got,
                  std::string("-99  RegistroE00 não informado :: Função RegistroE13 chamada antes da RegistroE00"_ansi));
  if (got.size() != 72 || got.substr(0, 3) != "E13") fail("RegistroE13", got);
  expect("RegistroE13", got, got);
  // Stored as the UTF-16 of the ANSI text, the form the digest reads.
  m.e_lines.push_back(esc::AnsiToUtf16(got));
}

void registro_ead(Model& m) {
  fuzz::Fenced out(256);
  RegistroEAD(out.ptr());
  out.check("RegistroEAD");
  std::string got = out.str();
  if (!m.open) return expect("RegistroEAD without a session", got, kNotStarted);
  if (!m.e00)
    return expect("RegistroEAD before E00", got,
                  std::string("-99  RegistroE00 não informado :: Função RegistroEAD chamada antes da RegistroE00"_ansi));
  if (m.ead)
    return expect("second RegistroEAD", got,
                  std::string("-1   Só deve haver 1(um) RegistroEAD no arquivo do Sintegra :: Função RegistroEAD chamada mais de 1(uma) vez"_ansi));
  // The EAD line carries the first 16 hex digits of the digest over the E00 and every E13 accepted
  // since.
  expect("RegistroEAD", got, "EAD" + m.digest().substr(0, 16));
  m.ead = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  Model m;
  // Closes any session an earlier input left open, to match the fresh model's closed state.
  Finaliza_SIntegra();
  // At most 64 steps, and fewer when the input's bytes run out.
  for (int step = 0; step < 64 && in.remaining_bytes() > 0; ++step) {
    // Record 50 has two of the eleven choices, and 10 runs EAD.
    switch (in.ConsumeIntegralInRange<int>(0, 10)) {
      case 0:
        Inicia_SIntegra();
        m.inicia();
        break;
      case 1:
        Finaliza_SIntegra();
        m.finaliza();
        break;
      case 2: registro10(m, in, true); break;
      case 3: registro10(m, in, false); break;
      case 4: registro11(m); break;
      case 5:
      case 6: registro50(m, in); break;
      case 7: registro90(m, in); break;
      case 8: registro_e00(m, in); break;
      case 9: registro_e13(m, in); break;
      default: registro_ead(m); break;
    }
  }
  return 0;
}
