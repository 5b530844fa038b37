// --json output, read back and checked against the head's state; and the failures that scripts
// see.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tool_fixture.h"

namespace velomuxctl_test {
namespace {

class Json : public ToolTest {
  protected:
    // Runs the tool with --json put before the arguments and parses all of its standard output, so
    // any stray text there throws and fails the test.
    nlohmann::json Report(const std::vector<std::string>& args) {
        std::vector<std::string> all{"--json"};
        all.insert(all.end(), args.begin(), args.end());
        const Finished run = Tool(all);
        // ASSERT cannot be used in a function that returns a value; the run goes on to the parse
        // even after a failure.
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        return nlohmann::json::parse(run.out);
    }
};

TEST_P(Json, ReportsWhatTheHeadHolds) {
    // The quotes inside the version must be escaped in the output to come back unchanged.
    head.setVersions("MAIN \"7\"", "PAN-2", "TILT-3");
    nlohmann::json info = Report({"info"});
    EXPECT_EQ(info["command"].get<std::string>(), "info");
    EXPECT_EQ(info["main"].get<std::string>(), "MAIN \"7\"");
    EXPECT_EQ(info["pan"].get<std::string>(), "PAN-2");
    EXPECT_EQ(info["tilt"].get<std::string>(), "TILT-3");

    head.setSpeedLevel(headsim::kAxisTilt, 3);
    nlohmann::json speed = Report({"speed", "tilt"});
    EXPECT_EQ(speed["axis"].get<std::string>(), "tilt");
    EXPECT_EQ(speed["level"].get<long long>(), 3);

    // One negative value and one above 16 bits show that sign and full width survive.
    head.setMotorPosition(headsim::kAxisPan, -2);
    head.setMotorPosition(headsim::kAxisTilt, 100000);
    nlohmann::json position = Report({"position"});
    EXPECT_EQ(position["pan"].get<long long>(), -2);
    EXPECT_EQ(position["tilt"].get<long long>(), 100000);

    // The second byte is reported as irControl, the outer ones by their index. 255 must come back
    // as 255, not as -1.
    head.setSettingBytes({7, 1, 0, 255});
    nlohmann::json settings = Report({"settings"});
    EXPECT_EQ(settings["settingByte0"].get<long long>(), 7);
    EXPECT_EQ(settings["irControl"].get<long long>(), 1);
    EXPECT_EQ(settings["settingByte3"].get<long long>(), 255);

    // The flags are inverted: a zero byte reads as 1, while 1 and 0xFF both read as 0.
    head.setStatusBytes({0, 1, 0, 0xFF});
    nlohmann::json status = Report({"status"});
    // ASSERT, because the indexing below relies on the four entries being there.
    ASSERT_EQ(status["flags"].size(), 4u);
    EXPECT_EQ(status["flags"][0].get<long long>(), 1);
    EXPECT_EQ(status["flags"][1].get<long long>(), 0);
    EXPECT_EQ(status["flags"][3].get<long long>(), 0);

    head.setSyncMode(1);
    EXPECT_TRUE(Report({"sync"})["on"].get<bool>());
}

TEST_P(Json, LabelsAndProgramComeBackByteForByte) {
    // Record 0 is reserved; a full label has no terminator; bytes that are not UTF-8 survive as
    // escapes.
    headsim::Bytes table(136, 0);
    const std::string full = "ABCDEFGH";
    // Record 1 starts at offset 8, and the eight letters fill it completely, so a reader that ran
    // on to a zero byte would take in record 2.
    std::copy(full.begin(), full.end(), table.begin() + 8 * 1);
    // This letter must not appear in the report, whose first entry is preset 1.
    table[0] = 'X';
    table[8 * 2] = 0xFF;
    // The last record: 8 * 16 = 128, the final 8 of the table's 136 bytes.
    table[8 * 16] = 'Z';
    head.setMemory(0x7000, table);
    nlohmann::json labels = Report({"labels"});
    // Entry n of the list belongs to preset n + 1, since record 0 is left out.
    ASSERT_EQ(labels["labels"].size(), 16u);
    EXPECT_EQ(labels["labels"][0]["preset"].get<long long>(), 1);
    EXPECT_EQ(labels["labels"][0]["label"].get<std::string>(), "ABCDEFGH");
    EXPECT_EQ(labels["labels"][1]["label"].get<std::string>(),
              "\xC3\xBF");  // \u00FF read back as UTF-8
    EXPECT_EQ(labels["labels"][2]["label"].get<std::string>(), "");
    EXPECT_EQ(labels["labels"][15]["label"].get<std::string>(), "Z");

    headsim::Bytes program(48, 0);
    program[0] = 5;
    program[1] = 10;
    program[2] = 2;
    program[45] = 255;  // line 16 keeps a byte the editor would not let anyone type
    head.setMemory(0x7FB4, program);
    nlohmann::json show = Report({"autopilot", "show"});
    ASSERT_EQ(show["lines"].size(), 16u);
    EXPECT_EQ(show["lines"][0]["line"].get<long long>(), 1);
    EXPECT_EQ(show["lines"][0]["preset"].get<long long>(), 5);
    EXPECT_EQ(show["lines"][0]["wait"].get<long long>(), 10);
    EXPECT_EQ(show["lines"][0]["speed"].get<long long>(), 2);
    EXPECT_EQ(show["lines"][15]["preset"].get<long long>(), 255);

    // The leading 00 and 0C check that each byte keeps two digits, in capitals and without
    // separators.
    head.setMemory(0x7FEC, {0x00, 0x0C, 0xAB});
    nlohmann::json mem = Report({"mem", "read", "0x7FEC", "3"});
    // The address is reported as a number, not as the hexadecimal text it was given in.
    EXPECT_EQ(mem["address"].get<long long>(), 0x7FEC);
    EXPECT_EQ(mem["hex"].get<std::string>(), "000CAB");
}

TEST_P(Json, FailureNamesClassCodeAndSentence) {
    head.injectFault({headsim::FaultKind::BadChecksum});
    const Finished run = Tool({"--json", "sync"});
    EXPECT_EQ(run.exitStatus, 1);
    nlohmann::json report = nlohmann::json::parse(run.out);
    // Class 0 goes with the tool's own code 1103 here; the failed open further down reports class
    // 2 with a system error number.
    EXPECT_EQ(report["error"]["class"].get<long long>(), 0);
    EXPECT_EQ(report["error"]["code"].get<long long>(), 1103);
    EXPECT_EQ(report["error"]["message"].get<std::string>(),
              "reading the synchronisation mode: the answer's checksum is wrong (1103), error "
              "class 0");
    // With --json the failure is still told on standard error as well, for people reading along.
    EXPECT_NE(run.err.find("the answer's checksum is wrong (1103)"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Lines, Json, ::testing::Values(Line::Serial, Line::Lan), LineName);

// A plain TEST run through RunTool, since no head is needed: the device path does not exist, so
// the run ends at the open.
TEST(JsonOpen, ALineThatCannotBeOpenedIsAFailureWithTheSystemError) {
    const Finished run = RunTool({"--json", "--device", "/nonexistent/ttyUSB9", "info"});
    EXPECT_EQ(run.exitStatus, 1);
    nlohmann::json report = nlohmann::json::parse(run.out);
    EXPECT_EQ(report["error"]["class"].get<long long>(), 2);
    EXPECT_EQ(report["error"]["code"].get<long long>(), 2);  // ENOENT
    // The message is built from the step, the system's text for the error, the code and the class,
    // just as for the checksum failure above.
    EXPECT_EQ(report["error"]["message"].get<std::string>(),
              "opening /nonexistent/ttyUSB9: No such file or directory (2), error class 2");
}

}  // namespace
}  // namespace velomuxctl_test
