// The ending watch on Linux. A signal handler may do almost nothing, so it only writes the
// signal's number into a pipe; the event loop reads it there and ends the panel as EXIT does, or,
// for a signal that suspends the program, stops a held motion and then lets the program stand
// still. The panel's window destroyed by another program is seen in the X server's own events.
#include "app/ending_watch.h"

#include "app/zandor_dlg.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <algorithm>
#include <array>
#include <cerrno>
#include <functional>
#include <vector>

namespace {

// The signal that ended the panel, or 0; read and written by the interface thread only.
int g_endingSignal = 0;

// The pipe from the handler to the event loop. It stays open for the program's life, so that a
// handler still running on another thread never writes to a descriptor that was reused.
std::array<int, 2> g_wakePipe{-1, -1};

// Every signal whose default action ends the program and that a program may catch: all but
// SIGKILL and SIGSTOP, whose ends nothing can intercept (the head's own limits are the only
// guard there).
std::vector<int> EndingSignals() {
    std::vector<int> endings{SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT,
                             SIGBUS,  SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGPIPE,
                             SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM,
                             SIGPROF, SIGIO,   SIGPWR,    SIGSYS};
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) {
        endings.push_back(number);
    }
    return endings;
}

// The signals that suspend a program and that it may catch: Ctrl+Z at its terminal, and a read or
// write of its terminal from the background. The program is suspended as the signal asks, but
// only once a held motion has stopped: while it stands still nobody can let go.
constexpr std::array<int, 3> kSuspendingSignals{SIGTSTP, SIGTTIN, SIGTTOU};

bool IsSuspending(int number) {
    return std::find(kSuspendingSignals.begin(), kSuspendingSignals.end(), number) !=
           kSuspendingSignals.end();
}

// Every signal the watch catches.
std::vector<int> WatchedSignals() {
    std::vector<int> watched = EndingSignals();
    watched.insert(watched.end(), kSuspendingSignals.begin(), kSuspendingSignals.end());
    return watched;
}

// The signals with which the kernel reports a fault of the thread's own instruction.
bool IsFault(int number) {
    return number == SIGILL || number == SIGTRAP || number == SIGBUS || number == SIGFPE ||
           number == SIGSEGV || number == SIGSYS;
}

void OnWatchedSignal(int number, siginfo_t* info, void* /*context*/) {
    const int savedErrno = errno;
    const bool fromKernel = info->si_code > 0;
    const bool fromOwnWrite = info->si_code == SI_USER && info->si_pid == getpid();
    if (IsFault(number) && fromKernel) {
        // The thread cannot go on, and nothing is safe to run from here: the default action
        // follows as the faulting instruction runs again.
        ::signal(number, SIG_DFL);
    } else if ((number == SIGPIPE || number == SIGXFSZ) && fromOwnWrite) {
        // A write of this program to a closed pipe or past the file-size limit: that write fails
        // and is reported as such; the operator goes on.
    } else {
        // A full pipe already holds an ending.
        const auto byte = static_cast<unsigned char>(number);
        [[maybe_unused]] const ssize_t written = ::write(g_wakePipe[1], &byte, 1);
    }
    errno = savedErrno;
}

void Watch(int number) {
    struct sigaction action {};
    action.sa_sigaction = OnWatchedSignal;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(number, &action, nullptr);
}

// Gives the program `number` with its default action, now.
void RaiseByDefault(int number) {
    ::signal(number, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, number);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(number);
}

// Suspends the program by `number` as its default action would; returns once it is continued,
// watching for the signal again.
void SuspendBy(int number) {
    RaiseByDefault(number);
    Watch(number);
}

// Sees the X server report the panel's window destroyed (by another program: the panel destroys
// its own only after the watch is gone).
class WindowLossFilter : public QAbstractNativeEventFilter {
  public:
    WindowLossFilter(const CZandorDlg* panel, std::function<void()> lost)
        : m_pPanel(panel), m_lost(std::move(lost)) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message,
                           qintptr* /*result*/) override {
        if (eventType != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks an event that another client sent.
        if ((event->response_type & 0x7F) == XCB_DESTROY_NOTIFY) {
            const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
            const WId window = m_pPanel->internalWinId();
            if (window != 0 && destroyed->window == window) {
                m_lost();
            }
        }
        return false;
    }

  private:
    const CZandorDlg* m_pPanel;
    std::function<void()> m_lost;
};

}  // namespace

struct CEndingWatch::Platform {
    QSocketNotifier* notifier = nullptr;
    std::unique_ptr<WindowLossFilter> windowLoss;
};

CEndingWatch::CEndingWatch(CZandorDlg* panel)
    : m_pPanel(panel), m_platform(std::make_unique<Platform>()) {
    connect(panel, &CZandorDlg::linkOpened, this, &CEndingWatch::ArmExitStops);

    m_platform->windowLoss = std::make_unique<WindowLossFilter>(panel, [this] { EndPanel(); });
    QCoreApplication::instance()->installNativeEventFilter(m_platform->windowLoss.get());

    if (g_wakePipe[0] < 0 && ::pipe2(g_wakePipe.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        // Nothing to tell the operator: the panel works, only a signal ends it unstopped.
        g_wakePipe = {-1, -1};
        return;
    }
    m_platform->notifier = new QSocketNotifier(g_wakePipe[0], QSocketNotifier::Read, this);
    connect(m_platform->notifier, &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        bool ending = false;
        while (::read(g_wakePipe[0], &byte, 1) == 1) {
            if (IsSuspending(byte)) {
                m_pPanel->StopBeforeSuspension();
                SuspendBy(byte);
                continue;
            }
            ending = true;
            if (g_endingSignal == 0) {
                g_endingSignal = byte;
            }
        }
        if (ending) {
            EndPanel();
        }
    });
    for (int number : WatchedSignals()) {
        Watch(number);
    }
}

CEndingWatch::~CEndingWatch() {
    DisarmExitStops();
    if (m_platform->notifier != nullptr) {
        // From here a signal ends the program at once: nothing is left to stop.
        for (int number : WatchedSignals()) {
            ::signal(number, SIG_DFL);
        }
    }
    QCoreApplication::instance()->removeNativeEventFilter(m_platform->windowLoss.get());
}

void EndByCaughtSignal() {
    if (g_endingSignal == 0) {
        return;
    }
    // The program ended tidily: a core file would tell nothing.
    ::prctl(PR_SET_DUMPABLE, 0);
    RaiseByDefault(g_endingSignal);
}
