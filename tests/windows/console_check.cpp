// The platform layer's choice for the program's text, seen from inside a Windows process:
// which of standard output and standard error get wide text (a console) and which get the
// UTF-8 bytes as they are (a file, a pipe). scripts/test-windows runs it with both piped,
// and in a console (Wine's, over a pseudo-terminal), with standard error to a file.
#include <cstdio>

#include "platform.hpp"

int main() {
  escriturador::prepare_console();
  const bool out = escriturador::writes_wide(stdout), err = escriturador::writes_wide(stderr);
  escriturador::print(stdout, "stdout=%s stderr=%s\n", out ? "console" : "bytes", err ? "console" : "bytes");
  // A text that reads right only as UTF-8 turned into wide characters, or passed as bytes.
  escriturador::write_text(stdout, "ação não é\n");
  escriturador::write_text(stderr, "ação não é\n");
  return 0;
}
