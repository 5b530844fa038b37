// One command to N heads at once, each through a head handle of its own on a thread of its own,
// against the same command to one head alone on the calling thread. The heads are simulated on
// pseudo-terminals paced at 38400 baud, so each exchange takes its wire time as on a real line;
// heads that never wait for each other finish N commands in about the time of one.
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <barrier>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "head.h"
#include "port_folder.h"
#include "pty_server.h"
#include "velomux.h"

namespace {

constexpr int kMostHeads = 8;

// Eight paced heads, each mapped as COM n and opened on a handle of its own, for the whole run.
class Studio {
  public:
    Studio() {
        for (int i = 0; i < kMostHeads; ++i) {
            auto head = std::make_unique<headsim::Head>();
            head->setPaced(true);
            auto pty = std::make_unique<headsim::PtyServer>(*head);
            ports_.map(i + 1, pty->slavePath());
            VelomuxHead* handle = velomux_head_new();
            if (handle == nullptr || velomux_open_serial(handle, i + 1) != 0) {
                velomux_head_free(handle);
                handle = nullptr;
            }
            heads_.push_back(std::move(head));
            ptys_.push_back(std::move(pty));
            handles_.push_back(handle);
        }
    }
    ~Studio() {
        for (VelomuxHead* handle : handles_) {
            velomux_head_free(handle);
        }
    }
    Studio(const Studio&) = delete;
    Studio& operator=(const Studio&) = delete;

    VelomuxHead* Handle(int i) const { return handles_[static_cast<size_t>(i)]; }

  private:
    headsim::PortFolder ports_;
    std::vector<std::unique_ptr<headsim::Head>> heads_;
    std::vector<std::unique_ptr<headsim::PtyServer>> ptys_;
    std::vector<VelomuxHead*> handles_;
};

Studio& TheStudio() {
    static Studio studio;
    return studio;
}

// The command: read the pan speed level (an 8-byte request, a 9-byte response).
bool OneCommand(VelomuxHead* head) {
    int32_t level = 0;
    const bool ok = velomux_get_motor_speed(head, PTZ_AXIS_PAN, &level) == PTZ_OK;
    benchmark::DoNotOptimize(level);
    return ok;
}

void BM_OneHeadAlone(benchmark::State& state) {
    VelomuxHead* head = TheStudio().Handle(0);
    for (auto _ : state) {
        if (head == nullptr || !OneCommand(head)) {
            state.SkipWithError("the head did not answer");
            return;
        }
    }
}

// A thread per head, started for each command as a program that drives several heads would.
void BM_HeadsAtOnce(benchmark::State& state) {
    const int heads = static_cast<int>(state.range(0));
    Studio& studio = TheStudio();
    for (auto _ : state) {
        std::atomic<int> failed{0};
        std::vector<std::thread> threads;
        threads.reserve(static_cast<size_t>(heads));
        for (int i = 0; i < heads; ++i) {
            threads.emplace_back([&, i] {
                VelomuxHead* head = studio.Handle(i);
                if (head == nullptr || !OneCommand(head)) {
                    ++failed;
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        if (failed.load() != 0) {
            state.SkipWithError("a head did not answer");
            return;
        }
    }
    state.counters["heads"] = heads;
}

// A thread per head that lives for the whole run, as in a program that keeps its heads: each
// command is handed to every thread at once, and the iteration ends when all have answered.
void BM_HeadsAtOnceKeptThreads(benchmark::State& state) {
    const int heads = static_cast<int>(state.range(0));
    Studio& studio = TheStudio();
    std::atomic<bool> done{false};
    std::atomic<int> failed{0};
    std::barrier<> go(heads + 1);
    std::barrier<> answered(heads + 1);
    std::vector<std::thread> threads;
    for (int i = 0; i < heads; ++i) {
        threads.emplace_back([&, i] {
            VelomuxHead* head = studio.Handle(i);
            for (;;) {
                go.arrive_and_wait();
                if (done.load()) {
                    return;
                }
                if (head == nullptr || !OneCommand(head)) {
                    ++failed;
                }
                answered.arrive_and_wait();
            }
        });
    }
    for (auto _ : state) {
        go.arrive_and_wait();
        answered.arrive_and_wait();
        if (failed.load() != 0) {
            state.SkipWithError("a head did not answer");
            break;
        }
    }
    done.store(true);
    go.arrive_and_wait();
    for (std::thread& thread : threads) {
        thread.join();
    }
    state.counters["heads"] = heads;
}

}  // namespace

BENCHMARK(BM_OneHeadAlone)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadsAtOnce)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadsAtOnceKeptThreads)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
