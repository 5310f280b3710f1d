// The program's removal of its temporary file on SIGINT and SIGTERM, used where the
// system cannot make a file without a name: a child process records a file and is ended
// by the signal, as by Ctrl-C or a shutdown.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform.hpp"

namespace {

namespace fs = std::filesystem;

// Runs `body` in a child; answers its end as a shell reports it (128 + signal).
template <class F>
int in_child(F body) {
  pid_t pid = fork();
  if (pid == 0) {
    body();
    std::_Exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

TEST(RemoveOnSignal, TheRecordedFileGoesAndTheSignalStillEndsTheProgram) {
  const fs::path dir = fs::temp_directory_path() / ("escriturador-signal-" + std::to_string(getpid()));
  fs::create_directories(dir);
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    const fs::path temp = dir / "saida.txt.tmp-1", kept = dir / "saida.txt";
    std::ofstream(temp) << "parcial";
    std::ofstream(kept) << "anterior";
    EXPECT_EQ(in_child([&] {
                escriturador::remove_on_signal(kept.string());
                escriturador::remove_on_signal(temp.string());  // the later name replaces it
                std::raise(signal);
              }),
              128 + signal);
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_TRUE(fs::exists(kept));

    // Once forgotten (the file renamed into place), nothing is removed.
    std::ofstream(temp) << "completo";
    EXPECT_EQ(in_child([&] {
                escriturador::remove_on_signal(temp.string());
                escriturador::forget_on_signal();
                std::raise(signal);
              }),
              128 + signal);
    EXPECT_TRUE(fs::exists(temp));
  }
  fs::remove_all(dir);
}

}  // namespace
