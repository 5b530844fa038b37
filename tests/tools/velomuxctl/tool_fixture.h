// The simulated head on a pseudo-terminal (reached with --device) or on TCP loopback (--lan),
// and velomuxctl run against it as a separate process.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "head.h"
#include "pty_server.h"
#include "tcp_server.h"
#include "tool_process.h"

namespace velomuxctl_test {

enum class Line { Serial, Lan };

inline std::string LineName(const ::testing::TestParamInfo<Line>& info) {
    return info.param == Line::Serial ? "Serial" : "Lan";
}

// 02 80 00 code P payload 03 checksum
headsim::Bytes Frame(uint8_t code, const headsim::Bytes& payload = {});
headsim::Bytes Hex(const std::string& text);  // "02 80 00 ..."
std::string ToHex(const headsim::Bytes& bytes);

class ToolTest : public ::testing::TestWithParam<Line> {
  protected:
    void SetUp() override;
    // The tool's private port folders go into a temporary folder of the test's own, which must
    // be empty again after every run.
    void TearDown() override;

    std::vector<std::string> ConnectOptions() const;
    // velomuxctl CONNECTION args..., with the trace off unless `env` says otherwise.
    Finished Tool(const std::vector<std::string>& args, std::map<std::string, std::string> env = {},
                  Output output = Output::Captured) const;
    std::unique_ptr<ToolProcess> Start(const std::vector<std::string>& args) const;
    std::vector<std::string> SentFrames() const;  // what the head received, in hex

    Line line() const { return GetParam(); }

    headsim::Head head;
    std::unique_ptr<headsim::PtyServer> pty;
    std::unique_ptr<headsim::TcpServer> tcp;
    std::filesystem::path tmp;    // TMPDIR of the tool
    std::filesystem::path files;  // the test's own files
};

}  // namespace velomuxctl_test
