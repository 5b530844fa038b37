// A simulated head reached through the real library, over a pseudo-terminal or TCP loopback.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fault_outcome.h"
#include "headsim.h"
#include "velomux.h"
#include "velomux_testing.h"

namespace velomux_test {

enum class Line { Serial, Lan };

inline std::string LineName(const ::testing::TestParamInfo<Line>& info) {
    return info.param == Line::Serial ? "Serial" : "Lan";
}

constexpr int kComPort = 7;
// Short enough to keep the suite fast, long enough for a loaded machine under sanitizers.
constexpr int kTestLimitMs = 300;

class HeadLink {
  public:
    HeadLink() { velomux::testing::SetTransferLimitMs(kTestLimitMs); }
    ~HeadLink() {
        PTZ_DevClose();
        velomux::testing::ResetTransferLimit();
    }

    int32_t Open(Line line) {
        if (line == Line::Serial) {
            pty = std::make_unique<headsim::PtyServer>(head);
            ports.map(kComPort, pty->slavePath());
            return PTZ_DevOpen(kComPort);
        }
        tcp = std::make_unique<headsim::TcpServer>(head);
        return PTZ_LanOpen("127.0.0.1", tcp->port());
    }

    // The head goes away while the library still holds the line.
    void Vanish() {
        if (pty) {
            pty->vanish();
        }
        if (tcp) {
            tcp->dropClient();
        }
    }

    headsim::Head head;
    headsim::PortFolder ports;
    std::unique_ptr<headsim::PtyServer> pty;
    std::unique_ptr<headsim::TcpServer> tcp;
};

// Runs every test on both lines.
class LinkTest : public ::testing::TestWithParam<Line> {
  protected:
    void SetUp() override { ASSERT_EQ(link_.Open(GetParam()), 0); }

    headsim::Head& head() { return link_.head; }
    HeadLink link_;
};

inline headsim::Bytes Hex(std::initializer_list<int> bytes) {
    headsim::Bytes out;
    for (int b : bytes) {
        out.push_back(static_cast<uint8_t>(b));
    }
    return out;
}

}  // namespace velomux_test
