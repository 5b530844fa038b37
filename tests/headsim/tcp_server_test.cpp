// The head on TCP loopback, spoken to with raw bytes.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <thread>

#include "served_head.h"
#include "tcp_server.h"

namespace headsim_test {
namespace {

using headsim::FaultKind;
using headsim::Head;
using headsim::TcpServer;
using Clock = std::chrono::steady_clock;

// The port is asked of the server, which the base SetUp has built by the time it calls OpenLine.
class TcpTest : public ServedHeadTest<TcpServer> {
  protected:
    int OpenLine() override { return ConnectLoopback(server->port()); }
};

TEST_F(TcpTest, AnswersAFrameThatArrivesInPieces) {
    // The cut falls after 02 80, the two bytes that mark a request, so the server must keep them
    // until the rest comes.
    WriteAll(fd, Bytes(kGetPanSpeed.begin(), kGetPanSpeed.begin() + 2));
    std::this_thread::sleep_for(milliseconds(20));
    WriteAll(fd, Bytes(kGetPanSpeed.begin() + 2, kGetPanSpeed.end()));
    EXPECT_EQ(ReadBytes(fd, kPanSpeedIs1.size(), kLimit), kPanSpeedIs1);
    EXPECT_EQ(head.requests(), std::vector<Bytes>{kGetPanSpeed});
}

TEST_F(TcpTest, AnswersTwoFramesSentTogether) {
    Bytes both = kGetPanSpeed;
    const Bytes sync = Request(0x99);
    both.insert(both.end(), sync.begin(), sync.end());
    // One write carries both frames, so the server may find the second behind the first in a
    // single read. The answers must come in the order of the requests.
    WriteAll(fd, both);
    Bytes expected = kPanSpeedIs1;
    const Bytes syncIs0 = Response(0x99, 0, {0});
    expected.insert(expected.end(), syncIs0.begin(), syncIs0.end());
    EXPECT_EQ(ReadBytes(fd, expected.size(), kLimit), expected);
    EXPECT_EQ(head.commandCodes(), Hex({0x85, 0x99}));
}

TEST_F(TcpTest, OversizeAppendsItsExtraBytes) {
    head.injectFault({FaultKind::Oversize, 1, 0, 300});
    WriteAll(fd, kGetPanSpeed);
    // Asks for one byte more than the 309 expected, so the read runs to its limit and a surplus
    // byte would show in the size.
    const Bytes got = ReadBytes(fd, 9 + 300 + 1, milliseconds(300));
    ASSERT_EQ(got.size(), 309u);
    EXPECT_EQ(Bytes(got.begin(), got.begin() + 9), kPanSpeedIs1);
}

TEST_F(TcpTest, NoiseFillsTheUnexaminedBytesAndKeepsTheChecksumRight) {
    head.injectFault({FaultKind::Noise});
    WriteAll(fd, kGetPanSpeed);
    const Bytes got = ReadBytes(fd, 9, kLimit);
    ASSERT_EQ(got.size(), 9u);
    // Bytes 2, 5 and 7 are the ones a plain response sets to 0: after the mark, after the status
    // and before the checksum.
    EXPECT_NE(got[2], 0);
    EXPECT_NE(got[5], 0);
    EXPECT_NE(got[7], 0);
    // The checksum is worked out over the altered bytes, so it differs from a plain answer's only
    // as the noise requires.
    uint8_t sum = 0;
    for (size_t i = 0; i < 8; ++i) {
        sum = static_cast<uint8_t>(sum ^ got[i]);
    }
    EXPECT_EQ(got[8], sum);
    // The bytes that carry meaning keep their values: start, mark, code, status and the speed.
    EXPECT_EQ(Hex({got[0], got[1], got[3], got[4], got[6]}), Hex({0x02, 0x40, 0x85, 0x00, 0x01}));
}

TEST_F(TcpTest, CloseFaultEndsTheConnectionAndTheServerListensOn) {
    head.injectFault({FaultKind::Close});
    WriteAll(fd, kGetPanSpeed);
    EXPECT_TRUE(SeesHangUp(fd, kLimit));
    close(fd);
    // The fault was used up by one request, so the new connection gets a normal answer. Storing it
    // in fd leaves the closing to TearDown.
    fd = ConnectLoopback(server->port());
    ASSERT_GE(fd, 0);
    WriteAll(fd, kGetPanSpeed);
    EXPECT_EQ(ReadBytes(fd, kPanSpeedIs1.size(), kLimit), kPanSpeedIs1);
}

TEST_F(TcpTest, ANewClientReplacesTheOldOne) {
    const int second = ConnectLoopback(server->port());
    ASSERT_GE(second, 0);
    EXPECT_TRUE(SeesHangUp(fd, kLimit));
    WriteAll(second, kGetPanSpeed);
    EXPECT_EQ(ReadBytes(second, kPanSpeedIs1.size(), kLimit), kPanSpeedIs1);
    // The second connection is a local of this test, so TearDown does not close it.
    close(second);
}

TEST_F(TcpTest, DropClientHangsUpAtOnce) {
    WriteAll(fd, kGetPanSpeed);  // one exchange: the client is surely accepted
    ASSERT_EQ(ReadBytes(fd, kPanSpeedIs1.size(), kLimit), kPanSpeedIs1);
    server->dropClient();
    EXPECT_TRUE(SeesHangUp(fd, milliseconds(200)));
}

TEST_F(TcpTest, NothingIsTakenFromADroppedClient) {
    WriteAll(fd, kGetPanSpeed);
    ASSERT_EQ(ReadBytes(fd, kPanSpeedIs1.size(), kLimit), kPanSpeedIs1);
    server->dropClient();
    WriteAll(fd, kGetPanSpeed);  // the library does not know yet
    EXPECT_EQ(ReadBytes(fd, 1, milliseconds(100)), Bytes{});
    // The count is still that of the first exchange: the request written after the drop was not
    // logged.
    EXPECT_EQ(head.requests().size(), 1u);
}

TEST_F(TcpTest, SplitSendsPiecesApart) {
    // Pieces of one byte make eight pauses, 80 ms in all; the bound below leaves 5 ms of slack.
    head.injectFault({FaultKind::Split, 1, 1, 0, milliseconds(10)});
    const auto start = Clock::now();
    WriteAll(fd, kGetPanSpeed);
    EXPECT_EQ(ReadBytes(fd, kPanSpeedIs1.size(), kLimit), kPanSpeedIs1);
    EXPECT_GE(Clock::now() - start, milliseconds(75)) << "nine pieces, eight pauses of 10 ms";
}

TEST_F(TcpTest, StopsPromptlyWhileAnAnswerIsPending) {
    head.injectFault({FaultKind::Delay, 1, 0, 0, milliseconds(10000)});
    WriteAll(fd, kGetPanSpeed);
    // Makes sure the answer is pending before the server is destroyed; otherwise the quick stop
    // would prove nothing.
    ASSERT_EQ(head.waitForRequests(1, kLimit), 1u);
    const auto start = Clock::now();
    server.reset();
    EXPECT_LT(Clock::now() - start, milliseconds(500));
    // The client must also learn of the stop, by a hang-up and not by silence.
    EXPECT_TRUE(SeesHangUp(fd, milliseconds(200)));
}

TEST(TcpServer, ListensOn127001Only) {
    Head head;
    TcpServer server(head);
    // 127.0.0.2 is this machine too: a listener on any address would take the connection.
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(server.port());
    address.sin_addr.s_addr = htonl(0x7F000002);
    const int connected = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // Saved before close, which may overwrite errno.
    const int error = errno;
    close(probe);
    EXPECT_NE(connected, 0);
    // A refusal shows that the address was reached and had no listener on that port. Another
    // error, such as an unreachable network, would not prove it.
    EXPECT_EQ(error, ECONNREFUSED);
}

}  // namespace
}  // namespace headsim_test
