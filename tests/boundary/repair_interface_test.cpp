// The whole-file repair of escriturador_session.h, through the loaded library: the
// output and the report read through the handle, sizes asked first, every misuse an answer.
#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "boundary/library.hpp"
#include "escriturador_session.h"

namespace {

// The repository root is found two folders above this source file, so the test does not depend on
// the working directory.
const std::string kRoot = [] {
  std::string here = __FILE__;  // .../tests/boundary/repair_interface_test.cpp
  return here.substr(0, here.find_last_of('/')) + "/../..";
}();
const std::string kData = kRoot + "/data";

// The file is read in binary mode, so its CRLF line ends reach the repair unchanged.
std::string small_file() {
  std::ifstream in(kRoot + "/tests/data/small-file.txt", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// `part` of item `index`, asking its size first.
template <class F>
std::string text(F read, const EscRepair* r, int32_t index, int32_t part) {
  // A null buffer with capacity 0 asks for the size, and the size includes the terminating NUL.
  const int32_t needed = read(r, index, part, nullptr, 0);
  EXPECT_GT(needed, 0);
  std::string out(static_cast<std::size_t>(needed), '\0');
  EXPECT_EQ(read(r, index, part, out.data(), needed), needed);
  // The NUL counted in the size is dropped: "LINHA" comes back as 6 bytes and becomes 5
  // characters.
  out.resize(static_cast<std::size_t>(needed) - 1);
  return out;
}

TEST(RepairInterface, OutputChangesAndPendingThroughTheHandle) {
  const std::string clean = small_file();
  std::string bad = clean;
  // find + 2 is the start of the first line beginning with "50", and inserting a CRLF there puts
  // an empty line before it.
  bad.insert(bad.find("\r\n50") + 2, "\r\n");  // a blank line 3, before the first invoice
  // The inserted CRLF moves the line by 2 bytes. Index 15 of the line is its last CNPJ digit,
  // after "50" and 13 more digits.
  const std::size_t digit = bad.find("\r\n50") + 2 + 15;
  // The digit is raised by one, with 9 wrapping to 0, so the check digit is always wrong.
  bad[digit] = bad[digit] == '9' ? '0' : static_cast<char>(bad[digit] + 1);  // the CNPJ's check digit

  std::array<char, 256> error{};
  EscRepair* r = ESC(esc_repair_open)(kData.c_str(), 0, bad.data(), static_cast<int64_t>(bad.size()), error.data(),
                                      static_cast<int32_t>(error.size()));
  ASSERT_NE(r, nullptr) << error.data();
  const int64_t size = ESC(esc_repair_output)(r, nullptr, 0);
  // Output size equals the clean file's size: the two bytes of the blank line are removed, while
  // the CNPJ keeps its length.
  ASSERT_EQ(static_cast<std::size_t>(size), clean.size());
  std::string out(static_cast<std::size_t>(size), '\0');
  std::string small(10, '#');
  // A capacity of 10 is below the size, so the size comes back and the buffer keeps its '#' bytes.
  EXPECT_EQ(ESC(esc_repair_output)(r, small.data(), 10), size);
  EXPECT_EQ(small, std::string(10, '#'));  // too small: nothing written
  EXPECT_EQ(ESC(esc_repair_output)(r, out.data(), size), size);
  std::string expected = clean;
  // The altered digit is not repaired: it stays in the output, at an offset 2 bytes earlier than
  // in the input.
  expected[digit - 2] = bad[digit];
  EXPECT_EQ(out, expected);

  // The removed blank line is the only change.
  ASSERT_EQ(ESC(esc_repair_count)(r, ESC_REPAIR_CHANGES), 1);
  int64_t input = -1, output = -1, more = -1;
  EXPECT_EQ(ESC(esc_repair_change)(r, 0, &input, &output, &more), ESC_ACCEPTED);
  EXPECT_EQ(input, 3);
  EXPECT_EQ(output, 0);
  EXPECT_EQ(more, 0);
  EXPECT_EQ(text(ESC(esc_repair_change_text), r, 0, ESC_CHANGE_REPAIR), "LINHA-EM-BRANCO");
  EXPECT_EQ(text(ESC(esc_repair_change_text), r, 0, ESC_CHANGE_RULE), "LINHA");

  // The wrong check digit is left pending, not changed, and it is the only error and the only
  // pending item.
  ASSERT_EQ(ESC(esc_repair_count)(r, ESC_REPAIR_PENDING), 1);
  EXPECT_EQ(ESC(esc_repair_count)(r, ESC_REPAIR_ERRORS), 1);
  EXPECT_EQ(ESC(esc_repair_count)(r, ESC_REPAIR_REFUSED), 0);
  int64_t column = 0;
  int32_t severity = -1;
  EXPECT_EQ(ESC(esc_repair_pending)(r, 0, &input, &output, &column, &severity), ESC_ACCEPTED);
  EXPECT_EQ(input, 4);
  EXPECT_EQ(output, 3);
  EXPECT_EQ(column, 3);
  EXPECT_EQ(severity, 0);
  EXPECT_EQ(text(ESC(esc_repair_pending_text), r, 0, ESC_PENDING_RULE), "CAMPO");
  // The value is the 14 digits that end at the altered one, which is the CNPJ as it was given.
  EXPECT_EQ(text(ESC(esc_repair_pending_text), r, 0, ESC_PENDING_VALUE), bad.substr(digit - 13, 14));
  EXPECT_NE(text(ESC(esc_repair_pending_text), r, 0, ESC_PENDING_DECIDE).find("CNPJ"), std::string::npos);

  // A buffer too small gets the empty string and the size it needs.
  std::array<char, 4> tiny{'x', 'x', 'x', 'x'};
  // "LINHA-EM-BRANCO" has 15 characters, so 15 + 1 for the NUL is 16.
  EXPECT_EQ(ESC(esc_repair_change_text)(r, 0, ESC_CHANGE_REPAIR, tiny.data(), 4), 16);
  EXPECT_EQ(tiny[0], '\0');
  ESC(esc_repair_close)(r);
}

TEST(RepairInterface, EveryMisuseIsAnAnswer) {
  std::array<char, 256> error{};
  // A null input with a nonzero length is refused, and the error buffer gets a message.
  EXPECT_EQ(ESC(esc_repair_open)(kData.c_str(), 0, nullptr, 5, error.data(), 256), nullptr);
  EXPECT_NE(error[0], '\0');
  EXPECT_EQ(ESC(esc_repair_open)(kData.c_str(), 0, "", -1, nullptr, 0), nullptr);
  // Flag 64 is refused, even with an empty input.
  EXPECT_EQ(ESC(esc_repair_open)(kData.c_str(), 64, "", 0, nullptr, 0), nullptr);
  EXPECT_EQ(ESC(esc_repair_open)("/no/such/folder", 0, "", 0, error.data(), 256), nullptr);
  // The error message names the missing folder.
  EXPECT_NE(std::string(error.data()).find("/no/such/folder"), std::string::npos) << error.data();

  EXPECT_EQ(ESC(esc_repair_output)(nullptr, nullptr, 0), ESC_BAD_CALL);
  EXPECT_EQ(ESC(esc_repair_count)(nullptr, ESC_REPAIR_CHANGES), ESC_BAD_CALL);
  EXPECT_EQ(ESC(esc_repair_change)(nullptr, 0, nullptr, nullptr, nullptr), ESC_BAD_CALL);
  ESC(esc_repair_close)(nullptr);

  // The empty file: nothing to repair, and said so.
  EscRepair* r = ESC(esc_repair_open)(kData.c_str(), 0, nullptr, 0, nullptr, 0);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(ESC(esc_repair_output)(r, nullptr, 0), 0);
  // The empty file is reported once as refused, and its output is empty.
  EXPECT_EQ(ESC(esc_repair_count)(r, ESC_REPAIR_REFUSED), 1);
  EXPECT_EQ(ESC(esc_repair_count)(r, 99), ESC_BAD_CALL);
  EXPECT_EQ(ESC(esc_repair_change)(r, 0, nullptr, nullptr, nullptr), ESC_BAD_CALL);
  EXPECT_EQ(ESC(esc_repair_pending)(r, -1, nullptr, nullptr, nullptr, nullptr), ESC_BAD_CALL);
  std::array<char, 8> out{'x'};
  // An unknown part is refused, but the buffer is still emptied.
  EXPECT_EQ(ESC(esc_repair_pending_text)(r, 0, 77, out.data(), 8), ESC_BAD_CALL);
  EXPECT_EQ(out[0], '\0');
  EXPECT_EQ(ESC(esc_repair_output)(r, out.data(), -1), ESC_BAD_CALL);
  ESC(esc_repair_close)(r);
}

}  // namespace
