// headsim-server: one simulated head, served on a pseudo-terminal mapped as a COM port in a port
// folder and on TCP 127.0.0.1, until SIGINT, SIGTERM or SIGHUP. For demonstrations.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "control_server.h"
#include "head.h"
#include "port_folder.h"
#include "pty_server.h"
#include "tcp_server.h"
#ifdef HEADSIM_HAVE_VIEW
#include "view/run_view.h"
#endif

// The installed copy of this program carries a name that says what it is.
#ifndef HEADSIM_PROGRAM
#define HEADSIM_PROGRAM "headsim-server"
#endif

namespace {

// Turns the command line into a running simulated head and keeps it reachable until a stop signal
// comes. parse() fills an Options, or yields a status that ends the program before anything is
// opened. main() then blocks the stop signals, creates the one Head that the servers share, and
// calls serve() through serveReporting(), which turns exceptions into an exit status. serve()
// queues the faults, starts the servers, publishes the pseudo-terminal as a comN link, and then
// loops, printing requests and waiting for a signal. Exit status 2 means a bad command line, 1 a
// failure while serving.
struct Options {
    std::string portsDir;
    int com = 1;
    int tcpPort = 2000;
    int controlPort = -1;  // none
    bool paced = false;
    bool quiet = false;
    bool view = false;
    std::vector<headsim::Fault> faults;
};

// The caller picks the stream: stdout when help was asked for, stderr after an unknown or
// incomplete option.
void usage(FILE* out) {
    std::fprintf(out,
                 "usage: " HEADSIM_PROGRAM
                 " [--ports-dir DIR] [--com N] [--tcp-port P] [--control-port P] "
                 "[--paced] [--quiet]\n"
                 "                      [--view] [--fault KIND[:REPEAT]]...\n"
                 "  --ports-dir DIR  port folder for the comN link (default "
                 "~/.config/velomux/ports)\n"
                 "  --com N          COM port number to map (default 1)\n"
                 "  --tcp-port P     TCP port on 127.0.0.1 (default 2000, 0 picks a free one)\n"
                 "  --control-port P faults and request log by text commands on 127.0.0.1:P\n"
                 "                   (0 picks a free one; the commands are in the manual page)\n"
                 "  --paced          pace the serial bytes as a 38400 baud line\n"
                 "  --quiet          do not print the requests\n"
                 "  --view           show the head moving in a window\n"
                 "  --fault KIND[:REPEAT]\n"
                 "                   misbehave on the first requests, REPEAT of them (default 1) "
                 "for each\n"
                 "                   --fault in the order given: refuse, silent, short, "
                 "wrong-echo,\n"
                 "                   bad-status or bad-checksum\n");
}

// Accepts a whole decimal number from low to high, both included, and leaves `out` untouched on
// failure, so a default stored there survives.
bool parseInt(const char* text, int low, int high, int& out) {
    char* end = nullptr;
    // strtol sets errno only on failure, so a value left from an earlier call would look like an
    // overflow.
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // Each test catches a different input: errno a number too big for long, `end == text` an empty
    // string or "abc", and `*end` trailing characters as in "12x".
    if (errno != 0 || end == text || *end != '\0' || value < low || value > high) {
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

struct FaultName {
    const char* name;
    headsim::FaultKind kind;
};

// Matched by exact name, so the order here is free. The names are also spelled out in usage() and
// in the --fault error message; a new kind has to be added there too.
constexpr FaultName kFaultNames[] = {
    {"refuse", headsim::FaultKind::Refuse},
    {"silent", headsim::FaultKind::Silent},
    {"short", headsim::FaultKind::Short},
    {"wrong-echo", headsim::FaultKind::WrongEcho},
    {"bad-status", headsim::FaultKind::BadStatus},
    {"bad-checksum", headsim::FaultKind::BadChecksum},
};

// KIND or KIND:REPEAT
bool parseFault(const std::string& text, headsim::Fault& fault) {
    // Without a colon, find() gives npos and substr() takes the whole text, so the sizes below are
    // equal and repeat stays 1.
    const std::string kind = text.substr(0, text.find(':'));
    int repeat = 1;
    // For "silent:3", kind has 6 characters and the number starts at index 7. "silent:" leaves an
    // empty number, which parseInt() refuses.
    if (kind.size() < text.size() && !parseInt(text.c_str() + kind.size() + 1, 1, 1000, repeat)) {
        return false;
    }
    for (const FaultName& f : kFaultNames) {
        if (kind == f.name) {
            fault = headsim::Fault{f.kind, repeat};
            return true;
        }
    }
    return false;
}

// 0 to go on, otherwise the exit status.
int parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but stands last matches none of the branches that test
        // this, and ends up in the final else as incomplete.
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            // Negative means stop without an error; main() turns it into exit status 0, as 0 here
            // already means go on.
            return -1;
        } else if (arg == "--paced") {
            options.paced = true;
        } else if (arg == "--quiet") {
            options.quiet = true;
        } else if (arg == "--view") {
#ifndef HEADSIM_HAVE_VIEW
            std::fprintf(stderr, HEADSIM_PROGRAM ": built without the view; --view is not there\n");
            return 2;
#endif
            options.view = true;
        } else if (arg == "--ports-dir" && hasValue) {
            options.portsDir = argv[++i];
        } else if (arg == "--com" && hasValue) {
            if (!parseInt(argv[++i], 1, 9999, options.com)) {
                std::fprintf(stderr, HEADSIM_PROGRAM ": --com needs a number from 1\n");
                return 2;
            }
        } else if (arg == "--tcp-port" && hasValue) {
            if (!parseInt(argv[++i], 0, 65535, options.tcpPort)) {
                std::fprintf(stderr,
                             HEADSIM_PROGRAM ": --tcp-port needs a number from 0 to 65535\n");
                return 2;
            }
        } else if (arg == "--fault" && hasValue) {
            // The kind given here is only a starting value; parseFault() overwrites the whole
            // fault when it succeeds.
            headsim::Fault fault{headsim::FaultKind::Silent};
            if (!parseFault(argv[++i], fault)) {
                std::fprintf(stderr, HEADSIM_PROGRAM
                             ": --fault needs KIND[:REPEAT], KIND one of "
                             "refuse, silent, short, wrong-echo, bad-status, bad-checksum\n");
                return 2;
            }
            options.faults.push_back(fault);
        } else if (arg == "--control-port" && hasValue) {
            if (!parseInt(argv[++i], 0, 65535, options.controlPort)) {
                std::fprintf(stderr,
                             HEADSIM_PROGRAM ": --control-port needs a number from 0 to 65535\n");
                return 2;
            }
        } else {
            std::fprintf(stderr, HEADSIM_PROGRAM ": unknown or incomplete option %s\n",
                         arg.c_str());
            usage(stderr);
            return 2;
        }
    }
    // HOME is consulted only when no folder was given, so the program also runs without HOME if
    // --ports-dir is present.
    if (options.portsDir.empty()) {
        const char* home = getenv("HOME");
        if (home == nullptr || *home == '\0') {
            std::fprintf(stderr, HEADSIM_PROGRAM ": HOME is not set; give --ports-dir\n");
            return 2;
        }
        options.portsDir = std::string(home) + "/.config/velomux/ports";
    }
    return 0;
}

void printRequest(const headsim::Bytes& request) {
    std::string text;
    for (const uint8_t byte : request) {
        // Room for a space, two hex digits and the terminating null. The bytes 83 and 01 print as
        // "request 83 01".
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", byte);
        text += hex;
    }
    std::printf("request%s\n", text.c_str());
    // Output to a pipe or file is block buffered; flushing lets a reader see each request as it is
    // printed.
    std::fflush(stdout);
}

int serve(const Options& options, const sigset_t& stopSignals, headsim::Head& head) {
    namespace fs = std::filesystem;
    head.setPaced(options.paced);
    // Queued before any server exists, so that even the very first request meets them.
    for (const headsim::Fault& fault : options.faults) {
        head.injectFault(fault);
    }
    // These objects are destroyed in reverse order, control first. It holds a pointer to tcp, so
    // it must stay declared after it.
    headsim::PtyServer pty(head);
    headsim::TcpServer tcp(head, static_cast<uint16_t>(options.tcpPort));
    std::unique_ptr<headsim::ControlServer> control;
    // -1 means no control server, while 0 is a real request for a free port. The cast keeps the
    // value because parse() admits at most 65535.
    if (options.controlPort >= 0) {
        control = std::make_unique<headsim::ControlServer>(
            head, &tcp, static_cast<uint16_t>(options.controlPort));
    }

    const fs::path link = fs::path(options.portsDir) / ("com" + std::to_string(options.com));
    std::error_code error;
    fs::create_directories(options.portsDir, error);
    if (error) {
        std::fprintf(stderr, HEADSIM_PROGRAM ": cannot create %s: %s\n", options.portsDir.c_str(),
                     error.message().c_str());
        return 1;
    }
    // symlink_status() looks at the entry itself, not at its target, so a dangling link left by an
    // earlier run is still recognised as a link and replaced.
    const fs::file_status existing = fs::symlink_status(link, error);
    if (fs::exists(existing) && !fs::is_symlink(existing)) {
        std::fprintf(stderr, HEADSIM_PROGRAM ": %s exists and is not a symbolic link; left alone\n",
                     link.c_str());
        return 1;
    }
    // create_symlink() fails on an existing name, so an old link has to go first. If there is
    // none, remove() does nothing.
    fs::remove(link, error);
    fs::create_symlink(pty.slavePath(), link, error);
    if (error) {
        std::fprintf(stderr, HEADSIM_PROGRAM ": cannot link %s: %s\n", link.c_str(),
                     error.message().c_str());
        return 1;
    }

    std::printf(HEADSIM_PROGRAM ": COM%d on %s (link %s)\n", options.com, pty.slavePath().c_str(),
                link.c_str());
    // Asks the server for its port instead of printing the option, which may be 0.
    std::printf(HEADSIM_PROGRAM ": TCP on 127.0.0.1:%u\n", static_cast<unsigned>(tcp.port()));
    if (control) {
        std::printf(HEADSIM_PROGRAM ": control on 127.0.0.1:%u\n",
                    static_cast<unsigned>(control->port()));
    }
    std::printf(HEADSIM_PROGRAM ": %s; stop with Ctrl-C\n",
                options.paced ? "serial bytes paced at 38400 baud" : "serial bytes unpaced");
    // Whoever started the program through a pipe gets the ports and the link path before the loop
    // begins to wait.
    std::fflush(stdout);

    uint64_t shown = 0;
    for (;;) {
        // The wait doubles as the polling interval: requests appear at most about 200 ms late, and
        // a signal ends the wait at once.
        const timespec tick{0, 200'000'000};
        const int got = sigtimedwait(&stopSignals, nullptr, &tick);
        // Comes before the test for a signal, so that requests which arrived during the last wait
        // are still printed.
        if (!options.quiet) {
            for (const headsim::Bytes& request : head.requestsAfter(shown)) {
                printRequest(request);
            }
        }
        // sigtimedwait() returns the signal number, or -1 on a timeout or interruption, which just
        // starts another round.
        if (got > 0) {
            break;
        }
    }

    // Remove the link only if it is still ours.
    if (fs::is_symlink(fs::symlink_status(link, error)) &&
        fs::read_symlink(link, error) == fs::path(pty.slavePath())) {
        fs::remove(link, error);
    }
    std::printf(HEADSIM_PROGRAM ": stopped\n");
    return 0;
}

// Opening a terminal or a port can throw, and an exception leaving serve() would otherwise end the
// process without this message.
int serveReporting(const Options& options, const sigset_t& stopSignals, headsim::Head& head) {
    try {
        return serve(options, stopSignals, head);
    } catch (const std::exception& e) {
        std::fprintf(stderr, HEADSIM_PROGRAM ": %s\n", e.what());
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (const int status = parse(argc, argv, options); status != 0) {
        return status < 0 ? 0 : status;
    }
    // Block the stop signals in every thread; the main thread takes them with sigtimedwait.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);  // its terminal closed
    // New threads inherit the mask, so this must come before the servers start theirs. Otherwise a
    // signal could reach a worker thread and kill the process before the link is removed.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    headsim::Head head;
#ifdef HEADSIM_HAVE_VIEW
    // The serving loop is passed as a callable that refers to main()'s locals, which live until
    // runWithView() returns.
    if (options.view) {
        return headsim::runWithView(
            head, [&] { return serveReporting(options, stopSignals, head); }, argc, argv);
    }
#endif
    return serveReporting(options, stopSignals, head);
}
