// The library on Windows against the simulated head: the frames it sends, and what each
// misbehaviour of the head becomes, over the COM port and over TCP; and the Windows error
// numbers of a failed open.
// Windows Sockets before the rest of the Windows headers.
#include <winsock2.h>

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <functional>
#include <string>

#include "fault_outcome.h"
#include "remote_head.h"
#include "velomux.h"
#include "velomux_testing.h"

namespace velomux_wine {
namespace {

// Short enough to keep the run fast, long enough for Wine's serial emulation on a busy machine.
constexpr int kLimitMs = 500;

enum class Line { Serial, Lan };

using velomux_test::FaultOutcome;
using velomux_test::LastError;
using velomux_test::ReadLastError;

std::string LastErrorText() {
    return ::testing::PrintToString(ReadLastError());
}

// The connection to the head for one test, and its control channel.
class HeadConnection {
  public:
    HeadConnection() : ports_(PortsFromEnvironment()), head_(ports_.control) {
        velomux::testing::SetTransferLimitMs(kLimitMs);
    }
    ~HeadConnection() {
        PTZ_DevClose();
        velomux::testing::ResetTransferLimit();
    }

    int32_t Open(Line line) {
        if (!head_.connected() || !head_.Clear()) {
            ADD_FAILURE() << "no simulated head: run this through scripts/windows.sh";
            return -1;
        }
        return line == Line::Serial ? PTZ_DevOpen(ports_.com)
                                    : PTZ_LanOpen("127.0.0.1", ports_.tcp);
    }

    RemoteHead& head() { return head_; }

  private:
    HeadPorts ports_;
    RemoteHead head_;
};

class LinkTest : public ::testing::TestWithParam<Line> {
  protected:
    void SetUp() override { ASSERT_EQ(connection_.Open(GetParam()), 0) << LastErrorText(); }
    RemoteHead& head() { return connection_.head(); }

  private:
    HeadConnection connection_;
};

std::string LineName(const ::testing::TestParamInfo<Line>& info) {
    return info.param == Line::Serial ? "Serial" : "Lan";
}

struct FrameCase {
    const char* name;
    std::function<int32_t()> call;
    Bytes frame;
};

const FrameCase kWorkedFrames[] = {
    {"MoveUserHP", [] { return PTZ_MoveUserHP(); }, {0x02, 0x80, 0x00, 0x8F, 0x00, 0x03, 0x0E}},
    {"GetSystemInfo",
     [] {
         PtzSystemInfo info{};
         const int32_t result = PTZ_GetSystemInfo(&info);
         EXPECT_STREQ(info.mainVersion, "01.23.0001");
         EXPECT_STREQ(info.tiltVersion, "02.10.0003");
         return result;
     },
     {0x02, 0x80, 0x00, 0x00, 0x00, 0x03, 0x81}},
    {"ActMotorPanRight",
     [] { return PTZ_ActMotor(4, 1); },
     {0x02, 0x80, 0x00, 0x83, 0x02, 0x04, 0x01, 0x03, 0x05}},
    {"EepReadPresetLabels",
     [] {
         uint8_t labels[136];
         return PTZ_EepRead(0x7000, 136, labels);
     },
     {0x02, 0x80, 0x00, 0xF4, 0x03, 0x70, 0x00, 0x88, 0x03, 0x8E}},
};

TEST_P(LinkTest, WorkedFramesGoOutByteForByte) {
    for (const FrameCase& c : kWorkedFrames) {
        ASSERT_TRUE(head().Clear());
        EXPECT_EQ(c.call(), 0) << c.name;
        const auto requests = head().Requests();
        ASSERT_EQ(requests.size(), 1u) << c.name;
        EXPECT_EQ(requests[0], c.frame) << c.name;
    }
}

// The line's limits follow the library's limit from the next call on, however long the line has
// been open: an answer later than the old limit but within the new one is taken.
TEST_P(LinkTest, ALimitChangedOnAnOpenLineHoldsFromTheNextCall) {
    ASSERT_EQ(PTZ_MoveUserHP(), 0) << LastErrorText();
    velomux::testing::SetTransferLimitMs(3 * kLimitMs);
    ASSERT_TRUE(head().Fault("delay 1 0 0 " + std::to_string(2 * kLimitMs)));
    EXPECT_EQ(PTZ_MoveUserHP(), 0) << LastErrorText();
}

INSTANTIATE_TEST_SUITE_P(BothLines, LinkTest, ::testing::Values(Line::Serial, Line::Lan), LineName);

struct FaultCase {
    const char* fault;  // as the head's control channel takes it
    FaultOutcome outcome;
};

void ExpectOutcome(RemoteHead& head, const FaultCase& c) {
    ASSERT_TRUE(head.Clear());
    ASSERT_TRUE(head.Fault(c.fault)) << c.fault;
    velomux_test::ExpectOutcome(c.fault, c.outcome, [&] { return head.Requests().size(); });
}

const FaultCase kSerialCases[] = {
    {"refuse 3", {0, {}, 4}},
    {"refuse 4", {1, {1, PTZ_ERR_REFUSED}, 4}},
    {"silent", {1, {1, PTZ_ERR_TIMEOUT}, 1}},
    {"bad-accept 1 6", {1, {1, PTZ_ERR_BAD_ACCEPT}, 1}},
    {"short", {1, {1, PTZ_ERR_TIMEOUT}, 1}},
    {"bad-mark 1 65", {1, {0, PTZ_ERR_BAD_MARK}, 1}},
    {"wrong-echo", {1, {0, PTZ_ERR_BAD_ECHO}, 1}},
    {"bad-status 1 1", {1, {0, PTZ_ERR_BAD_STATUS}, 1}},
    {"bad-checksum", {1, {0, PTZ_ERR_BAD_CHECKSUM}, 1}},
    {"split 1 2 0 20", {0, {}, 1}},
};

TEST(SerialFaults, EachFaultGivesItsResultAndErrorAndTheLineRecovers) {
    HeadConnection connection;
    ASSERT_EQ(connection.Open(Line::Serial), 0) << LastErrorText();
    for (const FaultCase& c : kSerialCases) {
        ExpectOutcome(connection.head(), c);
        int32_t level = 0;
        EXPECT_EQ(PTZ_GetMotorSpeed(4, &level), 0) << "after " << c.fault;
    }
}

const FaultCase kLanCases[] = {
    {"split 1 1 0 10", {0, {}, 1}},
    {"oversize 1 0 300", {0, {}, 1}},
    {"silent", {1, {1, PTZ_ERR_TIMEOUT}, 1}},
    {"short", {1, {1, PTZ_ERR_TIMEOUT}, 1}},
    {"bad-checksum", {1, {0, PTZ_ERR_BAD_CHECKSUM}, 1}},
    {"close", {1, {1, PTZ_ERR_SYSCALL}, 1}},
};

TEST(LanFaults, EachFaultGivesItsResultAndError) {
    for (const FaultCase& c : kLanCases) {
        HeadConnection connection;  // a closed connection stays closed: each case gets its own
        ASSERT_EQ(connection.Open(Line::Lan), 0) << LastErrorText();
        ExpectOutcome(connection.head(), c);
        if (c.outcome.result == 0) {
            // Pieces gathered, or the surplus thrown away before the next request.
            int32_t position = -1;
            EXPECT_EQ(PTZ_GetMotorPos(4, &position), 0) << "after " << c.fault;
        }
    }
}

TEST(OpenFailures, RecordClassTwoWithTheWindowsErrorNumber) {
    // No COM port of this number exists in the prefix: the error is what Windows says for it.
    const HANDLE probe = CreateFileA("\\\\.\\COM42", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    ASSERT_EQ(probe, INVALID_HANDLE_VALUE);
    const auto missing = static_cast<int32_t>(GetLastError());
    EXPECT_NE(missing, 0);
    EXPECT_EQ(PTZ_DevOpen(42), 1);
    EXPECT_EQ(ReadLastError(), (LastError{PTZ_CLASS_SYSTEM, missing}));

    EXPECT_EQ(PTZ_DevOpen(0), 1);
    EXPECT_EQ(ReadLastError().errorClass, PTZ_CLASS_SYSTEM);
    EXPECT_NE(ReadLastError().code, 0);

    EXPECT_EQ(PTZ_LanOpen("127.0.0.x", 2000), 1);
    EXPECT_EQ(ReadLastError(), (LastError{PTZ_CLASS_SYSTEM, WSAEINVAL}));

    // A port on loopback that nobody listens on: it was free a moment ago.
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&address), &length), 0);
    closesocket(s);
    WSACleanup();
    EXPECT_EQ(PTZ_LanOpen("127.0.0.1", ntohs(address.sin_port)), 1);
    EXPECT_EQ(ReadLastError(), (LastError{PTZ_CLASS_SYSTEM, WSAECONNREFUSED}));
}

}  // namespace
}  // namespace velomux_wine
