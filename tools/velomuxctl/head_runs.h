// The command on every head at once: one thread per head, each with a head handle and a
// connection of its own. Every head opens first; the command then starts on all of them together,
// so a timed motion runs on every head over the same time.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "command.h"
#include "invocation.h"
#include "link_failure.h"
#include "private_ports.h"

namespace velomuxctl {

// How the command ended on one head: an outcome, a failure of the head or the line, another
// failure, or nothing at all when a stop signal came before the command started.
struct HeadRun {
    std::string name;
    std::optional<Outcome> outcome;
    std::optional<LinkFailure> linkFailure;
    std::optional<std::string> otherFailure;

    bool Failed() const { return linkFailure.has_value() || otherFailure.has_value(); }
    std::string FailureSentence() const {
        return linkFailure ? linkFailure->what() : otherFailure.value_or("");
    }
};

// In the order of `targets`. Returns once the command has ended on every head and every
// connection is closed.
std::vector<HeadRun> RunOnEveryHead(const std::vector<Target>& targets, const PrivatePorts& ports,
                                    const Action& action, const StopSignals& signals);

}  // namespace velomuxctl
