// velomuxctl: the head from the command line, through the link library's public interface.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

#include "command.h"
#include "connection.h"
#include "help.h"
#include "invocation.h"
#include "link_failure.h"
#include "stop_signals.h"
#include "usage_error.h"

using namespace velomuxctl;

namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kUsage = 2;

void ReportFailure(bool json, const std::string& sentence, const LinkFailure* failure) {
    std::fprintf(stderr, "velomuxctl: %s\n", sentence.c_str());
    if (json) {
        Json error;
        error.Set("message", sentence);
        if (failure != nullptr) {
            error.Set("result", failure->result())
                .Set("class", failure->errorClass())
                .Set("code", failure->errorCode());
        }
        Json report;
        report.Set("error", std::move(error));
        std::printf("%s\n", report.Serialize().c_str());
    }
}

int Run(const Invocation& invocation, const Action& action, const StopSignals& signals) {
    try {
        std::optional<Outcome> outcome;
        {
            Connection connection(invocation.target);
            if (signals.Received() == 0) {
                outcome = action(signals);
            }
        }
        if (outcome) {
            if (invocation.json) {
                std::printf("%s\n", outcome->json.Serialize().c_str());
            } else {
                std::fputs(outcome->text.c_str(), stdout);
            }
        }
        return kSuccess;
    } catch (const LinkFailure& failure) {
        ReportFailure(invocation.json, failure.what(), &failure);
        return failure.result() == 2 ? kUsage : kFailure;
    } catch (const std::exception& e) {
        ReportFailure(invocation.json, e.what(), nullptr);
        return kFailure;
    }
}

}  // namespace

int main(int argc, char** argv) {
    Invocation invocation;
    Action action;
    const Command* command = nullptr;
    try {
        invocation = ParseInvocation(argc, argv);
        command = invocation.command.empty() ? nullptr : FindCommand(invocation.command);
        if (invocation.help) {
            if (command != nullptr) {
                PrintCommandHelp(stdout, *command);
            } else {
                PrintProgramHelp(stdout);
            }
            return kSuccess;
        }
        action = command->parse(invocation.args);
    } catch (const UsageError& e) {
        if (command != nullptr) {
            std::fprintf(stderr, "velomuxctl: %s: %s\n", command->name, e.what());
        } else {
            std::fprintf(stderr, "velomuxctl: %s\n", e.what());
        }
        PrintUsageHint(stderr, command);
        return kUsage;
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
    std::fflush(stdout);
    if (signal != 0) {
        EndBySignal(signal);
    }
    return status;
}
