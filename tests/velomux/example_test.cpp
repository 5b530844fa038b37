// The example program of docs/library.md, run as a program against two simulated heads: one on a
// pseudo-terminal mapped as a COM port, one on TCP loopback, each driven from a thread of its own.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "headsim.h"

namespace {

std::string RunExample(const std::string& arguments, int& status) {
    const std::string command = std::string(TWO_HEADS_PATH) + " " + arguments;
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    if (pipe == nullptr) {
        status = -1;
        return out;
    }
    char buffer[256];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, n);
    }
    const int raw = pclose(pipe);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

TEST(Example, TwoHeadsFromTwoThreads) {
    headsim::Head serial;
    headsim::Head lan;
    lan.setVersions("LAN-HEAD", "02.10.0002", "02.10.0003");
    headsim::PtyServer pty(serial);
    headsim::TcpServer tcp(lan);
    headsim::PortFolder ports;  // the example finds COM 4 through $VELOMUX_PORTS
    ports.map(4, pty.slavePath());

    int status = -1;
    const std::string lanName = "127.0.0.1:" + std::to_string(tcp.port());
    const std::string out = RunExample("4 " + lanName, status);
    EXPECT_EQ(status, 0) << out;

    const std::vector<uint8_t> codes{0x00, 0x83, 0x84, 0x84, 0x82};
    for (headsim::Head* head : {&serial, &lan}) {
        EXPECT_EQ(head->commandCodes(), codes);
        const auto requests = head->requests();
        ASSERT_EQ(requests.size(), codes.size());
        EXPECT_EQ(requests[2], headsim::requestFrame(0x84, {0x00})) << "tilt stops first";
        EXPECT_EQ(requests[3], headsim::requestFrame(0x84, {0x04}));
        EXPECT_GT(head->motorPosition(headsim::kAxisPan), 0) << "the pan axis turned right";
        EXPECT_EQ(head->motionDirection(headsim::kAxisPan), -1);
    }
    EXPECT_EQ(out, "COM4: head 01.23.0001, pan at " +
                       std::to_string(serial.motorPosition(headsim::kAxisPan)) + "\n" + lanName +
                       ": head LAN-HEAD, pan at " +
                       std::to_string(lan.motorPosition(headsim::kAxisPan)) + "\n");
}

// A head that cannot be opened is reported; the other head is driven all the same.
TEST(Example, AHeadThatCannotBeOpenedIsReported) {
    headsim::Head lan;
    headsim::TcpServer tcp(lan);
    headsim::PortFolder ports;  // COM5 names a device that does not exist
    ports.map(5, "/nonexistent/tty");
    int status = -1;
    const std::string out = RunExample("5 127.0.0.1:" + std::to_string(tcp.port()), status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("COM5: opening failed, error class 2 code 2\n"), std::string::npos) << out;
    EXPECT_EQ(lan.commandCodes(), (std::vector<uint8_t>{0x00, 0x83, 0x84, 0x84, 0x82}));
}

}  // namespace
