// Running the program and its yardsticks as child processes, with their CPU time, wall
// time and largest resident set read from the system.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace bench {

namespace fs = std::filesystem;

struct Run {
  bool spawned = false;
  int status = -1;
  double cpu_s = 0;
  double wall_s = 0;
  long max_rss_kb = 0;
};

// Runs `argv` (searched in PATH) with no input, its output thrown away and its messages
// in `messages`; waits for it.
inline Run run(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& messages) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, messages.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  Run r;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  r.spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!r.spawned) return r;
  struct rusage usage {};
  if (wait4(pid, &r.status, 0, &usage) != pid) r.status = -1;
  r.wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  r.cpu_s = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  r.max_rss_kb = usage.ru_maxrss;  // kilobytes on Linux
  return r;
}

inline bool succeeded(const Run& r) { return r.spawned && WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0; }

inline std::string first_line(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

// The environment of this process, with the program's reference tables taken from
// beside it whatever another benchmark of this run has set.
inline std::vector<std::string> child_environment(const fs::path& tables) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e)
    if (!std::string(*e).starts_with("ESCRITURADOR_TABELAS=")) env.emplace_back(*e);
  env.push_back("ESCRITURADOR_TABELAS=" + tables.string());
  return env;
}

// A folder of its own under the system's temporary folder, removed with what it holds
// when the benchmark ends; `path` is empty when it could not be made.
class TempFolder {
 public:
  explicit TempFolder(std::string_view name) {
    std::string pattern = (fs::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace bench
