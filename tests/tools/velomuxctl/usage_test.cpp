// Command lines the tool refuses: exit status 2, a message that names the fault, and nothing
// reaches the head.
#include <gtest/gtest.h>

#include <fstream>

#include "tool_fixture.h"

namespace velomuxctl_test {
namespace {

// One refused command line. Only a fragment of the refusal is kept, because the cases check it
// with a substring search and the wording around it may vary.
struct UsageCase {
    std::vector<std::string> args;
    std::string message;  // part of what the tool says on standard error
};

// Parameterised by the line, so each test below runs once over the serial line and once over LAN.
// A refusal must not depend on which one is used.
class Usage : public ToolTest {
  protected:
    // The temporary stream is destroyed at the end of its own statement, which flushes and closes
    // the file before the path is handed out. The tool can therefore read the full text as soon as
    // it starts.
    std::string File(const std::string& name, const std::string& text) const {
        const auto path = (files / name).string();
        std::ofstream(path) << text;
        return path;
    }
};

TEST_P(Usage, RefusedCommandLinesSendNothing) {
    std::string program;
    for (int line = 1; line <= 16; ++line) {
        program += std::to_string(line) + (line == 3 ? " 5 10 0\n" : " 0 0 0\n");
    }
    const std::string noSpeed = File("no_speed.txt", program);
    const std::string shortProgram = File("short.txt", "1 1 1 1\n");
    // Two faults at once: the second line has a letter where PRESET belongs, and the remaining
    // lines are absent. The expected message is about the letter, so bad text has to be reported
    // ahead of missing lines.
    const std::string badNumber = File("bad_number.txt", "1 1 1 1\n2 x 0 0\n");

    // Many rows sit one step past a limit. "Türschlo" has 8 characters but 9 bytes, since ü takes
    // two in UTF-8, and a lone C3 is a lead byte with nothing after it. 494 hexadecimal digits
    // make 247 bytes. Parameter memory ends at 65536: 0xFF10 is 65296, and 65296 + 241 = 65537;
    // 0xFF09 is 65289, and 65289 + 248 = 65537. 4294967296 is 2^32, which would turn into 0 if it
    // were cut to 32 bits instead of refused.
    const std::vector<UsageCase> cases = {
        {{"jump"}, "unknown command \"jump\""},
        {{}, "no command given"},
        {{"--verbose", "info"}, "unknown option --verbose"},
        {{"info", "now"}, "info: unexpected argument \"now\""},
        {{"preset"}, "preset: missing argument"},
        {{"preset", "17"}, "preset: N must be a number from 1 to 16, not \"17\""},
        {{"preset", "0"}, "N must be a number from 1 to 16"},
        {{"preset", "three"}, "N must be a number from 1 to 16, not \"three\""},
        {{"preset", "3", "set", "ABCDEFGHI"}, "a label holds at most 8 bytes"},
        {{"preset", "3", "set", "Türschlo"}, "LABEL \"Türschlo\" is 9 bytes long"},
        {{"preset", "3", "set", "\xC3"}, "LABEL must be UTF-8 text"},
        {{"preset", "3", "clear", "X"}, "unexpected argument \"X\""},
        {{"preset", "3", "store"}, "\"store\" is not set or clear"},
        {{"speed", "pan", "5"}, "LEVEL must be a number from 1 to 4, not \"5\""},
        {{"speed", "zoom"}, "\"zoom\" is not pan or tilt"},
        {{"move", "sideways"}, "\"sideways\" is not up, down, left, right"},
        {{"move", "right", "0"}, "SECONDS must be a number above 0"},
        {{"move", "right", "-1"}, "SECONDS must be a number above 0"},
        {{"move", "right", "1e3"}, "SECONDS must be a number above 0"},
        {{"move", "right", "3601"}, "at most 3600"},
        {{"sync", "maybe"}, "\"maybe\" is not on or off"},
        {{"autoreturn", "256"}, "VALUE must be a number from 0 to 255"},
        {{"mem", "read", "0x7000", "249"}, "LENGTH must be a number from 1 to 248"},
        {{"mem", "read", "0x10000", "1"}, "ADDRESS must be a number from 0 to 65535"},
        {{"mem", "read", "0x7000"}, "mem: missing argument"},
        {{"mem", "write", "0x7000", "0G"}, "HEX is not whole pairs of hexadecimal digits"},
        {{"mem", "write", "0x7000", "123"}, "HEX is not whole pairs of hexadecimal digits"},
        {{"mem", "write", "0x7000", ""}, "HEX holds no bytes"},
        {{"mem", "write", "0x7000", std::string(494, 'A')}, "HEX holds 247 bytes"},
        {{"mem", "erase", "0"}, "\"erase\" is not read or write"},
        {{"mem", "write", "0xFFFF", "01 02"},
         "2 bytes at 0xFFFF run past the end of parameter memory at 0xFFFF"},
        {{"mem", "write", "0xFF10", std::string(482, 'A')},
         "241 bytes at 0xFF10 run past the end of parameter memory"},
        {{"mem", "read", "0xFFFF", "2"}, "2 bytes at 0xFFFF run past the end of parameter memory"},
        {{"mem", "read", "0xFF09", "248"}, "248 bytes at 0xFF09 run past the end"},
        {{"position", "set", "pan", "4294967296"}, "POSITION must be a number from -2147483648"},
        {{"autopilot", "load"}, "autopilot: missing argument"},
        {{"autopilot", "load", (files / "absent.txt").string()}, "cannot read"},
        {{"autopilot", "load", noSpeed}, "program line 3 has a preset but no speed level"},
        {{"autopilot", "load", shortProgram}, "program line 2 is missing"},
        {{"autopilot", "load", badNumber}, "text line 2: PRESET must be a number from 0 to 16"},
    };
    for (const UsageCase& c : cases) {
        std::string line;
        for (const auto& a : c.args) {
            line += a + " ";
        }
        // The checks in this loop do not stop the test, so the joined command line is attached to
        // tell which row a failure belongs to.
        SCOPED_TRACE(line);
        const Finished run = Tool(c.args);
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("usage: velomuxctl"), std::string::npos) << run.err;
        // A refusal speaks on standard error only; a script that captures standard output must get
        // nothing.
        EXPECT_EQ(run.out, "");
    }
    // The head's request log builds up over the whole loop, so one look at the end covers every
    // row.
    EXPECT_TRUE(head.requests().empty());
}

// The last byte of parameter memory can be read and written; one past it cannot (above).
TEST_P(Usage, TransfersUpToTheEndOfParameterMemoryAreTaken) {
    // 0xFFFE + 2 = 65536, so the second byte lands on 0xFFFF. The blank between the pairs is
    // accepted as well.
    EXPECT_EQ(Tool({"mem", "write", "0xFFFE", "01 02"}).exitStatus, 0);
    // 0xFF08 is 65288, and 65288 + 248 = 65536: the longest read, placed as high as it can go. One
    // address further is refused.
    EXPECT_EQ(Tool({"mem", "read", "0xFF08", "248"}).exitStatus, 0);
    // Exactly one request for each call, in call order: 0xF5 for the write, then 0xF4 for the
    // read. Neither transfer may be split up.
    EXPECT_EQ(head.commandCodes(), (std::vector<uint8_t>{0xF5, 0xF4}));
}

// An argument of any length is repeated in a message only as a readable head of it with its
// length, and never with the control characters that would drive the terminal, so that a refusal
// stays one short line whatever was typed or pasted.
TEST_P(Usage, ALongArgumentIsCutInTheMessage) {
    // Sevens are digits in decimal and in hexadecimal alike, so this one string can stand in for a
    // number, for HEX data, for a command or for a path.
    const std::string longest(100000, '7');
    const std::string wide = [] {
        std::string text;
        for (int i = 0; i < 1000; ++i) {
            text += "\xC3\xA9";  // é, two bytes: the cut keeps whole characters
        }
        return text;
    }();
    // The limit is 80 bytes of the whole argument, prefix included: "--" leaves room for 78 sevens
    // and "/" for 79, while the length given still counts the prefix (100002 and 100001). For the
    // é text, 80 bytes are 40 characters. An escape character is shown as "?", and the line break
    // at the end of those two messages proves that a short argument gets neither dots nor a
    // length.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"preset", longest},
         "N must be a number from 1 to 16, not \"" + longest.substr(0, 80) +
             "...\" (100000 bytes)"},
        {{longest}, "unknown command \"" + longest.substr(0, 80) + "...\" (100000 bytes)"},
        {{"\x1B[2Jjump"}, "unknown command \"?[2Jjump\"\n"},
        {{"--\x1B[2J"}, "unknown option --?[2J\n"},
        {{"--" + longest, "info"},
         "unknown option --" + longest.substr(0, 78) + "... (100002 bytes)"},
        {{"info", longest},
         "unexpected argument \"" + longest.substr(0, 80) + "...\" (100000 bytes)"},
        {{"move", wide}, "\"" + wide.substr(0, 80) + "...\" (2000 bytes) is not up, down"},
        {{"move", "left", longest}, "not \"" + longest.substr(0, 80) + "...\" (100000 bytes)"},
        {{"mem", "write", "0", longest}, "(\"" + longest.substr(0, 80) + "...\" (100000 bytes))"},
        {{"preset", "1", "set", wide},
         "LABEL \"" + wide.substr(0, 80) + "...\" (2000 bytes) is 2000"},
        {{"autopilot", "load", "/" + longest},
         "cannot read /" + longest.substr(0, 79) + "... (100001 bytes): "},
    };
    for (const auto& c : cases) {
        // Only the start of the expected message labels the case, since some of the arguments are
        // 100000 bytes long.
        SCOPED_TRACE(c.message.substr(0, 40));
        const Finished run = Tool(c.args);
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err.substr(0, 400);
        // The first line must end within 300 bytes. If there is no line break at all, find returns
        // npos, which is far above 300, so that fails too.
        EXPECT_LT(run.err.find('\n'), 300u) << run.err.substr(0, 400);
    }
    EXPECT_TRUE(head.requests().empty());
}

// Covers numbers just outside their range, a host name instead of an address, an option given
// twice even with the same value, both kinds of connection at once, and an option without its
// value. Only the status is compared, as each fault has its own wording.
TEST_P(Usage, ConnectionOptionsAreCheckedBeforeAnythingIsOpened) {
    const std::vector<std::vector<std::string>> cases = {
        {"--com", "0", "info"},
        {"--com", "257", "info"},
        {"--lan", "head.local", "info"},
        {"--lan", "127.0.0.1:0", "info"},
        {"--lan", "127.0.0.1:70000", "info"},
        {"--com", "2", "--com", "2", "info"},
        {"--lan", "127.0.0.1", "--lan", "127.0.0.1:2000", "info"},
        {"--com", "2", "--lan", "127.0.0.1", "autopilot", "save", "program.txt"},
        {"--device"},
    };
    for (const auto& args : cases) {
        // front() and back() need at least one argument in every row; for the lone "--device" both
        // are the same word.
        SCOPED_TRACE(args.front() + " " + args.back());
        const Finished run = RunTool(args, {{"TMPDIR", tmp.string()}});
        EXPECT_EQ(run.exitStatus, 2) << run.err;
    }
    EXPECT_TRUE(head.requests().empty());
}

TEST_P(Usage, HelpForTheProgramAndEachCommand) {
    // Help that was asked for is a success and goes to standard output, whereas the usage text
    // after a refusal goes to standard error.
    const Finished program = RunTool({"--help"});
    EXPECT_EQ(program.exitStatus, 0);
    EXPECT_NE(program.out.find("preset N [set [LABEL]|clear]"), std::string::npos);
    // Both spellings must give the same help. The first element names its type because the element
    // type of the list is deduced from it; the second is then built to match.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"move", "--help"}, {"help", "move"}}) {
        const Finished command = Tool(args);
        EXPECT_EQ(command.exitStatus, 0);
        EXPECT_NE(command.out.find("usage: velomuxctl [OPTION...] move DIRECTION [SECONDS]"),
                  std::string::npos)
            << command.out;
    }
    EXPECT_TRUE(head.requests().empty());
}

TEST_P(Usage, VersionIsThePackageVersionAndSendsNothing) {
    // --version wins over a command that follows it, and --json does not change its form.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--version"}, {"--json", "--version", "info"}}) {
        const Finished run = RunTool(args);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        // The whole output is compared, not a part. The macro must expand to a string literal,
        // because it is joined to its neighbours at compile time.
        EXPECT_EQ(run.out, "velomuxctl " ORBANEL_VERSION "\n");
    }
    EXPECT_TRUE(head.requests().empty());
}

INSTANTIATE_TEST_SUITE_P(Lines, Usage, ::testing::Values(Line::Serial, Line::Lan), LineName);

}  // namespace
}  // namespace velomuxctl_test
