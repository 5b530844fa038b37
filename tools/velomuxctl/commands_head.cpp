// Commands about the head as a whole: versions, setting bytes, status, infrared remote control,
// reset, initialisation, synchronisation, speed levels, auto return.
#include <cstdio>
#include <string>

#include "command.h"
#include "link_failure.h"
#include "numbers.h"
#include "velomux.h"

namespace velomuxctl {
namespace {

// Queries or changes settings of the whole head. Each parser checks its words first and converts
// them to plain values, then returns a lambda that captures those values by copy and later runs
// against an open head. In the lambda, Check turns a failed library call into an exception before
// any result is used, so an Outcome is built only from calls that succeeded. Commands with an
// optional value return one of two lambdas: without the value they read, with it they write. After
// a write the report repeats the value sent; it is not read back from the head.
const char* OnOff(int32_t value) {
    return value == 1 ? "on" : "off";
}

// "on" or "off" as 1 or 0.
int32_t ParseSwitch(const std::string& word) {
    if (word == "on") {
        return 1;
    }
    if (word == "off") {
        return 0;
    }
    BadWord(word, "on or off");
}

}  // namespace

// Takes no words, so a stray argument is refused here rather than ignored when the head is already
// open.
Action ParseInfo(const Args& args) {
    ExpectCount(args, 0, 0);
    return [](VelomuxHead* head, const StopSignals&) {
        PtzSystemInfo info{};
        // Check has to come before the first use of info: after a failed call the texts would
        // still be the empty ones from the zero initialisation.
        Check(head, velomux_get_system_info(head, &info), "reading the versions");
        Outcome out{Named("info"), {}};
        out.json.Set("main", info.mainVersion)
            .Set("pan", info.panVersion)
            .Set("tilt", info.tiltVersion);
        out.text = std::string("main board  ") + info.mainVersion + "\npan unit    " +
                   info.panVersion + "\ntilt unit   " + info.tiltVersion + "\n";
        return out;
    };
}

Action ParseSettings(const Args& args) {
    ExpectCount(args, 0, 0);
    return [](VelomuxHead* head, const StopSignals&) {
        PtzSystemSettingInfo info{};
        Check(head, velomux_get_system_setting_info(head, &info), "reading the setting bytes");
        Outcome out{Named("settings"), {}};
        out.json.Set("settingByte0", info.settingByte0)
            .Set("irControl", info.irControl)
            .Set("settingByte2", info.settingByte2)
            .Set("settingByte3", info.settingByte3);
        // The text fits even if each value needed eight hex digits: 61 characters for the first
        // line, 29 for the second and the terminator make 91.
        char line[96];
        std::snprintf(line, sizeof line,
                      "setting bytes            %02X %02X %02X %02X\n"
                      "infrared remote control  %s\n",
                      static_cast<unsigned>(info.settingByte0),
                      static_cast<unsigned>(info.irControl),
                      static_cast<unsigned>(info.settingByte2),
                      static_cast<unsigned>(info.settingByte3), info.irControl != 0 ? "on" : "off");
        out.text = line;
        return out;
    };
}

Action ParseStatus(const Args& args) {
    ExpectCount(args, 0, 0);
    return [](VelomuxHead* head, const StopSignals&) {
        PtzStatusFlags flags{};
        Check(head, velomux_get_ptz_status(head, &flags), "reading the status");
        Outcome out{Named("status"), {}};
        Json::Array array;
        out.text = "status flags";
        // The number of flags comes from the array in the library's struct, so the text and the
        // JSON list follow it in the same order.
        for (const int32_t flag : flags.flag) {
            array.emplace_back(flag);
            out.text += " " + std::to_string(flag);
        }
        out.text += "\n";
        out.json.Set("flags", std::move(array));
        return out;
    };
}

// Reading goes through the general setting bytes, the same call that ParseSettings uses, while
// switching has a library call of its own.
Action ParseIr(const Args& args) {
    ExpectCount(args, 0, 1);
    if (args.empty()) {
        return [](VelomuxHead* head, const StopSignals&) {
            PtzSystemSettingInfo info{};
            Check(head, velomux_get_system_setting_info(head, &info),
                  "reading the infrared remote control");
            Outcome out{Named("ir"), {}};
            // Any value other than 0 counts as on, as in ParseSettings. OnOff would not do here,
            // because it calls only 1 on and would show a value of 2 as off.
            out.json.Set("on", info.irControl != 0);
            out.text = std::string("infrared remote control ") +
                       (info.irControl != 0 ? "on" : "off") + "\n";
            return out;
        };
    }
    // Parsed outside the lambda, so a word other than on or off is refused before anything is
    // sent.
    const int32_t on = ParseSwitch(args[0]);
    return [on](VelomuxHead* head, const StopSignals&) {
        Check(head, velomux_set_ir_control(head, on), "switching the infrared remote control");
        Outcome out{Named("ir"), {}};
        out.json.Set("on", on == 1);
        out.text = std::string("infrared remote control switched ") + OnOff(on) + "\n";
        return out;
    };
}

Action ParseReset(const Args& args) {
    ExpectCount(args, 0, 0);
    // As the panel's RESET: pan, then tilt, both sent even when the first fails.
    return [](VelomuxHead* head, const StopSignals&) {
        // Both results are kept and checked only after the second call. Checking pan at once would
        // throw and leave the tilt axis without its reset.
        const int32_t pan = velomux_exec_motor_hp(head, PTZ_AXIS_PAN);
        const int32_t tilt = velomux_exec_motor_hp(head, PTZ_AXIS_TILT);
        // When both axes fail, the pan failure is the one reported, because this Check throws
        // first.
        Check(head, pan, "resetting the pan axis");
        Check(head, tilt, "resetting the tilt axis");
        return Outcome{Named("reset"), "pan and tilt axes reset\n"};
    };
}

// There is no confirmation step: once the action runs, the request goes straight to the head.
Action ParseInitialize(const Args& args) {
    ExpectCount(args, 0, 0);
    return [](VelomuxHead* head, const StopSignals&) {
        Check(head, velomux_exec_initialize(head), "initialising the head");
        return Outcome{Named("initialize"),
                       "head settings returned to their initial values; restart the head\n"};
    };
}

Action ParseSync(const Args& args) {
    ExpectCount(args, 0, 1);
    if (args.empty()) {
        return [](VelomuxHead* head, const StopSignals&) {
            int32_t mode = 0;
            Check(head, velomux_get_pan_tilt_sync_mode(head, &mode),
                  "reading the synchronisation mode");
            Outcome out{Named("sync"), {}};
            // The raw mode is reported next to the yes-or-no value because only 1 counts as on. A
            // mode of 2 would give "on": false and the text "off (2)", so the number is not lost.
            out.json.Set("mode", mode).Set("on", mode == 1);
            out.text = std::string("pan-tilt synchronisation ") + OnOff(mode) + " (" +
                       std::to_string(mode) + ")\n";
            return out;
        };
    }
    const int32_t mode = ParseSwitch(args[0]);
    return [mode](VelomuxHead* head, const StopSignals&) {
        Check(head, velomux_set_pan_tilt_sync_mode(head, mode), "setting the synchronisation mode");
        Outcome out{Named("sync"), {}};
        out.json.Set("mode", mode).Set("on", mode == 1);
        out.text = std::string("pan-tilt synchronisation switched ") + OnOff(mode) + "\n";
        return out;
    };
}

Action ParseSpeed(const Args& args) {
    ExpectCount(args, 1, 2);
    const int32_t axis = ParseAxis(args[0]);
    // The lambdas run after this function has returned, so they capture a copy of the word and not
    // a reference into args.
    const std::string name = args[0];
    if (args.size() == 1) {
        return [axis, name](VelomuxHead* head, const StopSignals&) {
            int32_t level = 0;
            Check(head, velomux_get_motor_speed(head, axis, &level), "reading the speed level");
            Outcome out{Named("speed"), {}};
            out.json.Set("axis", name).Set("level", level);
            out.text = name + " speed level " + std::to_string(level) + "\n";
            return out;
        };
    }
    // The bounds are the speed levels the command accepts, 1 to 4. Level 0, which a line of the
    // auto pilot program may hold, is refused here.
    const auto level = static_cast<int32_t>(ParseNumber(args[1], 1, 4, "LEVEL"));
    return [axis, name, level](VelomuxHead* head, const StopSignals&) {
        Check(head, velomux_set_motor_speed(head, axis, level), "setting the speed level");
        Outcome out{Named("speed"), {}};
        out.json.Set("axis", name).Set("level", level);
        out.text = name + " speed level set to " + std::to_string(level) + "\n";
        return out;
    };
}

Action ParseAutoReturn(const Args& args) {
    ExpectCount(args, 0, 1);
    if (args.empty()) {
        return [](VelomuxHead* head, const StopSignals&) {
            int32_t value = 0;
            Check(head, velomux_get_auto_return(head, &value), "reading the auto return setting");
            Outcome out{Named("autoreturn"), {}};
            out.json.Set("value", value);
            out.text = "auto return " + std::to_string(value) + "\n";
            return out;
        };
    }
    // The range is that of one byte. The value is passed on as a plain number, without a meaning
    // attached to it.
    const auto value = static_cast<int32_t>(ParseNumber(args[0], 0, 255, "VALUE"));
    return [value](VelomuxHead* head, const StopSignals&) {
        Check(head, velomux_set_auto_return(head, value), "setting auto return");
        Outcome out{Named("autoreturn"), {}};
        out.json.Set("value", value);
        out.text = "auto return set to " + std::to_string(value) + "\n";
        return out;
    };
}

}  // namespace velomuxctl
