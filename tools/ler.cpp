#include "ler.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "file_lines.hpp"
#include "format/ansi.hpp"
#include "output.hpp"
#include "platform.hpp"
#include "records/catalog.hpp"
#include "records/reader.hpp"

namespace escriturador {
namespace {

constexpr int kUnreadable = 2;
constexpr std::string_view kUfField = "Unidade da Federação";

bool digits_only(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

// The argument as `gerar` takes it: amounts with their decimal comma, the rest as read.
std::string input_form(const esc::Field& f, const std::string& arg, std::string& problem) {
  if (f.form == esc::Form::Number && f.decimals > 0 && f.source == esc::Source::Argument) {
    if (!digits_only(arg)) {
      problem = std::string(f.name) + ": \"" + visible(arg) + "\" não é um número";
      return arg;
    }
    return amount_text(arg, f.decimals);
  }
  if (arg.find('|') != std::string::npos)
    problem = std::string(f.name) + ": \"" + visible(arg) + "\" tem \"|\", que separa os campos da entrada";
  return arg;
}

}  // namespace

std::string amount_text(std::string_view digits, int decimals) {
  if (!digits_only(digits) || decimals <= 0) return std::string(digits);
  const std::size_t places = static_cast<std::size_t>(decimals);
  std::string padded(digits.size() <= places ? places + 1 - digits.size() : 0, '0');
  padded += digits;
  std::string_view whole = std::string_view(padded).substr(0, padded.size() - places);
  std::string_view fraction = std::string_view(padded).substr(padded.size() - places);
  whole.remove_prefix(std::min(whole.find_first_not_of('0'), whole.size() - 1));
  std::string out;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) out.push_back('.');
    out.push_back(whole[i]);
  }
  return out + "," + std::string(fraction);
}

int ler(const LerOptions& options) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const std::string name = as_utf8(options.file);
  if (fs::is_directory(options.file, ec)) {
    std::fprintf(stderr, "%s: é um diretório, não um arquivo\n", name.c_str());
    return kUnreadable;
  }
  std::FILE* file = std::fopen(options.file.c_str(), "rb");
  if (file == nullptr) {
    std::fprintf(stderr, "%s: não foi possível ler: %s\n", name.c_str(), system_message(errno).c_str());
    return kUnreadable;
  }
  FileLines lines(file);
  const std::string output_name = as_utf8(options.output);
  Output out(options.output);
  std::string why;
  if (why = out.check(options.file); !why.empty()) {
    std::fprintf(stderr, "%s: %s\n", output_name.c_str(), why.c_str());
    return kUnreadable;
  }
  if (!out.open(why)) {
    std::fprintf(stderr, "%s: não foi possível criar: %s\n", output_name.c_str(), why.c_str());
    return kUnreadable;
  }
  out.write("# " + fs::path(options.file).filename().string() +
          " lido por escriturador ler: a entrada de escriturador gerar, um registro por linha,\n"
          "# |registro|campo|...|campo|, os campos na ordem de escriturador campos REGISTRO.\n");

  std::size_t problems = 0;
  auto problem = [&](std::size_t line, std::string_view record, const std::string& message) {
    ++problems;
    std::fprintf(stderr, "%s:%zu: %s%s%s\n", name.c_str(), line, std::string(record).c_str(),
                 record.empty() ? "" : ": ", message.c_str());
  };
  std::string uf;
  std::size_t written = 0;
  bool looks_utf8 = false;  // a line with letters beyond ASCII that reads as UTF-8
  std::vector<const esc::NamedLayout*> candidates;
  FileLine read;
  while (lines.next(read)) {
    if (read.length == 0) continue;
    if (read.length > FileLines::kKeptBytes) {
      problem(read.number, {}, "linha de " + std::to_string(read.length) + " bytes: nenhum registro tem uma linha tão longa");
      continue;
    }
    if (!options.utf8 && !looks_utf8)
      looks_utf8 = std::any_of(read.text.begin(), read.text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) &&
                   is_utf8(read.text);
    Decoded decoded = decode_line(read.text, options.utf8);
    if (!decoded.problem.empty() && !read.nul) problem(read.number, {}, "coluna " + std::to_string(decoded.column) + ": " + decoded.problem);
    const std::string_view line = decoded.text;
    if (line.starts_with("90") || line.starts_with("EAD")) continue;  // gerar makes them
    const esc::NamedLayout* named = esc::place_line(line, uf, candidates);
    if (written == 0 && (read.nul || (named == nullptr && candidates.empty()))) {
      problem(read.number, {}, "o arquivo não é um arquivo do SINTEGRA nem um arquivo eletrônico de ECF");
      break;
    }
    if (named == nullptr) {
      problem(read.number, {}, candidates.empty() ? "nenhum registro começa assim" : "o registro não pode ser decidido entre os de mesmo tipo");
      continue;
    }
    const esc::Layout& layout = *named->layout;
    const std::string record(named->builder.substr(std::string_view("Registro").size()));
    if (line.size() != layout.length)
      problem(read.number, record,
              "a linha tem " + std::to_string(line.size()) + " caracteres; a do registro tem " + std::to_string(layout.length));
    if (layout.type == "10")
      for (std::size_t i = 0; i < layout.fields.size(); ++i)
        if (layout.fields[i].name == kUfField) uf = trim(esc::field_text(layout, i, line));

    const std::vector<std::string> args = esc::read_arguments(layout, line);
    std::string text = "|" + record + "|";
    for (std::size_t arg = 1; arg <= args.size(); ++arg) {
      const esc::Field* f = esc::field_of_argument(layout, arg);
      std::string why;
      std::string value = f != nullptr ? input_form(*f, args[arg - 1], why) : args[arg - 1];
      if (!why.empty()) problem(read.number, record, why);
      text += esc::AnsiToUtf8(value) + "|";
    }
    text += "\n";
    out.write(text);
    ++written;
  }
  if (written == 0 && problems == 0 && !lines.failed()) problem(read.number == 0 ? 1 : read.number, {}, "nenhum registro no arquivo");
  if (lines.failed()) {
    std::fprintf(stderr, "%s: erro de leitura: %s\n", name.c_str(), system_message(errno).c_str());
    return kUnreadable;
  }
  // All or nothing, as gerar: an input with lines left out would make another file.
  if (problems > 0) {
    out.discard();
    if (looks_utf8) std::fprintf(stderr, "%s: o arquivo parece estar em UTF-8: use --utf8\n", name.c_str());
    std::fprintf(stderr, "%s: %zu %s; %s\n", name.c_str(), problems, problems == 1 ? "problema" : "problemas",
                 out.standard() ? "nada foi escrito" : (output_name + " não foi escrito").c_str());
    return 1;
  }
  if (!out.commit(why)) {
    std::fprintf(stderr, "%s: não foi possível escrever: %s\n", output_name.c_str(), why.c_str());
    return kUnreadable;
  }
  std::fprintf(stderr, "%s: %zu %s\n", as_utf8(out.where()).c_str(), written,
               written == 1 ? "registro escrito" : "registros escritos");
  return 0;
}

}  // namespace escriturador
