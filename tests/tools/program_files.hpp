// What the program tests share: the outcome of a run, and whole files as bytes.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace program_test {

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string shell_quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs `program` with `args` in `dir`, with nothing on its input; what it printed is kept
// in `dir`'s out.txt and err.txt.
inline Outcome run_in(const std::filesystem::path& dir, const std::string& program,
                      const std::vector<std::string>& args) {
  std::string command = "cd " + shell_quote(dir.string()) + " && " + shell_quote(program);
  for (const std::string& a : args) command += " " + shell_quote(a);
  command += " </dev/null >out.txt 2>err.txt";
  Outcome r;
  const int status = std::system(command.c_str());
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = read_file(dir / "out.txt");
  r.err = read_file(dir / "err.txt");
  return r;
}

}  // namespace program_test
