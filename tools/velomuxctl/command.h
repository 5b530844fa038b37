// The tool's commands. Each is parsed completely before the line is opened, so a command line the
// tool refuses sends nothing; parsing yields an Action that talks to the head.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json.h"
#include "velomux.h"

namespace velomuxctl {

class StopSignals;

// What a command reports: members for --json, and lines for a person.
struct Outcome {
    Json json;
    std::string text;
};

using Args = std::vector<std::string>;
// Runs against one open head; throws LinkFailure when the head or the line fails. With several
// heads it runs on each at once, one thread per head.
using Action = std::function<Outcome(VelomuxHead* head, const StopSignals&)>;

struct Command {
    const char* name;
    const char* synopsis;  // "preset N [set [LABEL]|clear]"
    const char* help;      // what it does, with the head commands it sends
    // Throws UsageError for arguments the command does not take.
    Action (*parse)(const Args& args);
};

std::span<const Command> AllCommands();
const Command* FindCommand(std::string_view name);

// The start of every --json report: {"command": name}.
inline Json Named(const char* command) {
    Json json;
    json.Set("command", command);
    return json;
}

// Throws UsageError unless `args` holds `least` to `most` words.
void ExpectCount(const Args& args, size_t least, size_t most);
// Throws UsageError: `word` is not one of the `expected` choices.
[[noreturn]] void BadWord(const std::string& word, const char* expected);
// "pan" or "tilt" as its axis code.
int32_t ParseAxis(const std::string& word);

// The parsers, one per command (command_table.cpp lists them with their help).
Action ParseInfo(const Args& args);
Action ParseSettings(const Args& args);
Action ParseStatus(const Args& args);
Action ParseIr(const Args& args);
Action ParseReset(const Args& args);
Action ParseInitialize(const Args& args);
Action ParseSync(const Args& args);
Action ParseSpeed(const Args& args);
Action ParseAutoReturn(const Args& args);
Action ParseMove(const Args& args);
Action ParseStop(const Args& args);
Action ParseHome(const Args& args);
Action ParsePosition(const Args& args);
Action ParsePtPosition(const Args& args);
Action ParsePreset(const Args& args);
Action ParseLabels(const Args& args);
Action ParseAutopilot(const Args& args);
Action ParseMem(const Args& args);
Action ParseCommit(const Args& args);

}  // namespace velomuxctl
