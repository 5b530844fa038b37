// Presets: move to one, store or clear it with its label record, and list the labels. Storing and
// clearing write the label record and commit exactly as the panel's PRESET dialog does.
#include <array>
#include <cstring>
#include <string>

#include "command.h"
#include "link_failure.h"
#include "numbers.h"
#include "support/head_memory.h"
#include "velomux.h"

namespace velomuxctl {
namespace {

using LabelRecord = std::array<uint8_t, kPresetLabelWidth>;

// `label` must be no longer than the record, because the copy is sized by the label; ParsePreset
// hands kPresetLabelWidth to ParseLabel for this. The bytes after a shorter label stay NUL, and a
// label of full width leaves no NUL at all.
LabelRecord MakeRecord(const std::string& label) {
    LabelRecord record{};
    std::memcpy(record.data(), label.data(), label.size());
    return record;
}

// Bytes up to the first NUL, at most the record's width.
std::string LabelOf(const uint8_t* record) {
    size_t length = 0;
    // The width is tested first, so a record filled to its last byte is not read beyond its end.
    while (length < kPresetLabelWidth && record[length] != 0) {
        ++length;
    }
    return std::string(reinterpret_cast<const char*>(record), length);
}

}  // namespace

// All words are checked here, before a head is involved; the returned action holds its values by
// copy because it runs after this call has returned.
Action ParsePreset(const Args& args) {
    ExpectCount(args, 1, 3);
    const auto preset = static_cast<int32_t>(ParseNumber(args[0], 1, kPresetCount, "N"));
    if (args.size() == 1) {
        return [preset](VelomuxHead* head, const StopSignals&) {
            Check(head, velomux_move_preset_pos(head, preset), "moving to the preset");
            Outcome out{Named("preset"), "moving to preset " + std::to_string(preset) + "\n"};
            out.json.Set("preset", preset);
            return out;
        };
    }
    if (args[1] != "set" && args[1] != "clear") {
        BadWord(args[1], "set or clear");
    }
    const bool set = args[1] == "set";
    // The first count allowed one to three words; now that the verb is known, "3 clear DOOR" is
    // refused, since clear takes exactly two.
    ExpectCount(args, 2, set ? 3 : 2);
    const std::string label = args.size() == 3 ? ParseLabel(args[2], kPresetLabelWidth) : "";
    return [preset, set, label](VelomuxHead* head, const StopSignals&) {
        // For clear, and for set without a label, the label is empty and the record all NULs, so
        // the write below wipes the label stored before.
        const LabelRecord record = MakeRecord(label);
        Check(head, velomux_set_preset_pos(head, preset, set ? 1 : 0),
              set ? "storing the preset" : "clearing the preset");
        // Check throws on failure, so a preset that could not be stored or cleared leaves its
        // label record untouched.
        Check(head,
              velomux_eep_write(head, PresetLabelRecord(preset).address, kPresetLabelWidth,
                                record.data()),
              "writing the preset label");
        // The commit comes last, after the write it is to commit, and is skipped when that write
        // fails.
        Check(head, velomux_eep_burn(head), "committing the preset label");
        Outcome out{Named("preset"), {}};
        out.json.Set("preset", preset).Set("set", set).Set("label", label);
        // Preset 4 with label DOOR gives: preset 4 set, label "DOOR"; without a label it gives:
        // preset 4 set.
        out.text = "preset " + std::to_string(preset) +
                   (set ? " set" + (label.empty() ? std::string() : ", label \"" + label + "\"")
                        : std::string(" cleared")) +
                   "\n";
        return out;
    };
}

Action ParseLabels(const Args& args) {
    ExpectCount(args, 0, 0);
    return [](VelomuxHead* head, const StopSignals&) {
        // The table is read whole, reserved record 0 included, so a preset's number is also its
        // record's index.
        std::array<uint8_t, kPresetLabelTable.length> table{};
        Check(head,
              velomux_eep_read(head, kPresetLabelTable.address, kPresetLabelTable.length,
                               table.data()),
              "reading the preset labels");
        Outcome out{Named("labels"), {}};
        Json::Array labels;
        for (int preset = 1; preset <= kPresetCount; ++preset) {
            // Counting from 1 skips the reserved record: preset 1 starts one record width into the
            // table.
            const std::string label = LabelOf(table.data() + kPresetLabelWidth * preset);
            Json entry;
            // JSON takes the label's bytes as read, since serializing escapes them; the text line
            // below passes them through Printable instead.
            entry.Set("preset", preset).Set("label", label);
            labels.push_back(std::move(entry));
            out.text +=
                (preset < 10 ? " " : "") + std::to_string(preset) + "  " + Printable(label) + "\n";
        }
        out.json.Set("labels", std::move(labels));
        return out;
    };
}

}  // namespace velomuxctl
