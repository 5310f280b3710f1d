/*
 * Holds the platform layer: Windows and POSIX versions of the same calls. They cover UTF-8 paths
 * and arguments, console output, loading the library, and creating, opening, syncing and
 * protecting output files. The shared part below them keeps the signal state that Output drives:
 * remove_on_signal registers a temporary file's name, set_output_state records how far output has
 * gone, and on SIGINT or SIGTERM the handler unlinks the file and reports that state. print
 * formats messages for write_text, and system_message gives errno texts in Portuguese.
 */
#include "platform.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <clocale>
#include <algorithm>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#include <shellapi.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace escriturador {

#if defined(_WIN32)

namespace {

// Empty input returns at once; otherwise the first call measures the result in UTF-16 units and
// the second fills a string of that size.
std::wstring wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring text(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), n);
  return text;
}

std::string utf8_of(std::wstring_view text) {
  if (text.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// Whether standard output and standard error are consoles, found once by prepare_console.
volatile LONG g_console_out = 0;
volatile LONG g_console_err = 0;

// Maps a C stream to its OS handle so the console calls can use it.
HANDLE handle_of(std::FILE* stream) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))); }

// GetConsoleMode succeeds only on a console handle, so output redirected to a file or pipe counts
// as no console.
bool is_console(std::FILE* stream) {
  HANDLE handle = handle_of(stream);
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode) != 0;
}

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
// Defined here only when the headers lack it.
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

// The mode of the console of standard error before the program had it read the terminal
// sequence of its progress line (ESC [ K, which a console of Windows 10 otherwise shows
// as text), given back when the program ends.
HANDLE g_mode_console = nullptr;
DWORD g_mode = 0;
// Swapped to 0 by the restore, so the mode is put back at most once, whether from atexit or from
// the signal handler.
volatile LONG g_mode_changed = 0;

void restore_console_mode() {
  if (InterlockedExchange(&g_mode_changed, 0) != 0) SetConsoleMode(g_mode_console, g_mode);
}

}  // namespace

// UTF-8 becomes UTF-16 so that names beyond ASCII reach the wide file APIs intact.
std::filesystem::path path_of(std::string_view utf8) { return std::filesystem::path(wide(utf8)); }

std::string text_of(const std::filesystem::path& path) { return utf8_of(path.native()); }

// The wide command line is split again so that arguments arrive as UTF-8 whatever the code page;
// argv is used only if that split fails.
std::vector<std::string> program_arguments(int argc, char** argv) {
  int n = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &n);
  if (arguments == nullptr) return {argv, argv + argc};
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(utf8_of(arguments[i]));
  LocalFree(arguments);
  return out;
}

std::string environment(const char* name) {
  const wchar_t* value = _wgetenv(wide(name).c_str());
  return value == nullptr ? std::string() : utf8_of(value);
}

std::FILE* open_for_reading(const std::string& path) { return _wfopen(path_of(path).c_str(), L"rb"); }

// Records which streams are consoles, and turns on terminal sequences for stderr only when it is a
// console that has them off. It then registers the restore of the old mode, once.
void prepare_console() {
  g_console_out = is_console(stdout) ? 1 : 0;
  g_console_err = is_console(stderr) ? 1 : 0;
  HANDLE console = handle_of(stderr);
  if (g_console_err != 0 && GetConsoleMode(console, &g_mode) != 0 &&
      (g_mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0 &&
      SetConsoleMode(console, g_mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) {
    g_mode_console = console;
    InterlockedExchange(&g_mode_changed, 1);
    std::atexit(restore_console_mode);
  }
}

bool writes_wide(std::FILE* stream) {
  return (stream == stdout && g_console_out != 0) || (stream == stderr && g_console_err != 0);
}

// Bytes go out unchanged except to a console, where the text goes out as UTF-16 through
// WriteConsoleW so that letters beyond ASCII show whatever the code page.
void write_text(std::FILE* stream, std::string_view text) {
  if (!writes_wide(stream)) {
    std::fwrite(text.data(), 1, text.size(), stream);
    return;
  }
  std::fflush(stream);  // what went out through the C library first
  const std::wstring units = wide(text);
  HANDLE handle = handle_of(stream);
  for (std::size_t done = 0; done < units.size();) {
    DWORD written = 0;
    // Written in chunks of at most 8192 units; a failed write or one that writes nothing ends the
    // loop rather than repeating forever.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(units.size() - done, 8192));
    if (!WriteConsoleW(handle, units.data() + done, chunk, &written, nullptr) || written == 0) return;
    done += written;
  }
}

std::string_view library_file_name() { return "Escriturador.dll"; }

// A result that fills the whole buffer may be cut short, so the buffer doubles and the call
// repeats: 260 units, then 520, and so on.
std::filesystem::path executable_dir() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return std::filesystem::path(path).parent_path();
    }
    path.resize(path.size() * 2);
  }
}

void* open_library(const std::filesystem::path& path, std::string& error) {
  HMODULE h = LoadLibraryW(path.c_str());
  if (h == nullptr) error = "LoadLibrary falhou com o erro " + std::to_string(GetLastError());
  return reinterpret_cast<void*>(h);
}

AnyFunction find_symbol(void* library, const char* name) {
  return reinterpret_cast<AnyFunction>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void close_library(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

// _O_EXCL makes the call fail with EEXIST on a taken name, which make_temp_name answers by trying
// another.
std::FILE* create_new_file(const std::string& path) {
  int fd = _wopen(path_of(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  return fd < 0 ? nullptr : _fdopen(fd, "wb");
}

// Returning null makes Output fall back to a named temporary file beside the target.
std::FILE* create_unnamed_file(const std::filesystem::path&) { return nullptr; }

std::FILE* open_stream(const std::string& path) {
  int fd = _wopen(path_of(path).c_str(), _O_WRONLY | _O_BINARY);
  return fd < 0 ? nullptr : _fdopen(fd, "wb");
}
// Output calls this only when the temporary has no name. Here make_temp_name has always given it
// one.
bool link_unnamed_file(std::FILE*, const std::string&) { return false; }
// _commit pushes the file's data to the disk before the rename puts it in place.
bool sync_file(std::FILE* file) { return _commit(_fileno(file)) == 0; }

bool stderr_is_terminal() { return _isatty(_fileno(stderr)) != 0; }

namespace {
// The write-permission mode of _waccess.
constexpr int kWriteAccess = 2;
}

std::string protected_file(const std::filesystem::path& path) {
  if (_waccess(path.c_str(), kWriteAccess) != 0) return system_message(errno);
  return {};
}

// No-op here: permissions are not copied on Windows.
void copy_permissions(const std::filesystem::path&, std::FILE*) {}

// Binary mode keeps the C library from turning each "\n" into "\r\n" on standard output.
void binary_stdout() { _setmode(_fileno(stdout), _O_BINARY); }

#else

// Paths here are the same bytes as the UTF-8 text.
std::filesystem::path path_of(std::string_view utf8) { return std::filesystem::path(std::string(utf8)); }

std::string text_of(const std::filesystem::path& path) { return path.string(); }

std::vector<std::string> program_arguments(int argc, char** argv) { return {argv, argv + argc}; }

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

std::FILE* open_for_reading(const std::string& path) { return std::fopen(path.c_str(), "rb"); }

// A terminal takes the UTF-8 it is given.
void prepare_console() {}
bool writes_wide(std::FILE*) { return false; }
void write_text(std::FILE* stream, std::string_view text) { std::fwrite(text.data(), 1, text.size(), stream); }

std::string_view library_file_name() { return "libescriturador.so"; }

// An unreadable /proc/self/exe gives an empty path, whose parent is empty too.
std::filesystem::path executable_dir() {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
}

// A bare name is left to dlopen's own search, so only a path with a directory is checked for
// access.
void* open_library(const std::filesystem::path& path, std::string& error) {
  // dlerror() tells a missing file in the locale's words; the common case gets ours.
  if (path.has_parent_path() && access(path.c_str(), R_OK) != 0) {
    error = system_message(errno);
    return nullptr;
  }
  // RTLD_NOW resolves every symbol at load time, so a missing dependency fails here rather than at
  // the first call. RTLD_LOCAL keeps the library's symbols from later loads.
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (h == nullptr) error = dlerror();
  return h;
}

AnyFunction find_symbol(void* library, const char* name) {
  return reinterpret_cast<AnyFunction>(dlsym(library, name));
}

void close_library(void* library) { dlclose(library); }

std::FILE* create_new_file(const std::string& path) {
  // The 0666 mode is reduced by the umask as usual.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  return fd < 0 ? nullptr : fdopen(fd, "wb");
}

// O_TMPFILE makes a file with no name in the target's directory (the current one when empty),
// which link_unnamed_file names at commit. Null where that flag is unsupported leads to a named
// temporary.
std::FILE* create_unnamed_file(const std::filesystem::path& dir) {
#ifdef O_TMPFILE
  int fd = open(dir.empty() ? "." : dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  // O_TMPFILE ignores the umask where the file system has no default ACL; apply it.
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  std::FILE* f = fdopen(fd, "wb");
  if (f == nullptr) close(fd);
  return f;
#else
  (void)dir;
  return nullptr;
#endif
}

// O_NOCTTY keeps a terminal from becoming the controlling terminal. The type is checked with fstat
// on the descriptor actually opened, not on the path.
std::FILE* open_stream(const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode))) {
    close(fd);
    errno = EINVAL;  // replaced by another kind of file since it was checked
    return nullptr;
  }
  std::FILE* f = fdopen(fd, "wb");
  if (f == nullptr) close(fd);
  return f;
}

// Gives the unnamed file a name through its /proc descriptor link. A taken name fails with EEXIST,
// so make_temp_name tries another.
bool link_unnamed_file(std::FILE* file, const std::string& path) {
  std::string self = "/proc/self/fd/" + std::to_string(fileno(file));
  return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

bool sync_file(std::FILE* file) { return fsync(fileno(file)) == 0; }

bool stderr_is_terminal() { return isatty(fileno(stderr)) != 0; }

// access alone passes a file with no write bit for a user such as root: mode 0444 still gets
// refused here as read-only.
std::string protected_file(const std::filesystem::path& path) {
  if (access(path.c_str(), W_OK) != 0) return system_message(errno);
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    return "o arquivo está marcado como somente leitura";
  return {};
}

// Copies the permission bits, including setuid, setgid and sticky, to the new file before it
// replaces the old one.
void copy_permissions(const std::filesystem::path& from, std::FILE* file) {
  struct stat st {};
  if (stat(from.c_str(), &st) == 0) fchmod(fileno(file), st.st_mode & 07777);
}

void binary_stdout() {}

#endif

namespace {

// The name to remove, written only while no handler may read it: the flag is cleared
// first and set last.
volatile std::sig_atomic_t g_named = 0;
#if defined(_WIN32)
// A fixed array so that the handler reads the name without allocating; a longer path is never
// registered.
wchar_t g_name[4096];
#else
char g_name[4096];
#endif
// How far the output had gone, chosen by the handler's message.
volatile std::sig_atomic_t g_state = static_cast<int>(OutputState::None);
// A terminal shows ^C where the cursor was: the message starts on a line of its own.
volatile std::sig_atomic_t g_terminal = 0;

// Writes through the descriptor, not stdio, since it runs inside signal handlers.
void write_stderr(std::string_view text) {
#if defined(_WIN32)
  // Windows runs a Ctrl-C handler on a thread of its own, not inside interrupted code.
  if (writes_wide(stderr)) return write_text(stderr, text);
  (void)!_write(2, text.data(), static_cast<unsigned>(text.size()));
#else
  (void)!write(2, text.data(), text.size());
#endif
}

// Unlinks the registered temporary file, prints the message for the current output state, and
// restores the console mode. It then raises the signal again under the default action, so the
// process ends by that signal.
extern "C" void remove_and_end(int signal) {
  if (g_named != 0) {
#if defined(_WIN32)
    _wunlink(g_name);
#else
    unlink(g_name);
#endif
  }
  // Only what a signal handler may call: write() of constant texts.
  if (g_terminal != 0) write_stderr("\n");
  switch (static_cast<OutputState>(g_state)) {
    case OutputState::None: write_stderr("escriturador: interrompido\n"); break;
    case OutputState::Pending: write_stderr("escriturador: interrompido; nada foi escrito\n"); break;
    case OutputState::Writing: write_stderr("escriturador: interrompido; a saída ficou incompleta\n"); break;
  }
#if defined(_WIN32)
  restore_console_mode();
#endif
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// The first deferred signal, kept for pending_interruption; a second one before it is handled ends
// the program at once.
volatile std::sig_atomic_t g_pending = 0;

// A second signal while one is pending goes straight to remove_and_end; the first is only noted.
extern "C" void note_signal(int signal) {
  if (g_pending != 0) remove_and_end(signal);
  g_pending = signal;
  std::signal(signal, note_signal);  // where a handler lasts one signal only (Windows)
}

// The static initializer runs once per process however often this is called; it also notes whether
// stderr is a terminal.
void install_handlers() {
  static const bool installed = [] {
    g_terminal = stderr_is_terminal() ? 1 : 0;
    std::signal(SIGINT, remove_and_end);
    std::signal(SIGTERM, remove_and_end);
    return true;
  }();
  (void)installed;
}

struct Translation {
  int error;
  const char* text;
};

// The errors met in opening, reading, writing and renaming files.
constexpr Translation kTranslations[] = {
    {EPERM, "Operação não permitida"},
    {ENOENT, "Arquivo ou diretório inexistente"},
    {EIO, "Erro de entrada/saída"},
    {ENXIO, "Dispositivo ou endereço inexistente"},
    {EBADF, "Descritor de arquivo inválido"},
    {ENOMEM, "Memória insuficiente"},
    {EACCES, "Permissão negada"},
    {EBUSY, "Dispositivo ou recurso ocupado"},
    {EEXIST, "O arquivo já existe"},
    {EXDEV, "Ligação entre dispositivos diferentes"},
    {ENODEV, "Dispositivo inexistente"},
    {ENOTDIR, "Não é um diretório"},
    {EISDIR, "É um diretório"},
    {EINVAL, "Argumento inválido"},
    {ENFILE, "Arquivos abertos demais no sistema"},
    {EMFILE, "Arquivos abertos demais"},
#ifdef ETXTBSY
    {ETXTBSY, "Arquivo de texto ocupado"},
#endif
    {EFBIG, "Arquivo grande demais"},
    {ENOSPC, "Não há espaço no dispositivo"},
    {ESPIPE, "Busca ilegal"},
    {EROFS, "Sistema de arquivos somente para leitura"},
    {EPIPE, "Pipe quebrado"},
    {ENAMETOOLONG, "Nome de arquivo muito longo"},
#ifdef ELOOP
    {ELOOP, "Ligações simbólicas demais"},
#endif
#ifdef EDQUOT
    {EDQUOT, "Cota de disco excedida"},
#endif
};

}  // namespace

// Formats into a 512-byte stack buffer first. When the text is longer, vsnprintf returns the
// needed length and the text is formatted again into a string with room for the NUL, which is then
// dropped. A 600-byte message gives n = 600 and a 601-byte string. The argument list is restarted
// because the first pass used it up.
int print(std::FILE* stream, const char* format, ...) {
  char small[512];
  std::va_list arguments;
  va_start(arguments, format);
  int n = std::vsnprintf(small, sizeof small, format, arguments);
  va_end(arguments);
  if (n < 0) return n;
  if (static_cast<std::size_t>(n) < sizeof small) {
    write_text(stream, std::string_view(small, static_cast<std::size_t>(n)));
    return n;
  }
  std::string text(static_cast<std::size_t>(n) + 1, '\0');
  va_start(arguments, format);
  std::vsnprintf(text.data(), text.size(), format, arguments);
  va_end(arguments);
  text.pop_back();
  write_text(stream, text);
  return n;
}

// The flag is cleared before the copy so that a signal mid-copy never unlinks a half-written name.
// A name that does not fit leaves the flag at 0 and is not removed on a signal.
void remove_on_signal(const std::string& path) {
  install_handlers();
  g_named = 0;
#if defined(_WIN32)
  const std::wstring name = path_of(path).native();
#else
  const std::string& name = path;
#endif
  if (name.size() >= std::size(g_name)) return;
  std::memcpy(g_name, name.c_str(), (name.size() + 1) * sizeof g_name[0]);
  g_named = 1;
}

void forget_on_signal() { g_named = 0; }

void handle_interruption() { install_handlers(); }

void set_output_state(OutputState state) { g_state = static_cast<int>(state); }

// From here on, SIGINT and SIGTERM are only noted, and the caller polls pending_interruption at a
// point of its choosing.
void defer_interruption() {
  install_handlers();
  std::signal(SIGINT, note_signal);
  std::signal(SIGTERM, note_signal);
}

int pending_interruption() { return g_pending; }

// Flushes standard output, prints the message and re-raises the signal under the default action.
void end_interrupted(int signal, const std::string& message) {
  std::fflush(stdout);
  if (g_terminal != 0) write_stderr("\n");
  write_stderr(message + "\n");
#if defined(_WIN32)
  restore_console_mode();
#endif
  std::signal(signal, SIG_DFL);
  std::raise(signal);
  // The usual shell status for death by a signal: SIGINT, 2, gives 130.
  std::_Exit(128 + signal);  // where raising it does not end the program
}

// When the message locale already starts with "pt", the C library's own text is used. Otherwise
// the table gives the Portuguese text, and errors it lacks fall back to strerror.
std::string system_message(int error) {
#if defined(LC_MESSAGES)
  const char* locale = std::setlocale(LC_MESSAGES, nullptr);
  if (locale != nullptr && std::string_view(locale).starts_with("pt")) return std::strerror(error);
#endif
  for (const Translation& t : kTranslations)
    if (t.error == error) return t.text;
  return std::strerror(error);
}

}  // namespace escriturador
