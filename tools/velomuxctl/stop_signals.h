// No signal that can be caught kills the tool while it may hold the head in motion (SIGINT,
// SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPWR and the rest whose
// default ends a process): the handler only notes the signal and wakes a waiting move through a
// pipe. The tool then stops
// the motion, tidies up and ends by the same signal (see EndBySignal).
#pragma once

#include <chrono>

namespace velomuxctl {

class StopSignals {
  public:
    // Installs the handlers; SIGPIPE is ignored so that a closed output cannot kill the tool
    // while the head moves.
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Waits for `duration`, or until a stop signal arrives (also one that arrived before the
    // call). Returns true when the whole time passed.
    bool Wait(std::chrono::microseconds duration) const;
    // Waits until a stop signal arrives.
    void WaitForever() const;

    // The first stop signal received, or 0.
    int Received() const;
};

// Restores the default action of `signal` and raises it, so that the caller of the tool sees
// that it ended by that signal.
[[noreturn]] void EndBySignal(int signal);

}  // namespace velomuxctl
