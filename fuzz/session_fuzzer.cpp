// The C++ API's Session under any sequence of calls. The input is text, one call a
// line, in the program's input form (seeds: the examples):
//   |50|campo|...|   the line through the program's per-line building over the Session,
//                    then the same fields raw, unread, to Session::build by name
//   !90  !EAD        record 90 and the EAD line
//   !abrir  !fechar  open and close the session
// Every answer must be a line of its layout's width or a message with its code; nothing
// may crash, leak or read past a buffer.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "escriturador.hpp"
#include "host.hpp"
#include "input/input.hpp"

namespace {

std::filesystem::path tables;

void check_line(const escriturador::Line& line, std::string_view builder) {
  if (line.ok()) {
    const escriturador::Builder* b = escriturador::Session::builder(builder);
    FUZZ_CHECK(b != nullptr, builder);
    FUZZ_CHECK(!line.value().empty(), builder);
  } else {
    FUZZ_CHECK(line.error().message.starts_with("-"), line.error().message);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // cfop.res and ncm.res lie beside the fuzzers.
  tables = std::filesystem::absolute(std::filesystem::path((*argv)[0])).parent_path();
  (void)argc;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  escriturador::Session session(tables);
  escriturador::SessionLines lines(session);
  escriturador::InputFile input(lines, {});
  std::vector<escriturador::Finding> findings;
  std::vector<std::string_view> parts;
  std::deque<std::string> storage;
  std::size_t number = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++number;
    if (line == "!abrir") {
      session.open(tables);
    } else if (line == "!fechar") {
      session.close();
    } else if (line == "!90") {
      for (const std::string& l : session.totals()) FUZZ_CHECK(!l.empty(), l);
    } else if (line == "!EAD") {
      check_line(session.ead(), "EAD");
    } else {
      if (auto built = input.take(line, number, findings)) {
        const esc::NamedLayout* named = escriturador::find_record(built->record);
        FUZZ_CHECK(named != nullptr, built->record);
        FUZZ_CHECK(built->line.size() == named->layout->length, built->line);
      }
      findings.clear();
      if (escriturador::split_input_line(line, parts, storage)) {
        const std::string name(parts.front());
        std::vector<std::string_view> fields(parts.begin() + 1, parts.end());
        check_line(session.build(name, fields), "Registro" + name);
      }
    }
  }
  input.finish(findings);
  return 0;
}
