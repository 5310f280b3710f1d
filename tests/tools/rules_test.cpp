// How the program reads a typed field and the order of the records, as tables.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "api/reading.hpp"
#include "format/ansi.hpp"
#include "records/catalog.hpp"
#include "input/rules.hpp"

namespace {

using esc::Field;
using esc::Form;
using escriturador::read_field;

// Judging by the rows below, esc::amount with three arguments gives two decimal places (kTotal
// holds 13 digits, so at most 99999,999999,99 is wrong: at most 99999999999,99), and a fourth
// argument sets the places: 3 for kQuantity, or esc::kUnsettled for kOpen, which takes bare digits
// only.
const Field kTotal = esc::amount(10, "Valor Total", 13);
const Field kRate = esc::amount(15, "Alíquota", 4);
const Field kQuantity = esc::amount(8, "Quantidade", 11, 3);
const Field kOpen = esc::amount(10, "Quantidade", 7, esc::kUnsettled);
// Plain fields are built in the order argument, name, width, form, as kTaxpayer's designated
// initializers show; kTaxpayer also sets a source, and any text typed into it is taken unchanged.
const Field kNumber{7, "Número", 6, Form::Number};
const Field kCnpj{1, "CNPJ ou CPF", 14, Form::Number};
const Field kPhone{7, "Telefone", 12, Form::Number};
const Field kDate{3, "Data de Emissão", 8, Form::Date};
const Field kName{3, "Razão Social", 10, Form::Text};
const Field kIe{2, "Inscrição Estadual", 14, Form::InscEst};
const Field kTaxpayer{.arg = 1, .name = "CNPJ", .width = 14, .form = Form::Number, .source = esc::Source::TaxpayerCnpj};

// One case of the table: the input as typed, and either the value expected back or a fragment of
// the refusal; an empty problem means the input must be taken.
struct Row {
  const Field* field;
  std::string typed;
  std::string value;    // what goes to the library, when taken
  std::string problem;  // a part of the refusal, when refused
};

// Amounts lose their group dots and comma and are padded to the field's places ("8460,5" gives
// "846050"); Number fields drop only the zeros that overflow ("0001234" fits six digits as
// "001234", while "1234567" is refused); dates in any of the three forms come out as ddmmaaaa.
TEST(ReadField, AmountsCodesAndDatesAsTyped) {
  const std::vector<Row> rows = {
      // Amounts: Brazilian forms, decimals filled in.
      {&kTotal, "8.460,00", "846000", ""},
      {&kTotal, "8460,00", "846000", ""},
      {&kTotal, "8460,5", "846050", ""},
      {&kTotal, "0,5", "050", ""},
      {&kTotal, ",5", "50", ""},
      {&kTotal, "1.234.567,89", "123456789", ""},
      {&kTotal, "0", "0", ""},
      {&kTotal, "0000", "0", ""},
      {&kTotal, "", "", ""},
      {&kTotal, " 12,30 ", "1230", ""},
      {&kTotal, "99999999999,99", "9999999999999", ""},
      {&kRate, "7,5", "750", ""},
      {&kRate, "18,00", "1800", ""},
      {&kQuantity, "2,5", "2500", ""},
      {&kQuantity, "1.000,125", "1000125", ""},
      {&kTotal, "8460", "", "campo 10 (Valor Total): \"8460\" não tem vírgula decimal; o campo tem 2 casas decimais"},
      {&kTotal, "abc", "", "\"abc\" tem \"a\""},
      {&kTotal, "1O.46O,OO", "", "tem \"O\""},
      {&kTotal, "-460,00", "", "tem sinal"},
      {&kTotal, "+460,00", "", "tem sinal"},
      {&kTotal, "7,555", "", "tem 3 casas decimais; o campo tem 2"},
      {&kTotal, "8460.00", "", "ponto fora do lugar"},
      {&kTotal, "84.60,00", "", "ponto fora do lugar"},
      {&kTotal, "8.460", "", "não tem vírgula decimal"},
      {&kTotal, "1,2,3", "", "mais de uma vírgula"},
      {&kTotal, "12,", "", "não tem algarismos depois da vírgula"},
      {&kTotal, "1,000.5", "", "ponto depois da vírgula"},
      {&kTotal, "R$ 10,00", "", "tem \"R\""},
      {&kTotal, "100000000000,00", "", "não cabe no campo, de 13 algarismos (até 99999999999,99)"},
      {&kRate, "100,00", "", "não cabe no campo, de 4 algarismos (até 99,99)"},
      {&kQuantity, "1,2345", "", "tem 4 casas decimais; o campo tem 3"},
      // Decimals the layout leaves open: the digits as they go in.
      {&kOpen, "12500", "12500", ""},
      {&kOpen, "12,5", "", "deve ter só algarismos: o leiaute não fixa as casas decimais"},
      {&kOpen, "12345678", "", "tem 8 algarismos; o campo tem 7"},
      // Codes, counts, identifiers: punctuation dropped, letters and overflow refused.
      {&kNumber, "123456", "123456", ""},
      {&kNumber, "0001234", "001234", ""},
      {&kNumber, "1234567", "", "campo 7 (Número): \"1234567\" tem 7 algarismos; o campo tem 6"},
      {&kNumber, "12a", "", "tem \"a\"; um código ou número se escreve só com algarismos"},
      {&kNumber, "1,00", "", "tem vírgula"},
      {&kNumber, "-5", "", "tem sinal"},
      {&kCnpj, "11.222.333/0001-81", "11222333000181", ""},
      {&kCnpj, "111.444.777-35", "11144477735", ""},
      {&kPhone, "(11) 3333-4444", "1133334444", ""},
      {&kDate, "31/01/2013", "31012013", ""},
      {&kDate, "31012013", "31012013", ""},
      {&kDate, "2013-01-31", "31012013", ""},
      {&kDate, " 29/02/2012 ", "29022012", ""},
      {&kDate, "00000000", "00000000", ""},
      {&kDate, "", "", ""},
      // Dates by one rule: the three forms, a real day, a plausible year; the message
      // quotes the date as typed and names the forms.
      {&kDate, "3l012013", "", "\"3l012013\" não é uma data na forma dd/mm/aaaa, ddmmaaaa ou aaaa-mm-dd"},
      {&kDate, "310120130", "", "não é uma data na forma"},
      {&kDate, "5/2/2013", "", "\"5/2/2013\" não é uma data na forma dd/mm/aaaa, ddmmaaaa ou aaaa-mm-dd (seria 05/02/2013?)"},
      {&kDate, "2012/12/01", "", "não é uma data na forma"},
      {&kDate, "31.01.2013", "", "não é uma data na forma"},
      {&kDate, "31-01-2013", "", "não é uma data na forma"},
      {&kDate, "20121201", "", "tem o ano 1201; as datas vão de 1900 a 2099"},
      {&kDate, "01/01/0001", "", "tem o ano 0001"},
      {&kDate, "31/12/9999", "", "tem o ano 9999"},
      {&kDate, "1899-12-31", "", "tem o ano 1899"},
      {&kDate, "01/13/2013", "", "não há mês 13"},
      {&kDate, "29/02/2013", "", "o mês 02/2013 tem 28 dias"},
      {&kDate, "2013-04-31", "", "o mês 04/2013 tem 30 dias"},
      {&kDate, "00/01/2013", "", "o mês 01/2013 tem 31 dias"},
      // Text is taken as it stands.
      {&kName, "PADARIA", "PADARIA", ""},
      {&kIe, "110.042.490.114", "110.042.490.114", ""},
      // A field the session fills: whatever is typed.
      {&kTaxpayer, "qualquer", "qualquer", ""},
  };
  // The trace names the field and the input, so a failure inside the loop points at its row.
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.field->name) + " <- " + row.typed);
    escriturador::Reading r = read_field(*row.field, row.typed);
    // On a refusal the value is not checked, only that the problem holds the fragment.
    if (row.problem.empty()) {
      EXPECT_EQ(r.problem, "");
      EXPECT_EQ(r.value, row.value);
    } else {
      EXPECT_NE(r.problem.find(row.problem), std::string::npos) << r.problem;
      // rfind with position 0 is a prefix test: every refusal must start with "campo ", which
      // names the field.
      EXPECT_EQ(r.problem.rfind("campo ", 0), 0u) << "the message names the field: " << r.problem;
    }
    // No row here is long or carries a dropped character, so every row, taken or refused, must
    // leave the warning empty.
    EXPECT_EQ(r.warning, "");
  }
}

// Text goes as typed; the warning names each character the library will not write and
// the field, and blanks at either end are no loss.
TEST(ReadField, DroppedCharactersAreNamed) {
  // These are local fields so that widths 35 and 1 can be tried: one roomy enough to show only
  // dropped characters, and one narrow enough to show the length warning.
  const Field kNome{3, "Razão Social", 35, Form::Text};
  const Field kTipo{10, "Tipo", 1, Form::Text};
  struct Case {
    const Field* field;
    // Each input is converted with Utf8ToAnsi before reading, so the reader sees Windows-1252
    // bytes while the table stays readable.
    std::string typed;  // UTF-8 here, Windows-1252 to the reader
    std::string warning;
  };
  // Blanks at either end do not count toward width, so " T " and "T  " fit a field of 1 with no
  // warning; "T'X" shows the two warnings joined by "; ".
  const std::vector<Case> cases = {
      {&kNome, "ÁGUA D'OURO Nº1 1ª",
       "campo 3 (Razão Social): \"ÁGUA D'OURO Nº1 1ª\" perde os caracteres \"'\", \"º\" e \"ª\", que o campo não aceita"},
      {&kNome, "CAFÉ (pct 5kg)", "campo 3 (Razão Social): \"CAFÉ (pct 5kg)\" perde os caracteres \"(\" e \")\", que o campo não aceita"},
      {&kNome, "TAB\tAQUI", "perde o caractere U+0009, que o campo não aceita"},
      {&kNome, "AÇÚCAR & CIA. - LTDA/ME", ""},
      {&kTipo, " T ", ""},
      {&kTipo, "T  ", ""},
      {&kTipo, "TX", "campo 10 (Tipo): \"TX\" tem 2 caracteres; cabem 1, o resto fica de fora"},
      {&kTipo, "T'X", "campo 10 (Tipo): \"T'X\" perde o caractere \"'\", que o campo não aceita; tem 2 caracteres; cabem 1"},
  };
  // The value must equal the converted input byte for byte, so text is never altered here, only
  // warned about, and never refused.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    escriturador::Reading r = read_field(*c.field, esc::Utf8ToAnsi(c.typed));
    EXPECT_EQ(r.problem, "");
    EXPECT_EQ(r.value, esc::Utf8ToAnsi(c.typed));
    if (c.warning.empty())
      EXPECT_EQ(r.warning, "");
    else
      EXPECT_NE(r.warning.find(c.warning), std::string::npos) << r.warning;
  }
}

// kName is 10 wide: the 21 characters are kept whole in the value, and only the warning reports
// the overflow.
TEST(ReadField, TextLongerThanItsFieldIsTakenWithAWarning) {
  escriturador::Reading r = read_field(kName, "PADARIA E CONFEITARIA");
  EXPECT_EQ(r.problem, "");
  EXPECT_EQ(r.value, "PADARIA E CONFEITARIA");
  EXPECT_EQ(r.warning,
            "campo 3 (Razão Social): \"PADARIA E CONFEITARIA\" tem 21 caracteres; cabem 10, o resto fica de fora");
  // A state registration counts its letters and digits, as the library keeps only those.
  EXPECT_EQ(read_field(kIe, "110.042.490.114").warning, "");
  EXPECT_NE(read_field(kIe, "110.042.490.114.999").warning.find("tem 15 caracteres; cabem 14"), std::string::npos);
}

// The quick reading of common values and the careful one give one answer: whatever the
// quick one takes, the careful one takes to the same value with no problem and no
// warning; what it leaves, it leaves untouched. Tricky values by hand, then many made at
// random from the characters that matter to each kind.
TEST(ReadField, QuickReadingAgreesWithTheCarefulOne) {
  // These extra fields widen the search: a 4-digit amount (at most 99,99), a 16-digit amount with
  // 3 places, a 4-digit code, a 1-wide text and a TextOrNumber field.
  const Field kTiny = esc::amount(4, "Alíquota", 4);
  const Field kWide = esc::amount(11, "Valor", 16, 3);
  const Field kCode{8, "CFOP", 4, Form::Number};
  const Field kShort{9, "Emitente", 1, Form::Text};
  const Field kMixed{12, "Número ou texto", 6, Form::TextOrNumber};
  const std::vector<const Field*> fields = {&kTotal, &kRate,  &kQuantity, &kOpen,  &kNumber, &kCnpj, &kTiny, &kWide,
                                            &kCode,  &kDate,  &kName,     &kIe,    &kShort,  &kMixed, &kTaxpayer};
  // quick counts the inputs the quick reading took, and checked counts every input compared.
  std::size_t quick = 0, checked = 0;
  // The careful reading is the reference, and read must match it in its returned value, problem
  // and warning even though its Reading starts filled with left-over strings, which shows that
  // read overwrites all three.
  auto agree = [&](const Field& f, const std::string& typed) {
    std::string value = "untouched";
    escriturador::Reading careful;
    escriturador::reading::careful(f, typed, careful);
    ++checked;
    // The entry the input takes, into a Reading used before, whichever way it goes.
    escriturador::Reading r{"left over", "from before", "and this"};
    EXPECT_EQ(escriturador::reading::read(f, typed, r), careful.value) << f.name << " <- \"" << typed << "\"";
    EXPECT_EQ(r.problem, careful.problem);
    EXPECT_EQ(r.warning, careful.warning);
    // An empty result from quick means it declined, and it must then leave its output string as it
    // was; a result means the careful reading saw no problem and no warning and reached the same
    // value.
    const auto taken = escriturador::reading::quick(f, typed, value);
    if (!taken) {
      EXPECT_EQ(value, "untouched") << f.name << " <- \"" << typed << "\"";
      return;
    }
    ++quick;
    EXPECT_EQ(careful.problem, "") << f.name << " <- \"" << typed << "\"";
    EXPECT_EQ(careful.warning, "") << f.name << " <- \"" << typed << "\"";
    EXPECT_EQ(careful.value, *taken) << f.name << " <- \"" << typed << "\"";
  };
  // Every field gets every string: grouping slips, the edges of kTotal (99999999999,99 fits,
  // 100000000000,00 does not), leap days (2012 and 2000 yes, 2013 and 1900 no), the 1900 to 2099
  // year bounds, bytes above 127, and a lone NUL.
  const std::vector<std::string> tricky = {
      "", "0", ",5", "0,5", "00,50", "8.460,00", "8460,00", "1.234.567,89", "1234.567,89", "12.34.567,89",
      "1.2345,00", ".123,00", "1.,00", "1..234,00", "1.234.,00", "1.234,", "1.234", "1,2,3", "1,000.5", "1,234",
      "99999999999,99", "100000000000,00", "0000000000000,00", "00000000000000,00", "99,99", "100,00", "7,5",
      "79.052,43", "9.486,29", "14.272,20", "0,00", "00.000,00", "1234.567,8", "12345678,9", "1.234,5,6", "1,234.56",
      "123.456,789", "1.234,", ",", ",,", "1.234.567", "12.345,6789", "999.999,99", "1.000.000,00", "0.000,01",
      "12,3a", "1a.234,56", "1.2a4,56", "\xFF.234,56", "123456789012345,6", "1234567890123456,7",
      "1.000,125", "1,2345", "-1,00", "+1,00", " 1,00", "1,00 ", "1 234,00", "12a", "123456", "0001234",
      "1234567", "11.222.333/0001-81", "01012013", "31/01/2013", "2013-01-31", "00000000", "00/00/0000",
      "29/02/2012", "29/02/2013", "29/02/2000", "29/02/1900", "31/04/2013", "00/01/2013", "01/00/2013",
      "01/13/2013", "31121899", "01012100", "31122099", "01011900", "3l012013", "31.01.2013", "5/2/2013",
      "PADARIA", "PADARIA E CONFEITARIA", "T", "TX", " T", "T ", "T'", "D'OURO", "\t", "ISENTO",
      "110.042.490.114", "110.042.490.114.999", std::string("\xC1GUA"), std::string("N\xBA" "1"), std::string(1, '\0')};
  for (const Field* f : fields)
    for (const std::string& typed : tricky) agree(*f, typed);
  // A fixed seed makes every run draw the same inputs, so a failure can be repeated.
  std::mt19937 random(20131231);
  // Each field gets the characters that matter to it; a character listed twice, like the comma for
  // kTotal, is drawn twice as often, because pick is uniform over positions.
  const std::vector<std::pair<const Field*, std::string_view>> alphabets = {
      {&kTotal, "0123456789.,, -"}, {&kRate, "0019.,,"},    {&kQuantity, "0123456789.,"}, {&kTiny, "0019.,"},
      {&kWide, "0123456789.,"},     {&kNumber, "0123456789 ./-a"}, {&kCode, "0159"},     {&kDate, "0123456789/-"},
      {&kName, "AZaz09 .'&\xBA\t"},  {&kShort, "AT '"},        {&kIe, "0123456789.ISENTO"}, {&kMixed, "0129AB "},
      {&kOpen, "0123456789,"},      {&kCnpj, "0123456789 ./-a"}};
  // Each 'd' is replaced by a random digit; the shapes sit on the borders of word-at-a-time
  // reading, one character short or past them.
  const std::vector<std::string_view> kShapes = {
      "dd/dd/dddd", "dd/dd/20dd", "dd/dd/19dd", "dddd20dd", "dddddddd", "d.ddd,dd", "ddd.ddd.ddd,d", "dd,ddd",
      "dddd-dd-dd",
      // the amounts read a word at a time, and those just past them
      ",d", "d,d", "d,dd", "dd.ddd,dd", "ddd.ddd,dd", "ddd.ddd,d", "dddd.ddd,dd", "dd.ddd,ddd", "dddddddd,dd",
      "ddddddd,ddd", "ddddddddddddd,dd", "dddddddddddddd,d", "dddddddddddd,ddd", "ddddddddddddddd,d", "d.ddd.ddd,dd",
      "d,ddd.dd", "dd,dd,dd", "dd.dd,dd",
      // codes and numbers of digits alone, read a word or two at a time
      "ddddddddd", "dddddddddddd", "dddddddddddddd", "ddddddddddddddd"};
  for (const auto& [field, alphabet] : alphabets) {
    // Strings run from 0 to 16 characters, so the empty string comes up too.
    std::uniform_int_distribution<std::size_t> length(0, 16), pick(0, alphabet.size() - 1);
    for (int i = 0; i < 20000; ++i) {
      std::string typed(length(random), ' ');
      for (char& c : typed) c = alphabet[pick(random)];
      agree(*field, typed);
    }
    // Dates and grouped amounts are rare at random: their shapes, with random digits.
    for (std::string_view shape : kShapes) {
      std::uniform_int_distribution<int> digit(0, 9), low(0, 3);
      for (int i = 0; i < 2000; ++i) {
        std::string typed(shape);
        for (std::size_t at = 0; at < typed.size(); ++at)
          if (typed[at] == 'd') typed[at] = static_cast<char>('0' + (at < 2 || (at >= 3 && at < 5) ? low(random) : digit(random)));
        agree(*field, typed);
      }
    }
  }
  // The quick path must take more than one input in twenty, so a quick reading that declines
  // everything cannot pass this test by agreeing trivially.
  EXPECT_GT(quick, checked / 20) << "the quick reading took almost nothing";
}

// A line's fields are read in place up to each one with something to say.
TEST(ReadField, ALineIsReadUpToEachRemark) {
  // A null field is left alone, so "as it is" stays as typed.
  const std::vector<const Field*> fields = {&kTotal, nullptr, &kName, &kDate, &kNumber};
  std::vector<std::string_view> values = {"8.460,00", "as it is", "PADARIA E CONFEITARIA", "31/02/2013", "0012"};
  std::vector<escriturador::Reading> readings(fields.size());
  std::vector<escriturador::reading::Way> ways;
  // The way of each field is worked out once and handed to every call.
  for (const Field* f : fields) ways.push_back(escriturador::reading::way_of(f));
  const auto read_fields = [&](std::size_t from) {
    return escriturador::reading::read_fields(fields, ways, values, readings, from);
  };
  // read_fields rewrites values in place from the given index and returns the index of the first
  // field with a warning or a problem, or the count of fields when none has one: here 0 becomes
  // "846000" and the 21-character name stops it at 2.
  EXPECT_EQ(read_fields(0), 2u);
  EXPECT_EQ(values[0], "846000");
  EXPECT_EQ(values[1], "as it is");
  EXPECT_NE(readings[2].warning.find("tem 21 caracteres"), std::string::npos) << readings[2].warning;
  // The caller resumes past the remark; 31/02/2013 is refused, so the call stops at 3.
  EXPECT_EQ(read_fields(3), 3u);
  EXPECT_NE(readings[3].problem.find("o mês 02/2013 tem 28 dias"), std::string::npos) << readings[3].problem;
  // "0012" fits the six-digit Number field, needs nothing dropped, stays as it is, and the call
  // runs to the end.
  EXPECT_EQ(read_fields(4), fields.size());
  EXPECT_EQ(values[4], "0012");
  EXPECT_EQ(values[0], "846000") << "a value read stays";
}

// Every field of every record says how it is typed: a Number field's decimals are 0,
// a count of places that fits the field, or unsettled.
TEST(ReadField, EveryListedRecordHasItsFieldTable) {
  // Field arguments count from 1 up to esc::arguments, so each one must have an entry.
  for (const esc::NamedLayout& l : esc::all_layouts()) {
    SCOPED_TRACE(l.builder);
    ASSERT_NE(l.layout, nullptr);
    for (std::size_t arg = 1; arg <= esc::arguments(*l.layout); ++arg) {
      const Field* f = escriturador::field_of(*l.layout, arg);
      ASSERT_NE(f, nullptr) << arg;
      EXPECT_FALSE(escriturador::describe_form(*f).empty()) << f->name;
      if (f->form == Form::Number)
        EXPECT_TRUE(f->decimals == esc::kUnsettled || (f->decimals >= 0 && f->decimals < f->width)) << f->name;
      else
        EXPECT_EQ(f->decimals, 0) << f->name << ": decimals on a field that is no number";
    }
  }
  // Layouts are found by their builder name; "Registro50" is the third listed, and an unknown name
  // gives null.
  EXPECT_EQ(esc::find_layout("Registro50"), esc::all_layouts()[2].layout);
  EXPECT_EQ(esc::find_layout("Registro99"), nullptr);
}

struct Step {
  // The constructor is left implicit so that table rows such as {"10"} can be written with bare
  // braces.
  Step(const char* r, const char* p = "", std::size_t b = 0) : record(r), problem(p), blamed(b) {}  // NOLINT: rows
  std::string record;
  std::string problem;     // a part of the refusal taking this line gives; empty when none
  // blamed is 0 when the refusal is about this line itself; otherwise it is the 1-based number of
  // the earlier line the refusal names.
  std::size_t blamed = 0;  // the line refused, when an earlier one
};

// Feeds the records in order with 1-based line numbers, and checks each refusal's text, blamed
// line and record; the problem text is streamed only when the expectation fails, so a missing
// problem is never dereferenced.
void play(const std::string& name, const std::vector<Step>& steps, const std::string& at_end = "") {
  SCOPED_TRACE(name);
  escriturador::OrderRules order;
  std::size_t line = 0;
  for (const Step& s : steps) {
    ++line;
    auto problem = order.next(s.record, line);
    if (s.problem.empty()) {
      EXPECT_FALSE(problem) << "line " << line << " " << s.record << ": " << problem->text;
    } else {
      ASSERT_TRUE(problem) << "line " << line << " " << s.record << " taken";
      EXPECT_NE(problem->text.find(s.problem), std::string::npos) << problem->text;
      EXPECT_EQ(problem->line, s.blamed == 0 ? line : s.blamed) << problem->text;
      // Lines count from 1, so the blamed line's record sits at steps[blamed - 1].
      EXPECT_EQ(problem->record, s.blamed == 0 ? s.record : steps[s.blamed - 1].record);
    }
  }
  // at_end reports a record still missing; value_or("") makes an empty at_end mean nothing is
  // missing.
  auto missing = order.at_end();
  EXPECT_EQ(missing.value_or(""), at_end);
}

TEST(OrderRules, RecordsComeInTheOrderOfTheStandard) {
  play("in order", {{"10"}, {"11"}, {"50"}, {"50"}, {"51"}, {"54"}, {"60M"}, {"60A"}, {"60I"}, {"60D"}, {"60M"},
                    {"60A"}, {"60R"}, {"60R"}, {"61"}, {"61R"}, {"75"}, {"88SF"}, {"8801"}, {"88SF"}});
  play("11 before 10", {{"11", "um arquivo do SINTEGRA começa com o registro 10"}, {"10", "vem na primeira linha"}},
       "");
  // Only the first 50 is refused for the missing 10; the second one is taken, so the missing 10 is
  // told once.
  play("no 10", {{"50", "começa com o registro 10, que falta antes desta linha"}, {"50"}});
  play("no 11", {{"10"}, {"50", "falta o registro 11"}, {"51"}});
  play("only 10", {{"10"}}, "falta o registro 11, que vem logo depois do registro 10");
  // A repeated 10 or 11 cites the line where it first appeared.
  play("twice", {{"10"}, {"11"}, {"10", "aparece uma só vez; já está na linha 1"},
                 {"11", "aparece uma só vez; já está na linha 2"}});
  play("60A without its 60M", {{"10"}, {"11"}, {"60A", "vem depois do registro 60M que ele detalha"}});
  play("an electronic file", {{"E00"}, {"E01"}, {"E02"}, {"E12"}, {"E14"}, {"E14"}, {"E15"}, {"E15"}, {"E21"}});
  play("E00 first", {{"E01", "um arquivo eletrônico de ECF começa com o registro E00"}, {"E00", "primeira linha"}});
}

// The one line out of place is named, not each correct line after it.
TEST(OrderRules, NamesTheLineOutOfPlace) {
  play("one 54 before the 50s",
       {{"10"}, {"11"}, {"54"}, {"50", "fora de ordem: o registro 54 da linha 3 vem antes dos 50", 3}, {"50"}, {"50"},
        {"54"}});
  play("a 75 ahead of the 70s", {{"10"}, {"11"}, {"50"}, {"75"}, {"70", "o registro 75 da linha 4 vem antes dos 70", 4},
                                 {"75"}, {"86"}});
  play("a late 50 after the 54s", {{"10"}, {"11"}, {"50"}, {"54"}, {"54"},
                                   {"50", "o registro 50 vem depois do registro 54 (linha 4)"}, {"54"}});
  play("the refused line does not move the order on",
       {{"10"}, {"11"}, {"50"}, {"54"}, {"54"}, {"50", "vem depois do registro 54"}, {"51", "vem depois do registro 54"},
        {"54"}, {"60M"}});
  play("60M after 60R", {{"10"}, {"11"}, {"60M"}, {"60R"}, {"60R"}, {"60M", "vem depois do registro 60R"}});
  play("61R ahead of 61", {{"10"}, {"11"}, {"61R"}, {"61", "o registro 61R da linha 3 vem antes dos 61", 3}, {"61"}});
  play("E items before their documents",
       {{"E00"}, {"E15"}, {"E14", "o registro E15 da linha 2 vem antes dos E14", 2}, {"E15"}});
}

// The cases show a swapped pair ("gerra", "88SETS"), a letter left off ("campo"), an O for a zero
// and a change of case all finding their name, while "escrever" and "99" get an empty answer.
TEST(Closest, SuggestsANameOneOrTwoSlipsAway) {
  const std::vector<std::string_view> names = {"gerar", "campos", "ajuda", "50", "60M", "88STES", "E00"};
  EXPECT_EQ(escriturador::closest("gerra", names), "gerar");
  EXPECT_EQ(escriturador::closest("campo", names), "campos");
  EXPECT_EQ(escriturador::closest("5O", names), "50");
  EXPECT_EQ(escriturador::closest("60m", names), "60M");
  EXPECT_EQ(escriturador::closest("e00", names), "E00");
  EXPECT_EQ(escriturador::closest("88SETS", names), "88STES");
  EXPECT_EQ(escriturador::closest("escrever", names), "");
  EXPECT_EQ(escriturador::closest("99", names), "");
}

}  // namespace
