// --json output, read back and checked against the head's state; and the failures that scripts
// see.
#include <gtest/gtest.h>

#include "json_reader.h"
#include "tool_fixture.h"

namespace velomuxctl_test {
namespace {

class Json : public ToolTest {
  protected:
    JsonValue Report(const std::vector<std::string>& args) {
        std::vector<std::string> all{"--json"};
        all.insert(all.end(), args.begin(), args.end());
        const Finished run = Tool(all);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        return ParseJson(run.out);
    }
};

TEST_P(Json, ReportsWhatTheHeadHolds) {
    head.setVersions("MAIN \"7\"", "PAN-2", "TILT-3");
    const JsonValue info = Report({"info"});
    EXPECT_EQ(info["command"].text, "info");
    EXPECT_EQ(info["main"].text, "MAIN \"7\"");
    EXPECT_EQ(info["pan"].text, "PAN-2");
    EXPECT_EQ(info["tilt"].text, "TILT-3");

    head.setSpeedLevel(headsim::kAxisTilt, 3);
    const JsonValue speed = Report({"speed", "tilt"});
    EXPECT_EQ(speed["axis"].text, "tilt");
    EXPECT_EQ(speed["level"].Int(), 3);

    head.setMotorPosition(headsim::kAxisPan, -2);
    head.setMotorPosition(headsim::kAxisTilt, 100000);
    const JsonValue position = Report({"position"});
    EXPECT_EQ(position["pan"].Int(), -2);
    EXPECT_EQ(position["tilt"].Int(), 100000);

    head.setSettingBytes({7, 1, 0, 255});
    const JsonValue settings = Report({"settings"});
    EXPECT_EQ(settings["settingByte0"].Int(), 7);
    EXPECT_EQ(settings["irControl"].Int(), 1);
    EXPECT_EQ(settings["settingByte3"].Int(), 255);

    head.setStatusBytes({0, 1, 0, 0xFF});
    const JsonValue status = Report({"status"});
    ASSERT_EQ(status["flags"].items.size(), 4u);
    EXPECT_EQ(status["flags"][0].Int(), 1);
    EXPECT_EQ(status["flags"][1].Int(), 0);
    EXPECT_EQ(status["flags"][3].Int(), 0);

    head.setSyncMode(1);
    EXPECT_TRUE(Report({"sync"})["on"].boolean);
}

TEST_P(Json, LabelsAndProgramComeBackByteForByte) {
    // Record 0 is reserved; a full label has no terminator; bytes that are not UTF-8 survive as
    // escapes.
    headsim::Bytes table(136, 0);
    const std::string full = "ABCDEFGH";
    std::copy(full.begin(), full.end(), table.begin() + 8 * 1);
    table[0] = 'X';
    table[8 * 2] = 0xFF;
    table[8 * 16] = 'Z';
    head.setMemory(0x7000, table);
    const JsonValue labels = Report({"labels"});
    ASSERT_EQ(labels["labels"].items.size(), 16u);
    EXPECT_EQ(labels["labels"][0]["preset"].Int(), 1);
    EXPECT_EQ(labels["labels"][0]["label"].text, "ABCDEFGH");
    EXPECT_EQ(labels["labels"][1]["label"].text, "\xC3\xBF");  // \u00FF read back as UTF-8
    EXPECT_EQ(labels["labels"][2]["label"].text, "");
    EXPECT_EQ(labels["labels"][15]["label"].text, "Z");

    headsim::Bytes program(48, 0);
    program[0] = 5;
    program[1] = 10;
    program[2] = 2;
    program[45] = 255;  // line 16 keeps a byte the editor would not let anyone type
    head.setMemory(0x7FB4, program);
    const JsonValue show = Report({"autopilot", "show"});
    ASSERT_EQ(show["lines"].items.size(), 16u);
    EXPECT_EQ(show["lines"][0]["line"].Int(), 1);
    EXPECT_EQ(show["lines"][0]["preset"].Int(), 5);
    EXPECT_EQ(show["lines"][0]["wait"].Int(), 10);
    EXPECT_EQ(show["lines"][0]["speed"].Int(), 2);
    EXPECT_EQ(show["lines"][15]["preset"].Int(), 255);

    head.setMemory(0x7FEC, {0x00, 0x0C, 0xAB});
    const JsonValue mem = Report({"mem", "read", "0x7FEC", "3"});
    EXPECT_EQ(mem["address"].Int(), 0x7FEC);
    EXPECT_EQ(mem["hex"].text, "000CAB");
}

TEST_P(Json, FailureNamesClassCodeAndSentence) {
    head.injectFault({headsim::FaultKind::BadChecksum});
    const Finished run = Tool({"--json", "sync"});
    EXPECT_EQ(run.exitStatus, 1);
    const JsonValue report = ParseJson(run.out);
    EXPECT_EQ(report["error"]["class"].Int(), 0);
    EXPECT_EQ(report["error"]["code"].Int(), 1103);
    EXPECT_EQ(report["error"]["message"].text,
              "reading the synchronisation mode: the answer's checksum is wrong (1103), error "
              "class 0");
    EXPECT_NE(run.err.find("the answer's checksum is wrong (1103)"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Lines, Json, ::testing::Values(Line::Serial, Line::Lan), LineName);

TEST(JsonOpen, ALineThatCannotBeOpenedIsAFailureWithTheSystemError) {
    const Finished run = RunTool({"--json", "--device", "/nonexistent/ttyUSB9", "info"});
    EXPECT_EQ(run.exitStatus, 1);
    const JsonValue report = ParseJson(run.out);
    EXPECT_EQ(report["error"]["class"].Int(), 2);
    EXPECT_EQ(report["error"]["code"].Int(), 2);  // ENOENT
    EXPECT_EQ(report["error"]["message"].text,
              "opening /nonexistent/ttyUSB9: No such file or directory (2), error class 2");
}

}  // namespace
}  // namespace velomuxctl_test
