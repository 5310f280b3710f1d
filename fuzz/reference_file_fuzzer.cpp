// The fuzz input becomes the contents of cfop.res and ncm.res in a directory of its own;
// a session of the core looks codes up in them, some taken from the files' own lines and
// some made up, and every answer is compared with a plain reading of the file: the first
// line is the heading, every later line offers its first 4 (CFOP) or 8 (NCM) characters,
// lines end at CR LF, LF or a lone CR, and an NCM is asked by its digits alone. The files
// are then replaced by others of another size, which the same session must see.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "host.hpp"
#include "session/session.hpp"
#include "validate/reference_codes.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path& directory() {
  static const fs::path dir = [] {
    // In memory where the system offers it: the files are written four times a run.
    std::error_code ec;
    fs::path base = std::getenv("TMPDIR") == nullptr && fs::is_directory("/dev/shm", ec)
                        ? fs::path("/dev/shm")
                        : fs::temp_directory_path();
    std::string pattern = (base / "escriturador-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) fuzz::fail("no temporary directory");
    std::atexit([] { std::error_code ec; fs::remove_all(directory(), ec); });
    return fs::path(pattern);
  }();
  return dir;
}

void write(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out) fuzz::fail("cannot write a reference file");
}

// The lines of a text after its heading, read one character at a time.
std::vector<std::string> lines_after_heading(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  bool any = false;  // something (text or a break) begun since the last line was closed
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      any = false;
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
      any = true;
    }
  }
  if (any) lines.push_back(line);
  if (!lines.empty()) lines.erase(lines.begin());
  return lines;
}

bool listed(const std::vector<std::string>& lines, std::string_view code, std::size_t width) {
  for (const std::string& l : lines)
    if (std::string_view(l).substr(0, width) == code) return true;
  return false;
}

std::string digits_of(std::string_view s) {
  std::string d;
  for (char c : s)
    if (c >= '0' && c <= '9') d += c;
  return d;
}

// A code to ask for: one of the file's own, cut or grown, or made up.
std::string code_for(FuzzedDataProvider& in, const std::vector<std::string>& lines, std::size_t width) {
  int kind = in.ConsumeIntegralInRange<int>(0, 4);
  if (kind <= 2 && !lines.empty()) {
    std::string l = lines[in.ConsumeIntegralInRange<std::size_t>(0, lines.size() - 1)];
    if (kind == 0) return l.substr(0, width);
    if (kind == 1) return l.substr(0, in.ConsumeIntegralInRange<std::size_t>(0, width + 2));
    // NCMs as hosts write them, with dots between the digit groups.
    std::string dotted = l.substr(0, width);
    if (dotted.size() > 4) dotted.insert(4, ".");
    if (dotted.size() > 7) dotted.insert(7, ".");
    return dotted;
  }
  return in.ConsumeRandomLengthString(12);
}

constexpr std::size_t kPiece = 64 * 1024;
constexpr std::size_t kCfopWidth = 4;
constexpr std::size_t kNcmWidth = 8;

void compare(esc::Session& s, FuzzedDataProvider& in, std::string_view cfop_text, std::string_view ncm_text) {
  const std::vector<std::string> cfop = lines_after_heading(cfop_text);
  const std::vector<std::string> ncm = lines_after_heading(ncm_text);
  int lookups = in.ConsumeIntegralInRange<int>(1, 16);
  for (int i = 0; i < lookups && in.remaining_bytes() > 0; ++i) {
    std::string code = code_for(in, cfop, kCfopWidth);
    if (esc::Verifica_CFOP(s, code) != listed(cfop, code, kCfopWidth)) fuzz::fail("Verifica_CFOP", code);
    code = code_for(in, ncm, kNcmWidth);
    if (esc::Verifica_NCM(s, code) != listed(ncm, digits_of(code), kNcmWidth)) fuzz::fail("Verifica_NCM", code);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const fs::path cfop_path = directory() / "cfop.res";
  const fs::path ncm_path = directory() / "ncm.res";

  std::string cfop_text = in.ConsumeRandomLengthString(size);
  std::string ncm_text = in.ConsumeBool() ? cfop_text : in.ConsumeRandomLengthString(size);
  if (in.ConsumeIntegralInRange<int>(0, 3) == 0) {
    // A long heading brings the lines of the input across the end of the first 64 KiB,
    // where a reader that takes the file in pieces must join a line and a CR LF.
    std::string heading(kPiece - in.ConsumeIntegralInRange<std::size_t>(1, 64), 'H');
    cfop_text = heading + cfop_text;
    ncm_text = heading + ncm_text;
  }
  write(cfop_path, cfop_text);
  write(ncm_path, ncm_text);

  esc::Session s;
  esc::Inicia_SIntegra(s, directory());
  compare(s, in, cfop_text, ncm_text);

  // Replaced by tables of another size, the files are read again.
  std::string more = in.ConsumeRandomLengthString(64);
  if (more.empty()) more = "\n";
  cfop_text = in.ConsumeBool() ? cfop_text + more : more + cfop_text;
  ncm_text += more;
  write(cfop_path, cfop_text);
  write(ncm_path, ncm_text);
  compare(s, in, cfop_text, ncm_text);

  // A missing file and a closed session find nothing.
  fs::remove(ncm_path);
  std::string code = in.ConsumeRandomLengthString(12);
  if (esc::Verifica_NCM(s, code)) fuzz::fail("Verifica_NCM without its file", code);
  esc::Finaliza_SIntegra(s);
  if (esc::Verifica_CFOP(s, code.substr(0, kCfopWidth))) fuzz::fail("Verifica_CFOP without a session", code);
  return 0;
}
