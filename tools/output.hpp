// The one way the program writes an output (the file of `gerar`, the input that `ler`
// writes): all of it once every line was accepted, or nothing. A file is written beside
// its target and put in its place only when complete; standard output, a FIFO and a
// character device are written in place, at the end, and never replaced by a file.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace escriturador {

inline constexpr std::string_view kStandardOutput = "-";

class Output {
 public:
  // `name` as the user gave it: "-" (or /dev/stdout) is standard output.
  explicit Output(std::string name);
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  ~Output() { discard(); }

  // Why the output must not be written, checked before any work, or empty: it is the
  // file `input` itself (whatever path or link names it), a directory, a file this user
  // may not replace, or a kind of file that takes no output (a socket, a block device).
  // A symbolic link is followed: its target gets the output and the link stays.
  std::string check(const std::string& input);
  // Makes ready to write; false with the reason.
  bool open(std::string& why);
  // Writes `text` and then `end` (a line and its line break, in one write).
  void write(std::string_view text, std::string_view end = {});
  // `watch` sees each text written, before it is (gerar's whole-file check).
  void watch(std::function<void(std::string_view)> watch) { watch_ = std::move(watch); }
  // Puts the whole output in its place; false with the reason, and nothing left behind.
  bool commit(std::string& why);
  // Gives up: nothing is written, no temporary file is left.
  void discard();

  bool standard() const { return kind_ == Kind::Standard; }
  // The output in messages: "saída padrão", its name, or "link -> target".
  std::string where() const;

 private:
  enum class Kind { Standard, Stream, File };

  bool commit_stream(std::FILE* stream, std::string& why);
  void grow(std::size_t more);  // room for `more` bytes after those buffered
  void send_to_file();  // the file's bytes gathered in buffer_
  template <class F>
  bool make_temp_name(F&& make);

  std::string name_;
  Kind kind_ = Kind::File;
  std::string target_;               // the file a symbolic link leads to, or the name
  // Standard output's or a stream's bytes until commit; a file's, a block at a time.
  // Kept by hand rather than in a string: a line goes in with two plain copies.
  std::unique_ptr<char[]> buffer_;
  std::size_t buffered_ = 0;     // the bytes in it
  std::size_t buffer_size_ = 0;  // its room
  std::string temp_;
  std::FILE* file_ = nullptr;
  std::function<void(std::string_view)> watch_;
};

}  // namespace escriturador
