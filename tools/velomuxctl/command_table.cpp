// Every command with its synopsis and help, in the order --help lists them.
#include <algorithm>

#include "command.h"
#include "numbers.h"
#include "velomux.h"

namespace velomuxctl {
namespace {

// Connects each command word to its help text and to the function that parses its arguments.
// FindCommand looks an entry up by name and AllCommands hands out the table in order. The parsers
// check their words with ExpectCount, ParseAxis and BadWord, which throw UsageError before an
// Action exists, so a refused command line never reaches the head. The table lasts as long as the
// program, so spans and pointers into it stay valid. Limits quoted in the help, such as 248 and
// 246 bytes for mem, are written again in the parsers and must change together with them.
constexpr Command kCommands[] = {
    {"info", "info", "Show the version texts of the main board, the pan unit and the tilt unit.",
     ParseInfo},
    {"settings", "settings",
     "Show the head's four setting bytes; the second is the infrared remote control.",
     ParseSettings},
    {"status", "status", "Show the head's four status flags (1 where the head reports zero).",
     ParseStatus},
    {"position", "position [pan|tilt | set pan|tilt POSITION [EXTRA]]",
     "Show the axis positions (axis counts), or set one; EXTRA (0 to 255, default 0) is sent "
     "unchanged before the position.",
     ParsePosition},
    {"pt-position", "pt-position [set FIRST SECOND [EXTRA]]",
     "Show the two positions that the head reports for pan and tilt together, or set them.",
     ParsePtPosition},
    {"move", "move DIRECTION [SECONDS]",
     "Move continuously: up, down, left, right, up-left, up-right, down-left or down-right. With "
     "SECONDS (a decimal number, at most 3600) the head stops after that time, otherwise at "
     "Ctrl+C or SIGTERM. The tool always stops both axes before it ends.",
     ParseMove},
    {"stop", "stop", "Stop both axes (tilt, then pan).", ParseStop},
    {"home", "home [set|clear]",
     "Move to the user home position, or make the current position the home position, or clear "
     "it.",
     ParseHome},
    {"preset", "preset N [set [LABEL]|clear]",
     "Move to preset N (1 to 16). \"set\" stores the current position as preset N and writes its "
     "label (at most 8 bytes of UTF-8, none when left out) to the label table, then commits; "
     "\"clear\" clears the preset and its label, then commits.",
     ParsePreset},
    {"labels", "labels", "Show the labels of presets 1 to 16.", ParseLabels},
    {"speed", "speed pan|tilt [LEVEL]", "Show or set an axis's speed level (1 to 4).", ParseSpeed},
    {"sync", "sync [on|off]", "Show or switch pan-tilt synchronisation.", ParseSync},
    {"ir", "ir [on|off]", "Show or switch the infrared remote control.", ParseIr},
    {"reset", "reset", "Run the home-position reset of the pan axis, then of the tilt axis.",
     ParseReset},
    {"initialize", "initialize",
     "Return the head's settings to their initial values (the head is restarted afterwards).",
     ParseInitialize},
    {"autoreturn", "autoreturn [VALUE]", "Show or set the auto return byte (0 to 255).",
     ParseAutoReturn},
    {"autopilot", "autopilot show|save FILE|load FILE|run|stop",
     "Show the auto pilot program, save it to a text file, load one (all 16 lines of \"line "
     "preset wait speed\"; a line with a preset needs a speed level) and commit it, or start and "
     "stop the head's run of the stored program. A run goes on after the tool ends.",
     ParseAutopilot},
    {"mem", "mem read ADDRESS LENGTH | mem write ADDRESS HEX",
     "Read 1 to 248 bytes of parameter memory, or write 1 to 246 bytes given in hexadecimal "
     "(\"01 2F\", \"01:2f\" or \"012f\"). A write is not committed; see commit.",
     ParseMem},
    {"commit", "commit", "Make what was written to parameter memory permanent.", ParseCommit},
};

}  // namespace

// The span takes its size from the array, so a new table entry shows up here without a count to
// update.
std::span<const Command> AllCommands() {
    return kCommands;
}

// Returns a pointer into the table, or nullptr for an unknown word, which the caller must test
// for.
const Command* FindCommand(std::string_view name) {
    // The string_view comparison looks at the characters, not the pointers, and needs the whole
    // name with matching case: "pos" does not find "position".
    const auto* found = std::find_if(std::begin(kCommands), std::end(kCommands),
                                     [&](const Command& c) { return name == c.name; });
    return found == std::end(kCommands) ? nullptr : found;
}

void ExpectCount(const Args& args, size_t least, size_t most) {
    if (args.size() < least) {
        throw UsageError("missing argument");
    }
    // Being past this test means args[most] exists, and it is the first word too many. With most =
    // 1 and the words "on off", the size is 2 and the message names "off".
    if (args.size() > most) {
        throw UsageError("unexpected argument " + Quoted(args[most]));
    }
}

// This never returns, so callers such as ParseAxis can end on it without a return value.
void BadWord(const std::string& word, const char* expected) {
    throw UsageError(Quoted(word) + " is not " + expected);
}

int32_t ParseAxis(const std::string& word) {
    if (word == "pan") {
        return PTZ_AXIS_PAN;
    }
    if (word == "tilt") {
        return PTZ_AXIS_TILT;
    }
    BadWord(word, "pan or tilt");
}

}  // namespace velomuxctl
