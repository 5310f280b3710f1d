// The reading side under any bytes: the line reader, the placing of each line by its
// layout, the whole-file rules of validar, and ler's turning of the lines back into
// input lines. The input is a file as a program might have written it (seeds: the
// examples' finished files).
//
// Properties on top of "nothing crashes". Every text the checker writes (each finding,
// the tally of the summary, the findings as `validar --json` writes them) is well-formed
// UTF-8 and the JSON is valid, whatever bytes the file holds, read as Windows-1252 or as
// UTF-8. A file in which validar, asked to be strict, finds nothing at all is one
// Escriturador would write itself, so reading it back (ler) and building it again
// (gerar) gives the same bytes. And corrigir never finds a rule it repairs more often
// than before, nor changes a fact.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "check/check.hpp"
#include "check/json.hpp"
#include "escriturador.hpp"
#include "host.hpp"
#include "input/input.hpp"
#include "records/reader.hpp"
#include "repair/repair.hpp"
#include "session/session.hpp"

namespace {

std::filesystem::path tables;

// Well-formed UTF-8, checked here on its own terms rather than by the library's test.
bool utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    std::uint32_t cp = 0;
    if (b < 0x80) n = 0, cp = b;
    else if (b >= 0xC2 && b <= 0xDF) n = 1, cp = b & 0x1F;
    else if (b >= 0xE0 && b <= 0xEF) n = 2, cp = b & 0x0F;
    else if (b >= 0xF0 && b <= 0xF4) n = 3, cp = b & 0x07;
    else return false;
    if (s.size() - i <= n) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = cp << 6 | (c & 0x3F);
    }
    const std::uint32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}

// A JSON reader that only says whether the text is one JSON value (RFC 8259).
class Json {
 public:
  static bool valid(std::string_view s) {
    Json j{s};
    return utf8(s) && j.value() && (j.space(), j.at_ == s.size());
  }

 private:
  explicit Json(std::string_view s) : s_(s) {}
  void space() {
    while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\n' || s_[at_] == '\r' || s_[at_] == '\t')) ++at_;
  }
  bool eat(char c) {
    space();
    if (at_ < s_.size() && s_[at_] == c) return ++at_, true;
    return false;
  }
  bool word(std::string_view w) {
    if (s_.substr(at_, w.size()) != w) return false;
    at_ += w.size();
    return true;
  }
  bool string() {
    if (!eat('"')) return false;
    while (at_ < s_.size()) {
      const auto c = static_cast<unsigned char>(s_[at_++]);
      if (c == '"') return true;
      if (c < 0x20) return false;
      if (c != '\\') continue;
      if (at_ >= s_.size()) return false;
      const char e = s_[at_++];
      if (e == 'u') {
        for (int k = 0; k < 4; ++k, ++at_)
          if (at_ >= s_.size() || !std::isxdigit(static_cast<unsigned char>(s_[at_]))) return false;
      } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
        return false;
      }
    }
    return false;
  }
  bool number() {
    const std::size_t start = at_;
    if (at_ < s_.size() && s_[at_] == '-') ++at_;
    while (at_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[at_]))) ++at_;
    return at_ > start && s_[at_ - 1] != '-';
  }
  bool value() {
    space();
    if (at_ >= s_.size()) return false;
    switch (s_[at_]) {
      case '"': return string();
      case '[':
        ++at_;
        if (eat(']')) return true;
        do {
          if (!value()) return false;
        } while (eat(','));
        return eat(']');
      case '{':
        ++at_;
        if (eat('}')) return true;
        do {
          if (!string() || !eat(':') || !value()) return false;
        } while (eat(','));
        return eat('}');
      case 't': return word("true");
      case 'f': return word("false");
      case 'n': return word("null");
      default: return number();
    }
  }
  std::string_view s_;
  std::size_t at_ = 0;
};

// The file through the checker; every text it gives must be UTF-8, and the JSON valid.
std::vector<esc::Finding> checked(std::string_view file, esc::CheckOptions options) {
  esc::Session session;
  esc::Inicia_SIntegra(session, tables);
  std::vector<esc::Finding> findings;
  esc::Checker checker(session, options, [&](const esc::Finding& f) { findings.push_back(f); });
  esc::LineReader reader = esc::LineReader::of_memory(file);
  esc::FileLine line;
  while (reader.next(line) && checker.line(line)) {
  }
  checker.finish(reader);
  std::string json = "[";
  for (const esc::Finding& f : findings) {
    FUZZ_CHECK(f.rule != nullptr, f.message);
    FUZZ_CHECK(f.line == 0 || f.column >= 1, f.message);
    FUZZ_CHECK(utf8(f.record) && utf8(f.field) && utf8(f.message), "a finding not in UTF-8: " + f.message);
    json += (json.size() > 1 ? ",\n" : "\n") + esc::finding_json("arquivo.txt", f);
  }
  json += "\n]";
  FUZZ_CHECK(Json::valid(json), "the findings as JSON are not valid JSON:\n" + json);
  for (const auto& [name, count] : checker.tally()) FUZZ_CHECK(utf8(name), "a tally name not in UTF-8: " + name);
  return findings;
}

// The file's lines read back into input lines and built again; empty when a line
// cannot be read back.
std::string round_trip(std::string_view file) {
  escriturador::FileToInput reading;
  escriturador::Session session(tables);
  escriturador::SessionLines lines(session);
  escriturador::InputFile input(lines, {});
  std::vector<escriturador::Finding> findings;
  std::string built;
  esc::LineReader reader = esc::LineReader::of_memory(file);
  esc::FileLine line;
  while (reader.next(line)) {
    switch (reading.take(line.text, line.number, findings)) {
      case escriturador::FileToInput::Outcome::Read:
        break;
      case escriturador::FileToInput::Outcome::Closing:
        continue;
      case escriturador::FileToInput::Outcome::Unplaced:
      case escriturador::FileToInput::Outcome::Undecided:
        FUZZ_CHECK(false, "a line validar passed was not read back: " + line.text);
    }
    const std::string text = reading.text();
    auto made = input.take(text, line.number, findings);
    FUZZ_CHECK(made.has_value(), "a line read back was refused: " + text);
    built.append(made->line).append("\r\n");
  }
  for (const auto& closing : input.finish(findings)) built.append(closing.line).append("\r\n");
  return built;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // cfop.res and ncm.res lie beside the fuzzers.
  tables = std::filesystem::absolute(std::filesystem::path((*argv)[0])).parent_path();
  (void)argc;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  const std::vector<esc::Finding> findings = checked(file, {.utf8 = false, .estrito = true});
  checked(file, {.utf8 = true, .estrito = true});

  // ler meets any file, found sound or not.
  escriturador::FileToInput reading;
  std::vector<escriturador::Finding> read_findings;
  esc::LineReader reader = esc::LineReader::of_memory(file);
  esc::FileLine line;
  while (reader.next(line)) reading.take(line.text, line.number, read_findings);

  // corrigir: no rule a repair answers is found more often in the output, and every
  // line that came through states the same facts (fields a repair may set aside).
  {
    esc::Session fresh;
    esc::Inicia_SIntegra(fresh, tables);
    const std::vector<esc::Finding> plain = esc::check_bytes(fresh, file, {});
    const esc::Repair r = esc::corrigir(fresh, file);
    std::map<std::string_view, long> count;
    for (const esc::Finding& f : plain) ++count[f.rule->id];
    for (const esc::Pending& p : r.pending) --count[p.finding.rule->id];
    for (const esc::Fix& fix : esc::all_fixes())
      FUZZ_CHECK(count[fix.rule] >= 0, "corrigir raised the count of " + std::string(fix.rule));
    std::vector<std::string_view> in, out;
    for (auto* lines : {&in, &out}) {
      std::string_view bytes = lines == &in ? file : std::string_view(r.bytes);
      for (std::size_t at = 0; at < bytes.size();) {
        std::size_t end = std::min(bytes.find('\n', at), bytes.size());
        std::string_view l = bytes.substr(at, end - at);
        if (!l.empty() && l.back() == '\r' && end < bytes.size()) l.remove_suffix(1);
        lines->push_back(l);
        at = end + 1;
      }
    }
    std::map<std::size_t, std::vector<std::string_view>> declared;
    for (const esc::Change& c : r.changes)
      if (!c.fix->declared.empty()) declared[c.input_line].push_back(c.fix->declared);
    std::vector<const esc::NamedLayout*> candidates;
    for (std::size_t o = 0; o < r.origin.size() && o < out.size(); ++o) {
      const std::size_t i = r.origin[o];
      if (i == 0 || i > in.size() || out[o].starts_with("90")) continue;
      const esc::NamedLayout* named = esc::place_line(out[o], "", candidates);
      if (named == nullptr) continue;
      for (std::size_t k = 0; k < named->layout->fields.size(); ++k) {
        const esc::Field& f = named->layout->fields[k];
        bool may = false;
        for (std::string_view d : declared[i]) may = may || f.name.starts_with(d);
        FUZZ_CHECK(may || esc::fact(f, esc::field_text(*named->layout, k, in[i - 1])) ==
                              esc::fact(f, esc::field_text(*named->layout, k, out[o])),
                   "corrigir changed " + std::string(f.name) + " of line " + std::to_string(i));
      }
    }
  }

  if (findings.empty() && !file.empty()) {
    const std::string again = round_trip(file);
    FUZZ_CHECK(again == file, "the file came back otherwise:\n" + again);
  }
  return 0;
}
