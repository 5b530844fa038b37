// A simulated head reached through the real library, over a pseudo-terminal or TCP loopback.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

#include "fault_outcome.h"
#include "head.h"
#include "link_calls.h"
#include "port_folder.h"
#include "pty_server.h"
#include "tcp_server.h"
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

// Opens through the exports unless told to use a head handle of its own.
class HeadLink {
  public:
    explicit HeadLink(Api api = Api::Exports) : calls(MakeCalls(api)) {
        velomux::testing::SetTransferLimitMs(kTestLimitMs);
    }
    ~HeadLink() {
        calls->DevClose();
        velomux::testing::ResetTransferLimit();
    }

    int32_t Open(Line line) {
        if (line == Line::Serial) {
            pty = std::make_unique<headsim::PtyServer>(head);
            ports.map(kComPort, pty->slavePath());
            return calls->DevOpen(kComPort);
        }
        tcp = std::make_unique<headsim::TcpServer>(head);
        return calls->LanOpen("127.0.0.1", tcp->port());
    }

    // Opens again on the line already served.
    int32_t Reopen() {
        return pty ? calls->DevOpen(kComPort) : calls->LanOpen("127.0.0.1", tcp->port());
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

    std::unique_ptr<LinkCalls> calls;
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

inline LastError ReadLastError(LinkCalls& calls) {
    LastError e;
    calls.GetLastError(&e.errorClass, &e.code);
    return e;
}

// Runs every test on both lines, through the exports and through a head handle.
using LineAndApi = std::tuple<Line, Api>;

inline std::string LineAndApiName(const ::testing::TestParamInfo<LineAndApi>& info) {
    return (std::get<0>(info.param) == Line::Serial ? "Serial_" : "Lan_") +
           ApiName(std::get<1>(info.param));
}

inline auto EveryLineAndApi() {
    return ::testing::Combine(::testing::Values(Line::Serial, Line::Lan),
                              ::testing::Values(Api::Exports, Api::Handle));
}

class ApiLinkTest : public ::testing::TestWithParam<LineAndApi> {
  protected:
    ApiLinkTest() : link_(std::get<1>(GetParam())) {}
    void SetUp() override { ASSERT_EQ(link_.Open(std::get<0>(GetParam())), 0); }

    headsim::Head& head() { return link_.head; }
    LinkCalls& calls() { return *link_.calls; }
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
