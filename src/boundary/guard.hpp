// The one process-wide Session, its lock, and the catch-all that keeps every failure
// inside the export that met it.
#pragma once

#include <mutex>
#include <utility>

#include "session/session.hpp"

namespace esc::boundary {

// The session's reference files lock themselves, so they may be refreshed without
// `lock` (see refresh_reference_files); everything else in the session needs it.
struct Process {
  std::mutex lock;
  Session session;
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

}  // namespace esc::boundary
