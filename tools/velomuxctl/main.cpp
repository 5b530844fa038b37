// velomuxctl: the heads from the command line, through the link library's public interface.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string_view>

#include "command.h"
#include "head_runs.h"
#include "help.h"
#include "invocation.h"
#include "link_failure.h"
#include "numbers.h"
#include "private_ports.h"
#include "stop_signals.h"

using namespace velomuxctl;

namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kUsage = 2;

// The reason the first write to stdout failed, kept for the message at the end.
int g_outputError = 0;

// Whole, whatever bytes it holds: a NUL inside must not cut it short.
void Put(std::FILE* stream, std::string_view text) {
    if (std::fwrite(text.data(), 1, text.size(), stream) != text.size() && stream == stdout &&
        g_outputError == 0) {
        g_outputError = errno;
    }
}

// {"error": {"message": ..., "result": ..., "class": ..., "code": ...}}
Json ErrorReport(const std::string& sentence, const LinkFailure* failure) {
    Json error;
    error.Set("message", sentence);
    if (failure != nullptr) {
        error.Set("result", failure->result())
            .Set("class", failure->errorClass())
            .Set("code", failure->errorCode());
    }
    Json report;
    report.Set("error", std::move(error));
    return report;
}

void ReportFailure(bool json, const std::string& sentence, const LinkFailure* failure) {
    Put(stderr, "velomuxctl: " + sentence + "\n");
    if (json) {
        Put(stdout, ErrorReport(sentence, failure).Serialize() + "\n");
    }
}

// Whether --json is among the options before the command, for a command line that could not be
// read as a whole: its error must still be JSON.
bool AsksForJson(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--json") {
            return true;
        }
        if (arg == "--com" || arg == "--device" || arg == "--lan") {
            ++i;
        } else if (arg.size() < 2 || arg[0] != '-') {
            return false;
        }
    }
    return false;
}

// Everything written to stdout reached it: a full disk or a closed pipe is a failure, not a
// success with the output lost.
int FinishOutput(int status) {
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        const int error = g_outputError != 0 ? g_outputError : errno;
        std::fprintf(stderr, "velomuxctl: cannot write the output: %s\n",
                     error != 0 ? std::strerror(error) : "write error");
        return status == kSuccess ? kFailure : status;
    }
    return status;
}

// One head: its output as it is, its failure as the tool's own.
int ReportOne(bool json, const HeadRun& run) {
    if (run.linkFailure) {
        ReportFailure(json, run.linkFailure->what(), &*run.linkFailure);
        return run.linkFailure->result() == 2 ? kUsage : kFailure;
    }
    if (run.otherFailure) {
        ReportFailure(json, *run.otherFailure, nullptr);
        return kFailure;
    }
    if (run.outcome) {
        Put(stdout, json ? run.outcome->json.Serialize() + "\n" : run.outcome->text);
    }
    return kSuccess;
}

// Several heads: every line of a head's output starts with its name, or with --json one array
// of an object per head; each failure is named on standard error. The library's refusal of the
// arguments on every head alone means that nothing was sent.
int ReportEach(bool json, const std::vector<HeadRun>& runs) {
    Json::Array objects;
    bool anyFailed = false;
    bool onlyRefused = true;
    for (const HeadRun& run : runs) {
        if (run.Failed()) {
            anyFailed = true;
            onlyRefused = onlyRefused && run.linkFailure && run.linkFailure->result() == 2;
            const std::string sentence = run.FailureSentence();
            Put(stderr, "velomuxctl: " + run.name + ": " + sentence + "\n");
            objects.push_back(ErrorReport(sentence, run.linkFailure ? &*run.linkFailure : nullptr)
                                  .SetFirst("head", run.name));
            continue;
        }
        onlyRefused = false;
        if (!run.outcome) {
            continue;  // a stop signal came before the command started
        }
        Json object = run.outcome->json;
        objects.push_back(std::move(object.SetFirst("head", run.name)));
        std::string_view text = run.outcome->text;
        while (!text.empty() && !json) {
            const size_t end = text.find('\n');
            const std::string_view line = text.substr(0, end);
            Put(stdout, run.name + ": " + std::string(line) + "\n");
            text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        }
    }
    if (json) {
        Put(stdout, Json(std::move(objects)).Serialize() + "\n");
    }
    if (!anyFailed) {
        return kSuccess;
    }
    return onlyRefused ? kUsage : kFailure;
}

int Run(const Invocation& invocation, const Action& action, const StopSignals& signals) {
    std::vector<HeadRun> runs;
    try {
        const PrivatePorts ports(invocation.targets);
        runs = RunOnEveryHead(invocation.targets, ports, action, signals);
    } catch (const std::exception& e) {
        ReportFailure(invocation.json, e.what(), nullptr);
        return kFailure;
    }
    return runs.size() == 1 ? ReportOne(invocation.json, runs.front())
                            : ReportEach(invocation.json, runs);
}

}  // namespace

int main(int argc, char** argv) {
    // A pipe whose reader has gone is an output that failed, reported as any other (see
    // FinishOutput), also for --help and --version.
    std::signal(SIGPIPE, SIG_IGN);
    Invocation invocation;
    Action action;
    const Command* command = nullptr;
    try {
        invocation = ParseInvocation(argc, argv);
        if (invocation.version) {
            Put(stdout, "velomuxctl " ORBANEL_VERSION "\n");
            return FinishOutput(kSuccess);
        }
        command = invocation.command.empty() ? nullptr : FindCommand(invocation.command);
        if (invocation.help) {
            if (command != nullptr) {
                PrintCommandHelp(stdout, *command);
            } else {
                PrintProgramHelp(stdout);
            }
            return FinishOutput(kSuccess);
        }
        action = command->parse(invocation.args);
    } catch (const UsageError& e) {
        const std::string sentence =
            command != nullptr ? std::string(command->name) + ": " + e.what() : e.what();
        if (AsksForJson(argc, argv)) {
            ReportFailure(true, sentence, nullptr);
        } else {
            Put(stderr, "velomuxctl: " + sentence + "\n");
        }
        PrintUsageHint(stderr, command);
        return FinishOutput(kUsage);
    }

    if (invocation.trace && setenv("VELOMUX_TRACE", "stderr", 1) != 0) {
        std::fprintf(stderr, "velomuxctl: cannot switch the trace on\n");
    }
    int status = kFailure;
    int signal = 0;
    {
        const StopSignals signals;
        status = Run(invocation, action, signals);
        signal = signals.Received();
    }
    status = FinishOutput(status);
    if (signal != 0) {
        EndBySignal(signal);
    }
    return status;
}
