// What the program asks of the operating system. Kept apart from the library's header,
// whose COM entry points clash with the Windows headers' declarations.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace escriturador {

// The program's text is UTF-8 everywhere: its arguments, the paths it is given and the
// messages it prints. On Windows the file system and the console speak UTF-16, and a
// narrow name would pass through the ANSI code page, which lacks most letters; these
// turn a UTF-8 path into the system's own and back.
std::filesystem::path path_of(std::string_view utf8);
std::string text_of(const std::filesystem::path& path);

// The arguments the program was started with, as UTF-8 (Windows: read from the wide
// command line, not from the ANSI `argv`).
std::vector<std::string> program_arguments(int argc, char** argv);
// An environment variable as UTF-8; empty when unset.
std::string environment(const char* name);

// An existing file opened for reading bytes, or null (errno set).
std::FILE* open_for_reading(const std::string& path);

// The program's text to standard output or standard error. A Windows console shows the
// bytes it is given in its own code page (850 in a Brazilian Windows), not as UTF-8, so
// there the text goes as wide characters (WriteConsoleW); a file, a pipe or a terminal
// of another system gets the UTF-8 bytes as they are.
void write_text(std::FILE* stream, std::string_view text);
// printf onto write_text (C99 conversions, %zu among them, on Windows too).
#if defined(__MINGW32__)
[[gnu::format(gnu_printf, 2, 3)]]
#else
[[gnu::format(printf, 2, 3)]]
#endif
int print(std::FILE* stream, const char* format, ...);

// Looks once at what standard output and standard error are, for write_text.
void prepare_console();
// Whether write_text sends `stream`'s text to a console as wide characters: true only for
// standard output or standard error on a Windows console.
bool writes_wide(std::FILE* stream);

// What a symbol lookup hands back, cast to the export's real type to call it.
using AnyFunction = void (*)();

// libescriturador.so, or Escriturador.dll on Windows.
std::string_view library_file_name();
// The directory of this program's executable.
std::filesystem::path executable_dir();

// A loaded library, or null with the reason in `error`.
void* open_library(const std::filesystem::path& path, std::string& error);
AnyFunction find_symbol(void* library, const char* name);
void close_library(void* library);

// A new file opened for writing, or null when it cannot be made; a file of that name
// that exists already is never opened (errno EEXIST).
std::FILE* create_new_file(const std::string& path);

// A file with no name, opened for writing in `dir`: if the program ends before
// link_unnamed_file names it, killed or not, nothing is left behind. Null where the
// system or the file system cannot make one (the caller then uses a named file).
std::FILE* create_unnamed_file(const std::filesystem::path& dir);
// Gives an unnamed file the new name `path`; false (errno EEXIST) when it exists.
bool link_unnamed_file(std::FILE* file, const std::string& path);
// An existing FIFO or character device opened for writing in place, never created nor
// emptied; null (errno set) when it cannot be opened or is not one of those any more.
// Opening a FIFO waits for a reader at its other end.
std::FILE* open_stream(const std::string& path);
// Writes the file's data through to the disk.
bool sync_file(std::FILE* file);

bool stderr_is_terminal();

// While a name is recorded here, SIGINT and SIGTERM (Ctrl-C, a shutdown) remove that
// file before the program ends as the signal would end it. One name at a time.
void remove_on_signal(const std::string& path);
void forget_on_signal();

// Where the program's output stands, for the one line that Ctrl-C or SIGTERM prints on
// its way out: nothing to write, an output not yet written (so nothing was), or an
// output being written to a stream that will stay incomplete.
enum class OutputState { None, Pending, Writing };
// Makes SIGINT and SIGTERM print that line (and remove the recorded file) before the
// program ends as the signal would end it.
void handle_interruption();
void set_output_state(OutputState state);
// From here on SIGINT and SIGTERM are only noted, for a program that ends at a point of
// its choosing (pending_interruption); a second one ends it at once, as above.
void defer_interruption();
// The signal noted since defer_interruption, or 0.
int pending_interruption();
// Ends the program as `signal` would, after `message` (a line of its own) on stderr.
[[noreturn]] void end_interrupted(int signal, const std::string& message);

// The system's message for `error`, in Portuguese whatever the locale: the locale's own
// text where it is Portuguese, else the program's translation of the errors a program
// that reads and writes files meets (the system's text for any other).
std::string system_message(int error);

// Why the existing file `path` must not be replaced by this user, or empty when it may:
// the system denies writing it, or it is marked read-only (no write permission for
// anyone), which holds for the administrator too.
std::string protected_file(const std::filesystem::path& path);

// Gives `file` the permissions of the existing file `from`, which it is to replace.
void copy_permissions(const std::filesystem::path& from, std::FILE* file);

// Standard output takes bytes as they are (no CR LF translation on Windows).
void binary_stdout();

}  // namespace escriturador
