// Start-up as the operator sees it: from the start of the process to its first window shown, for
// the panel and, run in turn with it, for a minimal Qt Widgets program built the same way. A
// probe plugin that both load through the environment reports the moment of showing.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kProbeFd = 3;
constexpr int kShownLimitMs = 20000;

int64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The caller's environment with the probe switched on and a home of the run's own.
std::vector<std::string> ProbeEnvironment(const QString& home) {
    auto replaced = [](const std::string& variable) {
        for (const char* name : {"HOME=", "XDG_CONFIG_HOME=", "QT_QPA_PLATFORM=", "QT_PLUGIN_PATH=",
                                 "QT_QPA_GENERIC_PLUGINS="}) {
            if (variable.rfind(name, 0) == 0) {
                return true;
            }
        }
        return false;
    };
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!replaced(*entry)) {
            variables.emplace_back(*entry);
        }
    }
    variables.push_back("HOME=" + home.toStdString());
    variables.push_back("QT_QPA_PLATFORM=offscreen");
    variables.push_back(std::string("QT_PLUGIN_PATH=") + STARTUP_PROBE_PLUGINS);
    variables.push_back("QT_QPA_GENERIC_PLUGINS=startupprobe");
    variables.push_back("STARTUP_PROBE_FD=" + std::to_string(kProbeFd));
    return variables;
}

// Milliseconds from the spawn of `program` to its first window shown; negative on failure.
double TimeToShownMs(const char* program, const std::vector<std::string>& environment) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        return -1.0;
    }
    std::vector<char*> envp;
    for (const std::string& variable : environment) {
        envp.push_back(const_cast<char*>(variable.c_str()));
    }
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], kProbeFd);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    const int64_t start = MonotonicNs();
    const int spawned = posix_spawn(&child, program, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);

    int64_t shown = 0;
    bool reported = false;
    if (spawned == 0) {
        pollfd ready{pipeFds[0], POLLIN, 0};
        reported = poll(&ready, 1, kShownLimitMs) == 1 &&
                   read(pipeFds[0], &shown, sizeof shown) == sizeof shown;
        if (!reported) {
            kill(child, SIGKILL);
        }
        int status = 0;
        waitpid(child, &status, 0);
    }
    close(pipeFds[0]);
    return reported ? static_cast<double>(shown - start) / 1e6 : -1.0;
}

void BM_StartupBesideMinimal(benchmark::State& state) {
    QTemporaryDir home;
    QDir(home.path()).mkdir(QStringLiteral("Documents"));
    const std::vector<std::string> environment = ProbeEnvironment(home.path());
    double panelMs = 0.0;
    double minimalMs = 0.0;
    int64_t runs = 0;
    for (auto _ : state) {
        // In turn, each first every other time, so that neither always finds the caches warm.
        const bool panelFirst = runs % 2 == 0;
        double panel = panelFirst ? TimeToShownMs(ORBANEL_PROGRAM, environment) : 0.0;
        const double minimal = TimeToShownMs(STARTUP_MINIMAL_PROGRAM, environment);
        if (!panelFirst) {
            panel = TimeToShownMs(ORBANEL_PROGRAM, environment);
        }
        if (panel < 0.0 || minimal < 0.0) {
            state.SkipWithError("a program did not report its window shown");
            break;
        }
        state.SetIterationTime(panel / 1000.0);
        panelMs += panel;
        minimalMs += minimal;
        ++runs;
    }
    if (runs > 0) {
        state.counters["floor_ms"] = minimalMs / static_cast<double>(runs);
        state.counters["measured_ms"] = panelMs / static_cast<double>(runs);
        state.counters["ratio"] = panelMs / minimalMs;
    }
}

}  // namespace

BENCHMARK(BM_StartupBesideMinimal)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
