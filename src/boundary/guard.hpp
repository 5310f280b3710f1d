// The one process-wide Session of the C++ API, its lock, and the catch-all that keeps
// every failure inside the export that met it.
#pragma once

#include <mutex>
#include <utility>

#include "boundary/forms.hpp"
#include "escriturador.hpp"

namespace esc::boundary {

using ApiSession = escriturador::Session;

// The session's reference files lock themselves, so they may be refreshed without
// `lock` (see Session::refresh_tables); everything else in the session needs it.
struct Process {
  std::mutex lock;
  ApiSession session;
};

Process& process();

// Runs `f(session)` under the lock; any exception (allocation) yields `fallback`.
template <class R, class F>
R with_session(R fallback, F&& f) noexcept {
  try {
    Process& p = process();
    std::lock_guard<std::mutex> hold(p.lock);
    return std::forward<F>(f)(p.session);
  } catch (...) {
    return fallback;
  }
}

template <class F>
void with_session(F&& f) noexcept {
  try {
    Process& p = process();
    std::lock_guard<std::mutex> hold(p.lock);
    std::forward<F>(f)(p.session);
  } catch (...) {
  }
}

// Runs a session-free `f()`; any exception yields `fallback`.
template <class R, class F>
R guarded(R fallback, F&& f) noexcept {
  try {
    return std::forward<F>(f)();
  } catch (...) {
    return fallback;
  }
}

template <class F>
void guarded(F&& f) noexcept {
  try {
    std::forward<F>(f)();
  } catch (...) {
  }
}

// Writes the line `make(session)` gives (record 90, the EAD line) into `out`, under the
// lock; an empty string when it could not be made.
template <class F>
void write_closing_line(ShortString* out, F&& make) noexcept {
  if (out == nullptr) return;
  if (!with_session(false, [&](ApiSession& s) {
        write_short(out, make(s).text);
        return true;
      }))
    write_short(out, {});
}

}  // namespace esc::boundary
