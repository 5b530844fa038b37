/*
 * Runs one action on several heads in parallel and gathers how each ended. A thread per target
 * makes its own handle and connection, waits at a shared barrier until the others have opened or
 * dropped out, then runs the action. Each thread writes only to its own HeadRun, so the results
 * need no lock, and exceptions are turned into fields there.
 */
#include "head_runs.h"

#include <barrier>
#include <exception>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "connection.h"
#include "stop_signals.h"

namespace velomuxctl {
namespace {

struct FreeHead {
    void operator()(VelomuxHead* head) const { velomux_head_free(head); }
};

void RunOnOneHead(const Target& target, int comNumber, const Action& action,
                  const StopSignals& signals, std::barrier<>& start, HeadRun& run) {
    bool started = false;
    try {
        // Declared before the connection, so it is destroyed after it: the line is closed before
        // the handle is freed.
        const std::unique_ptr<VelomuxHead, FreeHead> head(velomux_head_new());
        if (!head) {
            throw std::bad_alloc();
        }
        Connection connection(head.get(), target, comNumber);
        start.arrive_and_wait();
        started = true;
        // A signal that came while the heads were opening leaves the outcome empty, which is not a
        // failure.
        if (signals.Received() == 0) {
            run.outcome = action(head.get(), signals);
        }
    } catch (const LinkFailure& failure) {
        run.linkFailure = failure;
    } catch (const std::exception& e) {
        run.otherFailure = e.what();
    }
    // Only a head that never reached the barrier drops out; one whose action threw has already
    // arrived.
    if (!started) {
        start.arrive_and_drop();  // the others start without this head
    }
}

}  // namespace

std::vector<HeadRun> RunOnEveryHead(const std::vector<Target>& targets, const PrivatePorts& ports,
                                    const Action& action, const StopSignals& signals) {
    std::vector<HeadRun> runs(targets.size());
    // Expects one arrival or drop per target; a missing one would leave the other heads waiting
    // forever.
    std::barrier<> start(static_cast<std::ptrdiff_t>(targets.size()));
    std::vector<std::thread> threads;
    threads.reserve(targets.size());
    for (size_t i = 0; i < targets.size(); ++i) {
        runs[i].name = HeadName(targets[i]);
        try {
            threads.emplace_back(RunOnOneHead, std::cref(targets[i]), ports.ComNumber(i),
                                 std::cref(action), std::cref(signals), std::ref(start),
                                 std::ref(runs[i]));
        } catch (const std::system_error& e) {
            // The heads already running must not wait for this one.
            runs[i].otherFailure = std::string("cannot start a thread for the head: ") + e.what();
            start.arrive_and_drop();
        }
    }
    // The threads hold references to `runs` and `start`, so both must stay until all have ended.
    for (std::thread& thread : threads) {
        thread.join();
    }
    return runs;
}

}  // namespace velomuxctl
