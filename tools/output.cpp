#include "output.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

#include "format/format.hpp"
#include "platform.hpp"

namespace escriturador {
namespace {

namespace fs = std::filesystem;

// A file's lines go out in blocks of this much rather than line by line through stdio:
// a file can have a million lines.
constexpr std::size_t kWriteBuffer = 1 << 16;

// Names of the program's own standard output: writing there is writing "-", whatever
// the descriptor leads to (a terminal, a pipe, a file the shell opened).
bool names_standard_output(const fs::path& path) {
  return path == "/dev/stdout" || path == "/dev/fd/1" || path == "/proc/self/fd/1";
}

// The file an output path leads to: a symbolic link is followed to its target, link by
// link (a dangling link to the file it names), so that the target is written and the
// link stays. Empty, with the reason, when the links go round in a loop; "-" when they
// lead to standard output.
std::string output_target(const std::string& output, std::string& why) {
  std::error_code ec;
  fs::path at = fs::absolute(path_of(output), ec);
  for (int links = 0; fs::is_symlink(fs::symlink_status(at, ec)); ++links) {
    if (names_standard_output(at)) return std::string(kStandardOutput);
    if (links == 40) {
      why = "ligações simbólicas demais (um laço?)";
      return {};
    }
    fs::path target = fs::read_symlink(at, ec);
    at = target.is_absolute() ? target : at.parent_path() / target;
  }
  fs::path resolved = fs::weakly_canonical(at, ec);
  return text_of(ec ? at.lexically_normal() : resolved);
}

// What a kind of file that takes no output is called, or null when it takes one.
const char* refused_kind(fs::file_type type) {
  switch (type) {
    case fs::file_type::block: return "é um dispositivo de blocos";
    case fs::file_type::socket: return "é um soquete";
    case fs::file_type::not_found:
    case fs::file_type::regular:
    case fs::file_type::fifo:
    case fs::file_type::character: return nullptr;
    default: return "é um arquivo de tipo desconhecido";
  }
}

}  // namespace

Output::Output(std::string name) : name_(std::move(name)) {
  if (name_ == kStandardOutput || names_standard_output(name_)) kind_ = Kind::Standard;
}

std::string Output::check(const std::string& input) {
  if (kind_ == Kind::Standard) return {};
  std::string why;
  target_ = output_target(name_, why);
  if (target_.empty()) return why;
  if (target_ == kStandardOutput) {
    kind_ = Kind::Standard;
    return {};
  }
  std::error_code ec;
  const fs::path target = path_of(target_);
  fs::file_status status = fs::status(target, ec);
  if (fs::is_directory(status)) return "é um diretório; -o dá o nome do arquivo a escrever";
  if (const char* kind = refused_kind(status.type()))
    return std::string(kind) + "; a saída vai para um arquivo, um FIFO ou um dispositivo de caracteres";
  if (!fs::exists(status)) return {};
  if (fs::equivalent(path_of(input), target, ec)) return "é o próprio arquivo de entrada; dê outro nome à saída";
  if (fs::is_fifo(status) || fs::is_character_file(status)) kind_ = Kind::Stream;
  if (std::string denied = protected_file(target); !denied.empty())
    return (kind_ == Kind::Stream ? "não pode ser escrito: " : "não pode ser substituído: ") + denied;
  return {};
}

bool Output::open(std::string& why) {
  if (target_.empty()) target_ = name_;
  set_output_state(OutputState::Pending);
  if (kind_ != Kind::File) return true;
  file_ = create_unnamed_file(path_of(target_).parent_path());
  if (file_ == nullptr && !make_temp_name([&](const std::string& name) {
        file_ = create_new_file(name);
        return file_ != nullptr;
      })) {
    why = system_message(errno);
    set_output_state(OutputState::None);
    return false;
  }
  // A replaced file keeps its permissions: a private file stays private.
  std::error_code ec;
  if (fs::exists(path_of(target_), ec)) copy_permissions(path_of(target_), file_);
  return true;
}

void Output::write(std::string_view text, std::string_view end) {
  if (watch_) watch_(text);
  const std::size_t more = text.size() + end.size();
  if (buffer_size_ - buffered_ < more) grow(more);
  char* to = buffer_.get() + buffered_;
  if (!text.empty()) std::memcpy(to, text.data(), text.size());
  esc::CopyFew(to + text.size(), end.data(), end.size());
  buffered_ += more;
  if (kind_ == Kind::File && buffered_ >= kWriteBuffer) send_to_file();
}

void Output::grow(std::size_t more) {
  const std::size_t size = std::max({buffered_ + more, 2 * buffer_size_, kWriteBuffer + kWriteBuffer / 4});
  std::unique_ptr<char[]> larger(new char[size]);
  if (buffered_ > 0) std::memcpy(larger.get(), buffer_.get(), buffered_);
  buffer_ = std::move(larger);
  buffer_size_ = size;
}

void Output::send_to_file() {
  if (buffered_ > 0) std::fwrite(buffer_.get(), 1, buffered_, file_);
  buffered_ = 0;
}

bool Output::commit_stream(std::FILE* stream, std::string& why) {
  set_output_state(OutputState::Writing);
  bool sent = (buffered_ == 0 || std::fwrite(buffer_.get(), 1, buffered_, stream) == buffered_) && std::fflush(stream) == 0;
  if (!sent) why = system_message(errno);
  set_output_state(OutputState::None);
  buffered_ = 0;
  return sent;
}

bool Output::commit(std::string& why) {
  if (kind_ == Kind::Standard) {
    binary_stdout();
    return commit_stream(stdout, why);
  }
  if (kind_ == Kind::Stream) {
    std::FILE* stream = open_stream(target_);
    if (stream == nullptr) {
      why = system_message(errno);
      discard();
      return false;
    }
    bool sent = commit_stream(stream, why);
    if (std::fclose(stream) != 0 && sent) {
      sent = false;
      why = system_message(errno);
    }
    return sent;
  }
  send_to_file();
  bool written = std::fflush(file_) == 0 && std::ferror(file_) == 0 && sync_file(file_);
  if (!written) why = system_message(errno);
  if (temp_.empty() && written &&
      !make_temp_name([&](const std::string& name) { return link_unnamed_file(file_, name); })) {
    written = false;
    why = system_message(errno);
  }
  if (std::fclose(file_) != 0 && written) {
    written = false;
    why = system_message(errno);
  }
  file_ = nullptr;
  if (!written) {
    discard();
    return false;
  }
  std::error_code ec;
  fs::rename(path_of(temp_), path_of(target_), ec);
  if (ec) {
    why = system_message(ec.value());
    discard();
    return false;
  }
  temp_.clear();
  forget_on_signal();
  set_output_state(OutputState::None);
  return true;
}

void Output::discard() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (std::error_code ec; !temp_.empty()) fs::remove(path_of(temp_), ec);
  forget_on_signal();
  temp_.clear();
  buffered_ = 0;
  set_output_state(OutputState::None);
}

std::string Output::where() const {
  if (kind_ == Kind::Standard) return "saída padrão";
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(path_of(name_), ec))) return name_ + " -> " + target_;
  return name_;
}

// Tries `make(name)` on fresh names beside the target until one is free; the name made
// is the only one ever removed.
template <class F>
bool Output::make_temp_name(F&& make) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = target_ + ".tmp-" + std::to_string(random() % 1000000);
    if (make(name)) {
      temp_ = std::move(name);
      remove_on_signal(temp_);  // Ctrl-C or SIGTERM removes it too
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

}  // namespace escriturador
