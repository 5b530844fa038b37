/*
 * Connects one simulated head to one velomuxctl process and turns the frames between them into
 * text that tests can compare. SetUp makes a temporary folder and serves the head on the line
 * chosen by the test parameter; ConnectOptions then yields the matching option, which Tool and
 * Start put before the command. Tool waits for the result, while Start hands back the running
 * process. TearDown checks the tool's temporary folder before deleting everything.
 */
#include "tool_fixture.h"

#include <cstdio>
#include <cstdlib>

namespace velomuxctl_test {

headsim::Bytes Frame(uint8_t code, const headsim::Bytes& payload) {
    return headsim::requestFrame(code, payload);
}

// Each byte takes three characters, two digits and a separator: "02 80" is read at 0 and 3, giving
// 0x02 and 0x80. A single digit left at the end is ignored.
headsim::Bytes Hex(const std::string& text) {
    headsim::Bytes bytes;
    for (size_t i = 0; i + 1 < text.size(); i += 3) {
        bytes.push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

std::string ToHex(const headsim::Bytes& bytes) {
    std::string text;
    for (const uint8_t b : bytes) {
        char pair[4];
        std::snprintf(pair, sizeof pair, "%02X", b);
        text += (text.empty() ? "" : " ") + std::string(pair);
    }
    return text;
}

void ToolTest::SetUp() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velomuxctl_test.XXXXXX");
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    files = pattern;
    tmp = files / "tmp";
    std::filesystem::create_directory(tmp);
    if (line() == Line::Serial) {
        pty = std::make_unique<headsim::PtyServer>(head);
    } else {
        tcp = std::make_unique<headsim::TcpServer>(head);
    }
}

void ToolTest::TearDown() {
    EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "a private port folder was left behind";
    std::filesystem::remove_all(files);
}

std::vector<std::string> ToolTest::ConnectOptions() const {
    if (line() == Line::Serial) {
        return {"--device", pty->slavePath()};
    }
    return {"--lan", "127.0.0.1:" + std::to_string(tcp->port())};
}

Finished ToolTest::Tool(const std::vector<std::string>& args,
                        std::map<std::string, std::string> env, Output output) const {
    std::vector<std::string> all = ConnectOptions();
    all.insert(all.end(), args.begin(), args.end());
    // emplace leaves an existing key alone, so a TMPDIR or VELOMUX_TRACE given by the caller wins
    // over these defaults.
    env.emplace("TMPDIR", tmp.string());
    env.emplace("VELOMUX_TRACE", "");
    return RunTool(all, env, output);
}

std::unique_ptr<ToolProcess> ToolTest::Start(const std::vector<std::string>& args) const {
    std::vector<std::string> all = ConnectOptions();
    all.insert(all.end(), args.begin(), args.end());
    return std::make_unique<ToolProcess>(
        all, std::map<std::string, std::string>{{"TMPDIR", tmp.string()}, {"VELOMUX_TRACE", ""}});
}

std::vector<std::string> ToolTest::SentFrames() const {
    std::vector<std::string> frames;
    for (const auto& request : head.requests()) {
        frames.push_back(ToHex(request));
    }
    return frames;
}

}  // namespace velomuxctl_test
