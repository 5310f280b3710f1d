/*
 * Checks the state-registration table and its interpreter from outside. Each rule pairs a state
 * code, a row that `Satisfies` interprets and an example number. The tests take the rules one by
 * one, then whole numbers through `Verifica_InscEst`, then odd inputs: masks, lengths, the
 * exemption word, state spelling, the CNPJ and CPF rows against the identifier checks, numbers
 * accepted before new forms were added, and rows the interpreter must refuse.
 */
#include "validate/insc_est.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "validate/identifiers.hpp"

namespace esc {
namespace {

using insc_est::Rule;

// Reads two ASCII digits of a row as one number from 0 to 99, e.g. "14" at `at` gives 1*10+4 = 14;
// the caller must ensure `at + 1` lies inside the row.
int NumberAt(std::string_view row, std::size_t at) { return (row[at] - '0') * 10 + row[at + 1] - '0'; }

// Positions (0-based, within the digits) of the check digits of a rule's example.
std::vector<std::size_t> CheckDigitIndexes(const Rule& rule) {
  // One entry per check digit the row defines, in the row's order.
  std::vector<std::size_t> out;
  // The example is right-aligned in the mask, so the mask's leading unused places are not in the
  // example: were the mask 14 places and the example 9 digits, `blanks` would be 5.
  const std::size_t blanks = insc_est::kMaskSize - rule.example.size();
  for (const auto& f : insc_est::kCheckDigitFields) {
    // A blank key ends the row's check digits; fields after it are not read.
    if (rule.row.substr(f.key, 2) == "  ") break;
    // A row position is 1-based in the mask: with 5 blanks, position 14 gives 14 - 1 - 5 = 8, the
    // example's ninth and last digit.
    out.push_back(static_cast<std::size_t>(NumberAt(rule.row, f.position)) - 1 - blanks);
  }
  return out;
}

// Each check digit is tried with all nine other digits. A rule that let any of them through would
// not depend on that digit. Only `Satisfies` is expected false here: another rule of the same
// state may still accept the changed number through `Verifica_InscEst`.
TEST(InscEst, EveryRuleAcceptsItsExampleAndNoChangedCheckDigit) {
  for (const Rule& rule : insc_est::Rules()) {
    // Names the state, the rule's first row character and the example, so a failure points to its
    // rule.
    SCOPED_TRACE(std::string(rule.uf) + " rule " + rule.row[0] + ": " + std::string(rule.example));
    EXPECT_TRUE(insc_est::Satisfies(rule.row, rule.example));
    EXPECT_TRUE(Verifica_InscEst(rule.example, rule.uf));
    for (std::size_t i : CheckDigitIndexes(rule)) {
      for (char d = '0'; d <= '9'; ++d) {
        std::string changed(rule.example);
        // The unchanged digit would still be valid, so it is skipped.
        if (changed[i] == d) continue;
        changed[i] = d;
        EXPECT_FALSE(insc_est::Satisfies(rule.row, changed)) << changed;
      }
    }
  }
}

// Set equality checks both ways. A state with no rule fails, and so does a state code in the table
// that is not in this list.
TEST(InscEst, EveryStateHasRules) {
  const std::set<std::string_view> expected = {
      "AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA", "PB",
      "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO", "CNPJ", "CPF"};
  std::set<std::string_view> covered;
  for (const Rule& rule : insc_est::Rules()) covered.insert(rule.uf);
  EXPECT_EQ(covered, expected);
}

// One expectation: the number as the caller writes it, the state code as passed, and the answer
// wanted.
struct Case {
  std::string_view ie;
  std::string_view uf;
  bool valid;
};

// The message quotes both strings, so blanks and empty values show in a failure.
void ExpectEach(std::initializer_list<Case> cases) {
  for (const Case& c : cases)
    EXPECT_EQ(Verifica_InscEst(c.ie, c.uf), c.valid) << "\"" << c.ie << "\" for \"" << c.uf << "\"";
}

// These cases reach the interpreter through `Verifica_InscEst`, one method or quirk at a time.
// Each refused number differs from an accepted one only in its check digits.
TEST(InscEst, Interpreter) {
  ExpectEach({
      {"010000003", "AC", true},  // method E: S = 8, v = 3
      {"010000004", "AC", false},
      {"01.000.000-3", "AC", true},
      {"0010000003", "AC", false},  // ten digits fit no rule
      // Method 1 adds 4 D + 5: each AP rule accepts one of these.
      {"030000004", "AP", true},
      {"030000001", "AP", true},
      {"030000009", "AP", true},
      {"030000002", "AP", false},
      // v = 11 is written as the row's special digit.
      {"100000011", "GO", true},
      {"100000010", "GO", true},
      {"100000012", "GO", false},
      // Two check digits tested in the row's order, the second weighing the first.
      {"10000063", "BA", true},
      {"10000064", "BA", true},
      {"10000065", "BA", false},
      {"200000002003", "SP", true},
      {"200000002007", "SP", true},  // the second SP rule tests the ninth digit only
      {"200000003003", "SP", false},
      // Method 2: the sum with products above 9 reduced by 9, modulus 10.
      {"0620000000050", "MG", true},
      {"0620000000051", "MG", false},
      {"0620000000060", "MG", false},
      {"240000001", "RR", true},  // method D, modulus 9
      {"240000002", "RR", false},
      {"240000005", "AL", true},  // method 0
      {"240000006", "AL", false},
      {"18100000000004", "PE", true},
      {"18100000000005", "PE", false},
  });
}

// The numbers refused here have check digits that the weights accept.
TEST(InscEst, MaskAndCount) {
  // Each refused number here fails on its fixed digits, an allowed-digit class or its length,
  // never on its check digits.
  ExpectEach({
      {"240000048", "AL", true},
      {"241000009", "AL", false},  // B allows 0 3 5 7 8 only
      {"140000003", "AL", false},  // fixed digits 24
      {"2400000481", "AL", false},  // one digit too many
      {"24000048", "AL", false},
      {"29040000009", "TO", false},  // J allows 0 and 9
      {"0200482300003", "AC", false},
      {"0750000100081", "DF", false},  // D allows 3 and 4
      {"290000009", "MS", false},
      {"20000007", "RJ", false},     // G allows 1 7 8 9
      {"5000000001", "RS", false},   // I allows 0 to 4
      {"301234566", "GO", false},    // nine digits from 10, 11, 15 or 20 to 29 only
      {"162345630", "BA", false},    // modulus 10, but a second digit 6 takes 11
      {"123456779", "BA", false},    // modulus 11, but a second digit 2 takes 10
      {"", "SP", false},
      {"ABC", "SP", false},
      {"123456789012345", "SP", false},
  });
}

// The word is accepted whatever the state: an unknown code, an empty one, lower case or CNPJ.
// Blanks, tabs and line ends around it are ignored. Case, blanks inside the word and added
// punctuation are not ignored.
TEST(InscEst, ExemptionWord) {
  for (std::string_view uf : {"SP", "EX", "", "sp", "CNPJ"}) {
    EXPECT_TRUE(Verifica_InscEst("ISENTO", uf)) << uf;
    EXPECT_TRUE(Verifica_InscEst("  ISENTO ", uf)) << uf;
    EXPECT_TRUE(Verifica_InscEst("\tISENTO\r\n", uf)) << uf;
    EXPECT_FALSE(Verifica_InscEst("isento", uf)) << uf;
    EXPECT_FALSE(Verifica_InscEst("Isento", uf)) << uf;
    EXPECT_FALSE(Verifica_InscEst("ISENTO.", uf)) << uf;
    EXPECT_FALSE(Verifica_InscEst("I SENTO", uf)) << uf;
  }
}

// The state code is matched exactly: no case folding and no trimming. The number is valid for SP,
// so every refusal comes from the state alone.
TEST(InscEst, StateIsTakenAsPassed) {
  ExpectEach({
      {"110042490114", "SP", true},
      {"110042490114", "sp", false},
      {"110042490114", "SP ", false},
      {"110042490114", " SP", false},
      {"110042490114", "EX", false},
      {"110042490114", "", false},
      {"110042490114", "RJ", false},
  });
}

// With "CNPJ" and "CPF" as the state the rows must agree with the identifier checks on
// numbers of their length: every check-digit pair of random bodies, valid or not.
TEST(InscEst, CnpjAndCpfRowsAgreeWithTheIdentifierChecks) {
  // A fixed seed makes the random bodies the same on every run, so a failure can be reproduced.
  std::mt19937 rng(20130101);
  // `body` is the count of digits before the two check digits: 12 for CNPJ and 9 for CPF.
  struct Form {
    std::string_view uf;
    std::size_t body;
    bool (*check)(std::string_view);
  };
  for (const Form& form : {Form{"CNPJ", 12, Verifica_CNPJ}, Form{"CPF", 9, Verifica_CPF}}) {
    int accepted = 0;
    for (int n = 0; n < 300; ++n) {
      // Body plus two check places, all '0' until filled.
      std::string number(form.body + 2, '0');
      for (std::size_t i = 0; i < form.body; ++i) number[i] = static_cast<char>('0' + rng() % 10);
      // All hundred check pairs from 00 to 99 are tried, e.g. dv = 47 writes '4' then '7'.
      for (int dv = 0; dv < 100; ++dv) {
        number[form.body] = static_cast<char>('0' + dv / 10);
        number[form.body + 1] = static_cast<char>('0' + dv % 10);
        const bool expected = form.check(number);
        accepted += expected;
        // ASSERT stops the test at the first disagreement instead of reporting up to 30000 of
        // them.
        ASSERT_EQ(Verifica_InscEst(number, form.uf), expected) << form.uf << " " << number;
      }
    }
    // 300 bodies and exactly 300 accepted numbers: each body has exactly one valid pair.
    EXPECT_EQ(accepted, 300) << form.uf;  // one valid pair per body
  }
}

// Numbers these states' rows accepted before the forms they issue today were added,
// sampled by the earlier rows' masks and at random, as that table answered them. New
// forms only add: every one must still be accepted.
TEST(InscEst, NumbersAcceptedBeforeNewFormsStillAre) {
  // Each entry is a state code and its numbers, separated by single blanks.
  const std::pair<std::string_view, std::string_view> before[] = {
      {"PE",
       "18101072091561 18115234285718 18131738332779 18137219539644 18143174367914 18147473718987 "
       "18155219888558 18169638162615 18177635922261 18185676093927 18193441241985 18199498438511 "
       "18205991765164 18218082848736 18219283491435 18224581701015 18230110134856 18238760301083 "
       "18248514484477 18260860314731 18263423957209 18277914124961 18281101840735 18284125647622 "
       "18299270267031 18303335047713 18313657134361 18319671191797 18327231267205 18332916244611 "
       "18334575786719 18338506289953 18342565949518 18348133825799 18352150799303 18359878073907 "
       "18365637175789 18368968945911 18372085940074 18382089368047 18393719154218 18400622387044 "
       "18412443909824 18417392841352 18429987239205 18443952324453 18456015445101 18463505186529 "
       "18469119454412 18471968891201 18480094847046 18486740780838 18498400520950 18501809234868 "
       "18508265340301 18514393268036 18518983251243 18525186033642 18527801072363 18530225781465 "
       "18539358274833 18543062770520 18555252288580 18562455934258 18574325815085 18585245023961 "
       "18603263992737 18609599279003 18617113464128 18629088126143 18634614315302 18641070373509 "
       "18645201050127 18655392370430 18665428617837 18673115726807 18678104171855 18686752225308 "
       "18703039488556 18710490092492 18718970705938 18734274875622 18738513586967 18742364243048 "
       "18754203278709 18761345042749 18776255890663 18782738254992 18791047623471 18794418356731 "
       "18800390505212 18803352745411 18807974301629 18812705418244 18819189700089 18832297678784 "
       "18836249790444 18847032162287 18857007202210 18864742637191 18873230581691 18877201031944 "
       "18887182676114 18893114856341 18900680159195 18915278601974 18920886855118 18925082800565 "
       "18927854607350 18942820053166 18949448982176 18959926202078 18967861140367 18972254265542 "
       "18982107975420 18990587161472 18994904176284"},
      {"BA",
       "00047920 00730749 01404100 02270614 02969700 03542781 04394073 04891567 05827551 06786599 "
       "07602412 08648927 09004692 09806894 10679322 11709906 12900966 13608895 14630655 15667852 "
       "17191597 18163635 18765809 19526540 20363379 21088858 21376687 22222516 23014532 23653353 "
       "24537101 25362717 26200442 27283611 28476670 29502591 30255014 30996706 31592850 32240598 "
       "33067272 33717531 34402971 35184874 36225401 36975497 37674510 38356757 39449984 40310877 "
       "41475435 42692656 43866791 44521179 45647761 46179292 47068496 47806595 48604170 49349902 "
       "50073294 50654299 51321495 52275658 52783195 53320857 54130208 54791206 55722144 56353143 "
       "56923314 57442317 58735291 59830069 60875879 61646894 62664952 63476340 63923548 64551165 "
       "65306163 66139410 67042308 67683374 68415171 68954912 69751826 70459780 71340936 72260349 "
       "73074290 73956210 74573106 75756120 76688735 77819093 79165400 79941932 80985300 82067773 "
       "82874310 83667109 84412560 85254505 86027197 86854905 87631305 88155402 88783060 89630700 "
       "90681800 91575449 91946092 93218966 93638083 94174080 94641794 95825618 96826904 97334202 "
       "98387933 99049432"},
      {"GO",
       "100022138 100157947 100332633 100590101 101000286 101211015 101342470 101610602 102168971 "
       "102243905 102599122 102749353 103054553 103287108 103423214 103619283 104174820 104412216 "
       "104600438 104775459 105196037 105311367 105534064 105773840 105899925 106127268 106406590 "
       "106624270 106898698 107062054 107502101 107646072 107977214 108257398 108483541 108653161 "
       "108873218 109043171 109258002 109628675 109830911 110109430 110320077 110504380 110614712 "
       "111101352 111195748 111438101 111604389 111981760 112190278 112396305 112575391 112757790 "
       "112873430 113213107 113493479 113762038 113875533 114114552 114413983 114567255 114810745 "
       "115088491 115333436 115587632 115817441 116179090 116328606 116468599 116757426 116953411 "
       "117103951 117480088 117777609 117959251 118376659 118562150 118663763 118903691 119044323 "
       "119249952 119474751 119550920 119885948 150164254 150377665 150583796 150800541 150988494 "
       "151216851 151368775 151595348 151849080 152009761 152162690 152407790 152500111 152684522 "
       "152807489 153105020 153565055 153827718 154008869 154357898 154553727 154676632 154830879 "
       "155020048 155169262 155357670 155761048 155959417 156238454 156455358 156590301 157000630 "
       "157222624 157365336 157663990 158024680 158155611 158407318 158536274 158679024 158955901 "
       "159257590 159562449 159815096 159923310"},
  };
  for (const auto& [uf, numbers] : before) {
    std::size_t count = 0;
    // A hand-written split. The last number has no blank after it, so `find` returns npos and
    // `min` turns that into the text's end; `end + 1` then passes `size()` and ends the loop.
    for (std::size_t at = 0; at < numbers.size();) {
      const std::size_t end = std::min(numbers.find(' ', at), numbers.size());
      const std::string_view ie = numbers.substr(at, end - at);
      EXPECT_TRUE(Verifica_InscEst(ie, uf)) << uf << " " << ie;
      ++count;
      at = end + 1;
    }
    // A floor on the count guards against the split going wrong, e.g. the whole text read as one
    // number and tested once.
    EXPECT_GT(count, 100u) << uf;
  }
}

// Each row below has one field unreadable: a field cut short, or a value outside what it may hold.
// The interpreter must answer false, not accept.
TEST(InscEst, InterpreterRefusesRowsItCannotRead) {
  // An empty row is refused, even against a one-digit number.
  EXPECT_FALSE(insc_est::Satisfies("", "1"));
  EXPECT_FALSE(insc_est::Satisfies("1.09.0.E.11.01. .  .  .     01NNNNNNX.14.0", "010000003"));
  EXPECT_FALSE(insc_est::Satisfies("1.09.0.E.11.99. .  .  .     01NNNNNNX.14.00", "010000003"));
  EXPECT_FALSE(insc_est::Satisfies("1.09.0.E.00.01. .  .  .     01NNNNNNX.14.00", "010000003"));
  EXPECT_FALSE(insc_est::Satisfies("1.09.0.E.11.01. .  .  .     01NNNNNNX.15.00", "010000003"));
  // A 99-digit number, matching the 99 the row names, is still refused.
  EXPECT_FALSE(insc_est::Satisfies("1.99.0.E.11.01. .  .  .     01NNNNNNX.14.00", std::string(99, '0')));
}

}  // namespace
}  // namespace esc
