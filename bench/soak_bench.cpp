// Soak: four threads share the one connection, 100 000 commands each, while the head misbehaves
// on 5 % of the requests; over TCP and over a pseudo-terminal. Reports calls per second, failures
// by error code, the longest call and the process's peak memory. The run fails (exit status 1)
// when a call returned a result other than 0 or 1, a failure named an error no fault causes, a
// call did not return within its limit, or (in an AddressSanitizer build) anything leaked.
//
//   soak_bench [--commands=N] [benchmark flags]     N commands per thread (default 100000)
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "head.h"
#include "port_folder.h"
#include "pty_server.h"
#include "tcp_server.h"
#include "velomux.h"
#include "velomux_testing.h"

#if defined(__SANITIZE_ADDRESS__)
#define SOAK_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOAK_LEAK_CHECK 1
#endif
#endif
#ifdef SOAK_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using headsim::Fault;
using headsim::FaultKind;
using Clock = std::chrono::steady_clock;

constexpr int kThreads = 4;
constexpr double kFaultShare = 0.05;
// Short, so that the few silent faults cost little, and still far above a normal exchange.
constexpr int kLimitMs = 250;
// The most one command may hold the lock: four writes and acceptance waits and four response
// reads on the serial line, a send and a receive over TCP.
constexpr int kSerialCommandLimits = 12;
constexpr int kLanCommandLimits = 2;
// Scheduling delays of a loaded machine or a sanitizer build, on top of the limits.
constexpr auto kSlack = std::chrono::seconds(2);

int g_commandsPerThread = 100000;
std::atomic<int> g_violations{0};

void Violation(const std::string& what) {
    std::fprintf(stderr, "soak: %s\n", what.c_str());
    g_violations.fetch_add(1);
}

enum class Line { Tcp, Pty };

struct WeightedFault {
    Fault fault;
    int weight;
};

// Faults whose outcome comes at once, and a rare silent head that makes a call wait out its
// limit. Over TCP there is no acceptance byte, so no refusals there.
const std::vector<WeightedFault>& FaultTable(Line line) {
    static const std::vector<WeightedFault> serial = {
        {{FaultKind::Refuse}, 40},
        {{FaultKind::Refuse, 4}, 40},
        {{FaultKind::BadAccept, 1, 0x06}, 40},
        {{FaultKind::BadMark, 1, 0x41}, 40},
        {{FaultKind::WrongEcho}, 40},
        {{FaultKind::BadStatus, 1, 1}, 40},
        {{FaultKind::BadChecksum}, 40},
        {{FaultKind::Noise}, 40},
        {{FaultKind::Split, 1, 3}, 40},
        {{FaultKind::Silent}, 1},
    };
    static const std::vector<WeightedFault> lan = {
        {{FaultKind::BadMark, 1, 0x41}, 40},
        {{FaultKind::WrongEcho}, 40},
        {{FaultKind::BadStatus, 1, 1}, 40},
        {{FaultKind::BadChecksum}, 40},
        {{FaultKind::Noise}, 40},
        {{FaultKind::Split, 1, 2}, 40},
        {{FaultKind::Oversize, 1, 0, 64}, 40},
        {{FaultKind::Silent}, 1},
    };
    return line == Line::Pty ? serial : lan;
}

// The error codes a line's faults can cause (class 1 for 100x, class 0 for 110x).
const std::vector<int32_t>& FailureCodes(Line line) {
    static const std::vector<int32_t> serial = {1004, 1005, 1006, 1100, 1101, 1102, 1103};
    static const std::vector<int32_t> lan = {1004, 1100, 1101, 1102, 1103};
    return line == Line::Pty ? serial : lan;
}

struct Worker {
    int64_t calls = 0;
    int64_t faults = 0;
    std::map<int32_t, int64_t> failures;  // by error code
    Clock::duration longest{};
    std::atomic<int64_t> callStartedNs{0};  // 0 while between calls
};

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

int32_t OneCommand(int64_t i, std::vector<uint8_t>& buffer) {
    static constexpr int32_t kReadLengths[] = {1, 16, 136, 248};
    const auto address = static_cast<int32_t>((i * 131) & 0x7FFF);
    switch (i % 8) {
        case 0:
        case 1:
            return PTZ_EepRead(address, kReadLengths[(i / 8) % 4], buffer.data());
        case 2: {
            int32_t level = 0;
            return PTZ_GetMotorSpeed(PTZ_AXIS_PAN, &level);
        }
        case 3: {
            int32_t first = 0;
            int32_t second = 0;
            return PTZ_GetPTPos(&first, &second);
        }
        case 4:
            return PTZ_EepWrite(address, 48, buffer.data());
        case 5: {
            PtzSystemInfo info;
            return PTZ_GetSystemInfo(&info);
        }
        case 6:
            return PTZ_ActMotor(PTZ_AXIS_BOTH, 0x11);
        default:
            return PTZ_StopMotor(PTZ_AXIS_PAN);
    }
}

void RunWorker(int index, Line line, headsim::Head& head, Worker& worker) {
    std::mt19937 random(static_cast<std::mt19937::result_type>(index + 1));
    std::bernoulli_distribution faulty(kFaultShare);
    const auto& table = FaultTable(line);
    std::vector<int> weights;
    for (const WeightedFault& entry : table) {
        weights.push_back(entry.weight);
    }
    std::discrete_distribution<size_t> pick(weights.begin(), weights.end());
    std::vector<uint8_t> buffer(256, 0x5A);
    const auto& codes = FailureCodes(line);

    for (int64_t i = 0; i < g_commandsPerThread; ++i) {
        // The fault goes to whichever request the head serves next, from any thread.
        if (faulty(random)) {
            head.injectFault(table[pick(random)].fault);
            ++worker.faults;
        }
        const Clock::time_point start = Clock::now();
        worker.callStartedNs.store(NowNs());
        const int32_t result = OneCommand(i + index, buffer);
        worker.callStartedNs.store(0);
        const Clock::duration took = Clock::now() - start;
        if (took > worker.longest) {
            worker.longest = took;
        }
        ++worker.calls;
        if (result == 0) {
            continue;
        }
        int32_t errorClass = -1;
        int32_t code = -1;
        PTZ_GetLastError(&errorClass, &code);
        if (result != 1) {
            Violation("result " + std::to_string(result));
            continue;
        }
        ++worker.failures[code];
        const bool known = std::find(codes.begin(), codes.end(), code) != codes.end();
        if (!known || errorClass != (code < 1100 ? 1 : 0)) {
            Violation("error {" + std::to_string(errorClass) + ", " + std::to_string(code) +
                      "} after a failure");
        }
    }
}

double PeakRssMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void Soak(benchmark::State& state, Line line) {
    const Clock::duration callLimit =
        kThreads * std::chrono::milliseconds(kLimitMs) *
            (line == Line::Pty ? kSerialCommandLimits : kLanCommandLimits) +
        kSlack;
    std::vector<std::unique_ptr<Worker>> workers;
    double seconds = 0;
    for (auto _ : state) {
        {
            headsim::Head head;
            headsim::PortFolder ports;
            std::unique_ptr<headsim::PtyServer> pty;
            std::unique_ptr<headsim::TcpServer> tcp;
            int32_t opened = 1;
            if (line == Line::Pty) {
                pty = std::make_unique<headsim::PtyServer>(head);
                ports.map(1, pty->slavePath());
                opened = PTZ_DevOpen(1);
            } else {
                tcp = std::make_unique<headsim::TcpServer>(head);
                opened = PTZ_LanOpen("127.0.0.1", tcp->port());
            }
            if (opened != 0) {
                state.SkipWithError("open failed");
                Violation("open failed");
                return;
            }
            velomux::testing::SetTransferLimitMs(kLimitMs);

            workers.clear();
            std::vector<std::thread> threads;
            std::atomic<int> finished{0};
            const Clock::time_point start = Clock::now();
            for (int t = 0; t < kThreads; ++t) {
                workers.push_back(std::make_unique<Worker>());
                threads.emplace_back([&, t] {
                    RunWorker(t, line, head, *workers[static_cast<size_t>(t)]);
                    finished.fetch_add(1);
                });
            }
            // A call that never returns cannot be joined: report it and stop the run. The
            // simulated head's request log is emptied as it goes, so that the peak memory is the
            // library's and the servers', not a record of 400 000 frames.
            while (finished.load() < kThreads) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                head.clearRequests();
                for (const auto& worker : workers) {
                    const int64_t started = worker->callStartedNs.load();
                    if (started != 0 && std::chrono::nanoseconds(NowNs() - started) >
                                            callLimit + std::chrono::seconds(5)) {
                        std::fprintf(stderr, "soak: a call hung\n");
                        std::abort();
                    }
                }
            }
            for (std::thread& thread : threads) {
                thread.join();
            }
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            PTZ_DevClose();
            velomux::testing::ResetTransferLimit();
        }
#ifdef SOAK_LEAK_CHECK
        if (__lsan_do_recoverable_leak_check() != 0) {
            Violation("memory leaked");
        }
#endif
    }

    int64_t calls = 0;
    int64_t faults = 0;
    std::map<int32_t, int64_t> failures;
    for (int32_t code : FailureCodes(line)) {
        failures[code] = 0;
    }
    Clock::duration longest{};
    for (const auto& worker : workers) {
        calls += worker->calls;
        faults += worker->faults;
        for (const auto& [code, count] : worker->failures) {
            failures[code] += count;
        }
        longest = std::max(longest, worker->longest);
    }
    if (longest > callLimit) {
        Violation("a call took " + std::to_string(std::chrono::duration<double>(longest).count()) +
                  " s");
    }
    state.counters["calls"] = static_cast<double>(calls);
    state.counters["calls/s"] = static_cast<double>(calls) / seconds;
    state.counters["faults"] = static_cast<double>(faults);
    for (const auto& [code, count] : failures) {
        state.counters["fail_" + std::to_string(code)] = static_cast<double>(count);
    }
    state.counters["longest_ms"] = std::chrono::duration<double, std::milli>(longest).count();
    state.counters["peak_rss_MiB"] = PeakRssMiB();
}

void BM_SoakTcp(benchmark::State& state) {
    Soak(state, Line::Tcp);
}
void BM_SoakPty(benchmark::State& state) {
    Soak(state, Line::Pty);
}

}  // namespace

BENCHMARK(BM_SoakTcp)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_SoakPty)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    // Our own flag first; the rest belongs to the benchmark library.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--commands=", 11) == 0) {
            g_commandsPerThread = std::atoi(argv[i] + 11);
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_violations.load() != 0) {
        std::fprintf(stderr, "soak: %d violation(s)\n", g_violations.load());
        return 1;
    }
    return 0;
}
