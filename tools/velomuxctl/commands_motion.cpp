// Motion: continuous moves that the tool always stops, stop, home position and axis positions.
#include <chrono>
#include <cstdio>
#include <string>

#include "command.h"
#include "link_failure.h"
#include "numbers.h"
#include "stop_signals.h"
#include "velomux.h"

namespace velomuxctl {
namespace {

// Drives the axes and makes sure that a continuous move ends. ParseMove looks a direction word up
// in a table of axis and value, starts the motion, waits for the time or a stop signal, and calls
// StopBoth on success and on a link failure alike. ParseStop uses the same StopBoth by itself. The
// home and position commands send single requests and do not wait for the head to arrive.
// Arguments are converted before the lambdas are made, so these hold plain values and no reference
// to the words.
struct Direction {
    const char* name;
    int32_t axis;
    // For one axis, 1 means up or right and 0 means down or left. For both axes the high hex digit
    // is the tilt value and the low one the pan value: up-left is 1 and 0, so 0x10, and down-right
    // is 0 and 1, so 0x01.
    int32_t value;
};

// As the panel's direction pad.
constexpr Direction kDirections[] = {
    {"up", PTZ_AXIS_TILT, 1},           {"down", PTZ_AXIS_TILT, 0},
    {"left", PTZ_AXIS_PAN, 0},          {"right", PTZ_AXIS_PAN, 1},
    {"up-left", PTZ_AXIS_BOTH, 0x10},   {"up-right", PTZ_AXIS_BOTH, 0x11},
    {"down-left", PTZ_AXIS_BOTH, 0x00}, {"down-right", PTZ_AXIS_BOTH, 0x01},
};

// Applies only when SECONDS is given; a move without it has no time limit and ends at a signal.
constexpr double kLongestMoveSeconds = 3600;

// Both axes, tilt first, as the pad does on release. Both are sent even when the first fails.
void StopBoth(VelomuxHead* head) {
    // The result is stored and not checked yet: an exception here would skip the pan stop and
    // leave that axis turning.
    const int32_t tilt = velomux_stop_motor(head, PTZ_AXIS_TILT);
    const int32_t pan = velomux_stop_motor(head, PTZ_AXIS_PAN);
    // If both stops failed, only the tilt failure is reported, since this Check throws first.
    Check(head, tilt, "stopping the tilt axis");
    Check(head, pan, "stopping the pan axis");
}

// An overload next to the command parser of the same name, told apart by its parameters. It takes
// the full signed 32-bit range, so negative positions are accepted, and "what" names the argument
// at fault.
int32_t ParsePosition(const std::string& text, const char* what) {
    return static_cast<int32_t>(ParseNumber(text, INT32_MIN, INT32_MAX, what));
}

}  // namespace

Action ParseMove(const Args& args) {
    ExpectCount(args, 1, 2);
    const Direction* direction = nullptr;
    for (const Direction& d : kDirections) {
        if (args[0] == d.name) {
            // The pointer leads into the constant table, not to a local copy, so the lambda can
            // still use it after the parser has returned.
            direction = &d;
        }
    }
    if (direction == nullptr) {
        BadWord(args[0], "up, down, left, right, up-left, up-right, down-left or down-right");
    }
    // Kept apart from the duration, because the zero used when SECONDS is missing could not be
    // told from a real time.
    const bool timed = args.size() == 2;
    const auto duration =
        timed ? ParseSeconds(args[1], kLongestMoveSeconds) : std::chrono::microseconds(0);
    return [direction, timed, duration](VelomuxHead* head, const StopSignals& signals) {
        // Whatever happens from here on, the head is told to stop: an answer that got lost does
        // not mean the head did not start.
        bool interrupted = false;
        try {
            // Inside the try block because a failed start also has to lead to a stop.
            Check(head, velomux_act_motor(head, direction->axis, direction->value),
                  "starting the motion");
            if (timed) {
                // Wait returns true when the full time has passed and false when a signal cut it
                // short, hence the negation.
                interrupted = !signals.Wait(duration);
            } else {
                signals.WaitForever();
                interrupted = true;
            }
        } catch (const LinkFailure&) {
            // The stop can fail on the same broken line. Its failure is swallowed here so that it
            // does not replace the one being handled.
            try {
                StopBoth(head);
            } catch (const LinkFailure&) {
                // The first failure is the one to report.
            }
            // Passes on the original failure, so the command still fails even if the stop worked.
            throw;
        }
        // Outside the try block, so a failed stop is reported as a failure itself, and StopBoth is
        // not run a second time.
        StopBoth(head);
        Outcome out{Named("move"), {}};
        out.json.Set("direction", direction->name);
        if (timed) {
            // The duration is held in microseconds and reported in seconds, so 1500000 becomes
            // 1.5. It is the time asked for, even when a signal ended the move earlier.
            out.json.Set("seconds", std::chrono::duration<double>(duration).count());
        }
        // "stopped" can be a constant true, because this line is reached only after both stop
        // requests succeeded.
        out.json.Set("interrupted", interrupted).Set("stopped", true);
        char line[96];
        if (timed && !interrupted) {
            std::snprintf(line, sizeof line, "moved %s for %g s, stopped\n", direction->name,
                          std::chrono::duration<double>(duration).count());
        } else {
            std::snprintf(line, sizeof line, "moved %s until interrupted, stopped\n",
                          direction->name);
        }
        out.text = line;
        return out;
    };
}

Action ParseStop(const Args& args) {
    ExpectCount(args, 0, 0);
    return [](VelomuxHead* head, const StopSignals&) {
        StopBoth(head);
        return Outcome{Named("stop"), "stopped\n"};
    };
}

Action ParseHome(const Args& args) {
    ExpectCount(args, 0, 1);
    if (args.empty()) {
        return [](VelomuxHead* head, const StopSignals&) {
            // The action ends once the request has succeeded and does not wait for the movement,
            // which is why the text says "moving".
            Check(head, velomux_move_user_hp(head), "moving to the home position");
            return Outcome{Named("home"), "moving to the home position\n"};
        };
    }
    if (args[0] != "set" && args[0] != "clear") {
        BadWord(args[0], "set or clear");
    }
    const int32_t set = args[0] == "set" ? 1 : 0;
    return [set](VelomuxHead* head, const StopSignals&) {
        Check(head, velomux_set_user_hp(head, set),
              set == 1 ? "setting the home position" : "clearing the home position");
        Outcome out{Named("home"), set == 1 ? "home position set\n" : "home position cleared\n"};
        out.json.Set("set", set == 1);
        return out;
    };
}

Action ParsePosition(const Args& args) {
    ExpectCount(args, 0, 4);
    // Everything that does not start with "set" is a read, with at most one word. "position pan 5"
    // is therefore refused with "5" as the surplus argument.
    if (args.empty() || args[0] != "set") {
        ExpectCount(args, 0, 1);
        const bool both = args.empty();
        // The 0 is only a filler: the loop tests "both" first and then never looks at this value.
        const int32_t only = both ? 0 : ParseAxis(args[0]);
        return [both, only](VelomuxHead* head, const StopSignals&) {
            Outcome out{Named("position"), {}};
            for (const int32_t axis : {PTZ_AXIS_PAN, PTZ_AXIS_TILT}) {
                if (!both && axis != only) {
                    continue;
                }
                int32_t position = 0;
                Check(head, velomux_get_motor_pos(head, axis, &position),
                      "reading the axis position");
                const char* name = axis == PTZ_AXIS_PAN ? "pan" : "tilt";
                // The axis name is the JSON key, so a read of one axis reports just that member,
                // and a full read reports pan and tilt.
                out.json.Set(name, position);
                out.text += std::string(name) + (axis == PTZ_AXIS_PAN ? "   " : "  ") +
                            std::to_string(position) + "\n";
            }
            return out;
        };
    }
    // Stricter than the first count: "set" needs an axis and a position, which also makes args[1]
    // and args[2] valid below.
    ExpectCount(args, 3, 4);
    const int32_t axis = ParseAxis(args[1]);
    const std::string name = args[1];
    const int32_t position = ParsePosition(args[2], "POSITION");
    const auto extra =
        args.size() == 4 ? static_cast<int32_t>(ParseNumber(args[3], 0, 255, "EXTRA")) : 0;
    return [axis, name, position, extra](VelomuxHead* head, const StopSignals&) {
        // EXTRA goes before the position in the call, the reverse of the command line. Both are
        // integers, so the compiler would not notice a swap.
        Check(head, velomux_set_motor_pos(head, axis, extra, position),
              "setting the axis position");
        Outcome out{Named("position"), {}};
        out.json.Set("axis", name).Set("position", position).Set("extra", extra);
        out.text = name + " position set to " + std::to_string(position) + "\n";
        return out;
    };
}

Action ParsePtPosition(const Args& args) {
    ExpectCount(args, 0, 4);
    if (args.empty()) {
        return [](VelomuxHead* head, const StopSignals&) {
            int32_t first = 0;
            int32_t second = 0;
            Check(head, velomux_get_pt_pos(head, &first, &second), "reading the pan-tilt position");
            Outcome out{Named("pt-position"), {}};
            // The two values keep neutral names here; the code does not assign either of them to
            // an axis.
            out.json.Set("first", first).Set("second", second);
            out.text =
                "first   " + std::to_string(first) + "\nsecond  " + std::to_string(second) + "\n";
            return out;
        };
    }
    if (args[0] != "set") {
        BadWord(args[0], "set");
    }
    // Counts the word "set" too, so 3 words mean no EXTRA, which is then sent as 0, and 4 words
    // include it.
    ExpectCount(args, 3, 4);
    const int32_t first = ParsePosition(args[1], "FIRST");
    const int32_t second = ParsePosition(args[2], "SECOND");
    const auto extra =
        args.size() == 4 ? static_cast<int32_t>(ParseNumber(args[3], 0, 255, "EXTRA")) : 0;
    return [first, second, extra](VelomuxHead* head, const StopSignals&) {
        Check(head, velomux_set_pt_pos(head, extra, first, second),
              "setting the pan-tilt position");
        Outcome out{Named("pt-position"), {}};
        out.json.Set("first", first).Set("second", second).Set("extra", extra);
        out.text = "pan-tilt position set to " + std::to_string(first) + " " +
                   std::to_string(second) + "\n";
        return out;
    };
}

}  // namespace velomuxctl
