#include "stop_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace velomuxctl {
namespace {

// Every signal whose default action ends the process and that can be caught, besides the
// program's own faults (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGSYS: a handler that returns meets the
// fault again) and SIGTRAP, which belongs to debuggers. SIGPIPE is ignored instead (see below).
// The real-time signals, whose default also ends the process, are added at run time.
constexpr int kStopSignals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGABRT,   SIGUSR1,
                                SIGUSR2, SIGALRM,   SIGTERM, SIGSTKFLT, SIGXCPU,
                                SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,     SIGPWR};

// Read by every head's thread; a lock-free atomic is safe in a handler too.
std::atomic<int> g_received{0};
static_assert(std::atomic<int>::is_always_lock_free);
int g_pipe[2] = {-1, -1};

void OnStopSignal(int signal) {
    const int saved = errno;
    int none = 0;
    g_received.compare_exchange_strong(none, signal);
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(g_pipe[1], &byte, 1);  // full pipe: already woken
    errno = saved;
}

}  // namespace

StopSignals::StopSignals() {
    if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
    }
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kStopSignals) {
        sigaction(signal, &action, nullptr);
    }
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        sigaction(signal, &action, nullptr);
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

StopSignals::~StopSignals() {
    for (const int fd : g_pipe) {
        if (fd >= 0) {
            close(fd);
        }
    }
    g_pipe[0] = g_pipe[1] = -1;
}

bool StopSignals::Wait(std::chrono::microseconds duration) const {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + duration;
    while (g_received == 0) {
        const auto left = end - Clock::now();
        if (left <= Clock::duration::zero()) {
            return true;
        }
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        pollfd entry{g_pipe[0], POLLIN, 0};
        poll(&entry, 1, static_cast<int>(ms));
    }
    return false;
}

void StopSignals::WaitForever() const {
    while (g_received == 0) {
        pollfd entry{g_pipe[0], POLLIN, 0};
        poll(&entry, 1, -1);
    }
}

int StopSignals::Received() const {
    return g_received;
}

void EndBySignal(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    raise(signal);
    std::_Exit(128 + signal);  // a signal that could not end the process
}

}  // namespace velomuxctl
