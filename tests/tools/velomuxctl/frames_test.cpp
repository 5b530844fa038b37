// Each command line and the exact frames the head receives for it, over both lines.
#include <gtest/gtest.h>

#include "tool_fixture.h"

namespace velomuxctl_test {
namespace {

using headsim::Bytes;

// One row of the table: the arguments after the tool's name, and the complete frames expected for
// them, in the order they are sent.
struct FramesCase {
    std::vector<std::string> args;
    std::vector<Bytes> frames;
};

// The payload byte of a stop names the axis, 0x00 for tilt and 0x04 for pan, so stopping both
// takes two frames.
const Bytes kStopTilt = Frame(0x84, {0x00});
const Bytes kStopPan = Frame(0x84, {0x04});

// Rows given as Hex spell out the whole frame, so they check the envelope without the Frame
// helper. In 02 80 00 8F 00 03 0E the command is 8F, the payload count 00, and the last byte is
// the XOR of all bytes before it. The other rows give only command and payload.
std::vector<FramesCase> Cases() {
    // Numbers go out high byte first and negative ones in two's complement, so tilt -2 becomes FF
    // FF FF FE, after the axis and the optional 7. Label records are filled with zeros to 8 bytes:
    // preset 16 lies at 0x7000 + 8 * 16 = 0x7080. The labels command reads 0x88 = 136 bytes, which
    // is 17 records including record 0.
    return {
        {{"info"}, {Hex("02 80 00 00 00 03 81")}},
        {{"settings"}, {Frame(0x10)}},
        {{"status"}, {Frame(0x8B)}},
        {{"position"}, {Frame(0x82, {0x04}), Frame(0x82, {0x00})}},
        {{"position", "set", "pan", "0x1234"}, {Frame(0x81, {0x04, 0, 0, 0, 0x12, 0x34})}},
        {{"position", "set", "tilt", "-2", "7"}, {Frame(0x81, {0x00, 7, 0xFF, 0xFF, 0xFF, 0xFE})}},
        {{"pt-position"}, {Frame(0x98)}},
        {{"pt-position", "set", "1", "2", "3"}, {Frame(0x8C, {3, 0, 0, 0, 1, 0, 0, 0, 2})}},
        // The pad's frames; both axes stopped, tilt first.
        {{"move", "right", "0.05"}, {Hex("02 80 00 83 02 04 01 03 05"), kStopTilt, kStopPan}},
        {{"move", "up-right", "0.05"}, {Hex("02 80 00 83 02 07 11 03 16"), kStopTilt, kStopPan}},
        {{"move", "down-left", "0.05"}, {Frame(0x83, {0x07, 0x00}), kStopTilt, kStopPan}},
        {{"move", "up", "0.05"}, {Frame(0x83, {0x00, 0x01}), kStopTilt, kStopPan}},
        {{"stop"}, {kStopTilt, kStopPan}},
        {{"home"}, {Hex("02 80 00 8F 00 03 0E")}},
        {{"home", "set"}, {Frame(0x8E, {1})}},
        {{"home", "clear"}, {Frame(0x8E, {0})}},
        {{"preset", "16"}, {Frame(0x92, {16})}},
        // As the panel's PRESET dialog: the position, the label record of preset n at
        // 0x7000 + 8n, one commit.
        {{"preset", "3", "set", "DOOR"},
         {Frame(0x91, {3, 1}), Frame(0xF5, {0x70, 0x18, 8, 'D', 'O', 'O', 'R', 0, 0, 0, 0}),
          Hex("02 80 00 F6 00 03 77")}},
        {{"preset", "0x9", "set", "ABCDEFGH"},
         {Frame(0x91, {9, 1}), Frame(0xF5, {0x70, 0x48, 8, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}),
          Frame(0xF6)}},
        {{"preset", "1", "set"},
         {Frame(0x91, {1, 1}), Frame(0xF5, {0x70, 0x08, 8, 0, 0, 0, 0, 0, 0, 0, 0}), Frame(0xF6)}},
        {{"preset", "16", "clear"},
         {Frame(0x91, {16, 0}), Frame(0xF5, {0x70, 0x80, 8, 0, 0, 0, 0, 0, 0, 0, 0}), Frame(0xF6)}},
        {{"labels"}, {Hex("02 80 00 F4 03 70 00 88 03 8E")}},
        {{"speed", "pan"}, {Frame(0x85, {0x04})}},
        {{"speed", "tilt", "4"}, {Frame(0x86, {0x00, 0x04})}},
        {{"sync"}, {Frame(0x99)}},
        {{"sync", "on"}, {Frame(0x9A, {1})}},
        {{"ir", "off"}, {Frame(0x12, {0})}},
        {{"ir"}, {Frame(0x10)}},
        {{"reset"}, {Frame(0x80, {0x04}), Frame(0x80, {0x00})}},
        {{"initialize"}, {Frame(0x19)}},
        {{"autoreturn"}, {Frame(0x95)}},
        {{"autoreturn", "200"}, {Frame(0x96, {200})}},
        {{"autopilot", "show"}, {Hex("02 80 00 F4 03 7F B4 30 03 8D")}},
        {{"autopilot", "run"}, {Frame(0x97, {2, 0, 0, 0, 0, 0, 0, 0, 0})}},
        {{"autopilot", "stop"}, {Frame(0x97, {0, 0, 0, 0, 0, 0, 0, 0, 0})}},
        {{"mem", "read", "0x7FED", "1"}, {Frame(0xF4, {0x7F, 0xED, 1})}},
        {{"mem", "read", "32512", "248"}, {Frame(0xF4, {0x7F, 0x00, 248})}},
        // A write alone is not committed.
        {{"mem", "write", "0x7FED", "05"}, {Hex("02 80 00 F5 04 7F ED 01 05 03 E6")}},
        {{"mem", "write", "0x0300", "02 04:20-40"},
         {Frame(0xF5, {0x03, 0x00, 4, 2, 4, 0x20, 0x40})}},
        {{"commit"}, {Hex("02 80 00 F6 00 03 77")}},
    };
}

// Adds nothing to ToolTest; the separate name lets these tests be instantiated over the lines on
// their own.
class Frames : public ToolTest {};

TEST_P(Frames, EachCommandLineSendsExactlyItsFrames) {
    for (const FramesCase& c : Cases()) {
        std::string line;
        for (const auto& a : c.args) {
            line += a + " ";
        }
        SCOPED_TRACE(line);
        // All rows share one head, so without this the frames of earlier rows would be compared
        // too.
        head.clearRequests();
        const Finished run = Tool(c.args);
        // EXPECT rather than ASSERT, so that one bad row does not hide the result of the rows
        // after it.
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.err, "") << "nothing on standard error without the trace";
        std::vector<std::string> expected;
        for (const Bytes& frame : c.frames) {
            expected.push_back(ToHex(frame));
        }
        // Whole lists are compared, so an extra, missing or reordered frame fails the row. As hex
        // text, a mismatch can be read directly.
        EXPECT_EQ(SentFrames(), expected);
    }
}

TEST_P(Frames, PresetWritesTheLabelTheReadBackShows) {
    ASSERT_EQ(Tool({"preset", "3", "set", "Tür 1"}).exitStatus, 0);
    EXPECT_TRUE(head.presetStored(3));
    // Preset 3 has its record at 0x7000 + 8 * 3 = 0x7018. The ü takes two bytes in UTF-8, so the
    // label's five characters fill six bytes and two zeros remain.
    EXPECT_EQ(head.committedMemory(0x7018, 8), Bytes({'T', 0xC3, 0xBC, 'r', ' ', '1', 0, 0}));
    EXPECT_EQ(head.committedMemory(0x7000, 8), Bytes(8, 0)) << "record 0 is never written";

    const Finished labels = Tool({"labels"});
    // The newline directly after the label shows that the zero filling is not printed.
    EXPECT_NE(labels.out.find(" 3  Tür 1\n"), std::string::npos) << labels.out;
}

// A failed step ends the operation: nothing is committed after a write the head did not take,
// and the exit status tells.
TEST_P(Frames, PresetStopsAtTheFirstFailure) {
    head.injectFault({headsim::FaultKind::Noise});  // the preset itself is stored
    // Faults are used up one per request, in order. The noise above takes the 0x91 request, which
    // still succeeds, so this one meets the label write 0xF5.
    head.injectFault({headsim::FaultKind::BadStatus, 1, 1});
    const Finished run = Tool({"preset", "4", "set", "GATE"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.err.find("writing the preset label: the head did not carry out the command "
                           "(1102), error class 0"),
              std::string::npos)
        << run.err;
    // Exactly two requests also means that the failed write is not sent again.
    EXPECT_EQ(head.commandCodes(), (std::vector<uint8_t>{0x91, 0xF5})) << "no commit follows";
    EXPECT_EQ(head.commitCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Lines, Frames, ::testing::Values(Line::Serial, Line::Lan), LineName);

}  // namespace
}  // namespace velomuxctl_test
