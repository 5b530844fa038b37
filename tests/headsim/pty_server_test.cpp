// The head on a pseudo-terminal, spoken to with raw bytes as the library would.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <memory>
#include <thread>

#include "pty_server.h"
#include "served_head.h"

namespace headsim_test {
namespace {

using headsim::FaultKind;
using headsim::PtyServer;
using Clock = std::chrono::steady_clock;

// The base SetUp builds the server before it calls OpenLine, so the slave's path is known by then.
// Closing fd is left to the base TearDown.
class PtyTest : public ServedHeadTest<PtyServer> {
  protected:
    int OpenLine() override { return OpenSerial(server->slavePath()); }
};

TEST_F(PtyTest, AnswersARequestAndLogsIt) {
    WriteAll(fd, kGetPanSpeed);
    EXPECT_EQ(ReadBytes(fd, kPanSpeedIs1.size(), kLimit), kPanSpeedIs1);
    EXPECT_EQ(ReadUntilQuiet(fd, milliseconds(50)), Bytes{}) << "nothing after the response";
    EXPECT_EQ(head.requests(), std::vector<Bytes>{kGetPanSpeed});
}

TEST_F(PtyTest, SkipsNoiseAndAssemblesAFrameFromPieces) {
    WriteAll(fd, Hex({0xFF, 0x00, 0x02, 0x41}));  // 02 without 80 is no frame start
    // The frame is cut after 02 80 00, before its command code, and the pause lets the server read
    // that piece alone. The log must then hold one whole request, without the noise.
    WriteAll(fd, Bytes(kGetPanSpeed.begin(), kGetPanSpeed.begin() + 3));
    std::this_thread::sleep_for(milliseconds(20));
    WriteAll(fd, Bytes(kGetPanSpeed.begin() + 3, kGetPanSpeed.end()));
    EXPECT_EQ(ReadBytes(fd, kPanSpeedIs1.size(), kLimit), kPanSpeedIs1);
    EXPECT_EQ(head.requests(), std::vector<Bytes>{kGetPanSpeed});
}

TEST_F(PtyTest, RefusesWith0x15UntilTheFaultIsUsedUp) {
    // The count of 2 covers the first two requests; the third is answered normally. All three are
    // logged, but the commit count rises by one.
    head.injectFault({FaultKind::Refuse, 2});
    const Bytes burn = Request(0xF6);
    for (int i = 0; i < 2; ++i) {
        WriteAll(fd, burn);
        EXPECT_EQ(ReadBytes(fd, 1, kLimit), Hex({0x15})) << "attempt " << i;
        EXPECT_EQ(ReadUntilQuiet(fd, milliseconds(50)), Bytes{}) << "only the refusal";
    }
    WriteAll(fd, burn);
    // A response without data is 8 bytes: four of header, status and a zero, then the closing zero
    // and the checksum.
    EXPECT_EQ(ReadBytes(fd, 8, kLimit), Response(0xF6, 0));
    EXPECT_EQ(head.requests(), (std::vector<Bytes>{burn, burn, burn}));
    EXPECT_EQ(head.commitCount(), 1) << "refused requests are not carried out";
}

TEST_F(PtyTest, SilentThenAnswersTheNextRequest) {
    head.injectFault({FaultKind::Silent});
    WriteAll(fd, kGetPanSpeed);
    EXPECT_EQ(ReadUntilQuiet(fd, milliseconds(100)), Bytes{});
    WriteAll(fd, kGetPanSpeed);
    EXPECT_EQ(ReadBytes(fd, kPanSpeedIs1.size(), kLimit), kPanSpeedIs1);
    EXPECT_EQ(head.requests().size(), 2u);
}

TEST_F(PtyTest, ShortAndBadAcceptAnswers) {
    // Injected faults queue up: Short is used up by the first request, BadAccept by the second.
    // Short drops the last byte, the checksum, and BadAccept sends its given byte 0x06 in place of
    // the whole answer.
    head.injectFault({FaultKind::Short});
    head.injectFault({FaultKind::BadAccept, 1, 0x06});
    WriteAll(fd, kGetPanSpeed);
    EXPECT_EQ(ReadUntilQuiet(fd, milliseconds(100)),
              Bytes(kPanSpeedIs1.begin(), kPanSpeedIs1.end() - 1));
    WriteAll(fd, kGetPanSpeed);
    EXPECT_EQ(ReadUntilQuiet(fd, milliseconds(100)), Hex({0x06}));
}

TEST_F(PtyTest, SplitAnswerComesInPiecesApart) {
    // Pieces of 4 cut the 9 bytes into 4, 4 and 1, with 40 ms between them.
    head.injectFault({FaultKind::Split, 1, 4, 0, milliseconds(40)});
    const auto start = Clock::now();
    WriteAll(fd, kGetPanSpeed);
    // The 20 ms limit is shorter than the pause, so this read ends before the second piece. It may
    // return fewer than 4 bytes on a slow machine, hence the upper bound and the second read for
    // whatever is left.
    const Bytes first = ReadBytes(fd, 9, milliseconds(20));
    EXPECT_LE(first.size(), 4u) << "the first piece alone";
    Bytes all = first;
    const Bytes rest = ReadBytes(fd, 9 - first.size(), kLimit);
    all.insert(all.end(), rest.begin(), rest.end());
    EXPECT_EQ(all, kPanSpeedIs1);
    // The two pauses make 80 ms; the bound leaves 5 ms of slack.
    EXPECT_GE(Clock::now() - start, milliseconds(75)) << "three pieces, two pauses of 40 ms";
}

TEST_F(PtyTest, ANewRequestAbandonsADelayedAnswer) {
    head.injectFault({FaultKind::Delay, 1, 0, 0, milliseconds(3000)});
    WriteAll(fd, Request(0x99));
    // Gives the server time to take the first request and begin its delay. The second request must
    // then interrupt a pending answer, not merely follow it in the input.
    std::this_thread::sleep_for(milliseconds(50));
    const auto start = Clock::now();
    WriteAll(fd, kGetPanSpeed);
    EXPECT_EQ(ReadBytes(fd, kPanSpeedIs1.size(), kLimit), kPanSpeedIs1);
    // Had the server sat out the delay, nearly 3 s would have passed, so a bound of 1 s tells the
    // two cases apart even on a slow machine.
    EXPECT_LT(Clock::now() - start, milliseconds(1000));
    EXPECT_EQ(ReadUntilQuiet(fd, milliseconds(100)), Bytes{}) << "the old answer never comes";
}

TEST_F(PtyTest, PacedAnswerTakesTheWireTimeOfRequestAndResponse) {
    head.setPaced(true);
    // 8 request bytes and 9 response bytes at 260.4 us each: 4.43 ms.
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        WriteAll(fd, kGetPanSpeed);
        ASSERT_EQ(ReadBytes(fd, kPanSpeedIs1.size(), kLimit), kPanSpeedIs1);
        const auto elapsed = Clock::now() - start;
        // 17 bytes at 260.4 us make 4427 us, and the bound sits just below. The upper bound is
        // loose because the scheduler may add to the time.
        EXPECT_GE(elapsed, std::chrono::microseconds(4400));
        EXPECT_LT(elapsed, milliseconds(100));
    }
}

TEST_F(PtyTest, SurvivesTheLibraryClosingAndReopeningTheSlave) {
    close(fd);
    // The new descriptor goes into fd so that TearDown closes it; the old one is already closed.
    fd = OpenSerial(server->slavePath());
    ASSERT_GE(fd, 0);
    WriteAll(fd, kGetPanSpeed);
    EXPECT_EQ(ReadBytes(fd, kPanSpeedIs1.size(), kLimit), kPanSpeedIs1);
}

TEST_F(PtyTest, StaysRawWhenTheLibraryReopensTheSlave) {
    close(fd);
    // Opened directly and not through OpenSerial, which would make the terminal raw itself and
    // hide what the settings were before.
    fd = open(server->slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    termios t{};
    ASSERT_EQ(tcgetattr(fd, &t), 0);
    EXPECT_EQ(t.c_lflag & (ECHO | ICANON | ISIG), 0u);
    EXPECT_EQ(t.c_iflag & (ICRNL | IXON), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
}

TEST_F(PtyTest, DropsAStalePartialFrame) {
    // Six of the 8 bytes are sent; the closing 03 and the checksum are missing. If the server
    // still held them after the pause, the next frame's 02 80 would be taken for those two bytes
    // and the good request would be lost.
    WriteAll(fd, Bytes(kGetPanSpeed.begin(), kGetPanSpeed.begin() + 6));
    std::this_thread::sleep_for(milliseconds(1300));
    WriteAll(fd, kGetPanSpeed);
    EXPECT_EQ(ReadBytes(fd, kPanSpeedIs1.size(), kLimit), kPanSpeedIs1);
    EXPECT_EQ(head.requests(), std::vector<Bytes>{kGetPanSpeed});
}

TEST_F(PtyTest, VanishHangsUpTheSlave) {
    server->vanish();
    EXPECT_TRUE(SeesHangUp(fd, milliseconds(500)));
    EXPECT_EQ(access(server->slavePath().c_str(), F_OK), -1) << "the device is gone";
}

TEST_F(PtyTest, CloseFaultHangsUpInsteadOfAnswering) {
    head.injectFault({FaultKind::Close});
    WriteAll(fd, kGetPanSpeed);
    EXPECT_TRUE(SeesHangUp(fd, kLimit));
    // The request is logged although it gets no answer.
    EXPECT_EQ(head.requests().size(), 1u);
    server->vanish();  // already gone: returns at once
}

// The terminal's exclusive flag as any descriptor of it reads it.
bool Exclusive(int fd) {
    // If the ioctl fails, the test is marked as failed and the flag reads as clear.
    int flag = 0;
    EXPECT_EQ(ioctl(fd, TIOCGEXCL, &flag), 0);
    return flag != 0;
}

// Whether the flag reads `wanted` within `limit`.
bool ExclusiveBecomes(int fd, bool wanted, milliseconds limit) {
    const auto end = Clock::now() + limit;
    // The flag is read before the clock, so even a zero limit gets one look.
    while (Exclusive(fd) != wanted) {
        if (Clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(milliseconds(5));
    }
    return true;
}

TEST_F(PtyTest, AClientThatDiesDoesNotLockTheLineForTheNext) {
    // A client takes the line as the library does: the lock, then the exclusive flag.
    const int client = OpenSerial(server->slavePath());
    ASSERT_GE(client, 0);
    // With LOCK_NB a lock held elsewhere fails at once instead of blocking the test.
    ASSERT_EQ(flock(client, LOCK_EX | LOCK_NB), 0);
    ASSERT_EQ(ioctl(client, TIOCEXCL), 0);

    // While it lives, the line stays its own.
    std::this_thread::sleep_for(milliseconds(300));
    // The flag belongs to the terminal and not to a descriptor, so fd, opened before the flag was
    // set, can read what the client did. The wait before this gives the head time to clear it
    // wrongly.
    EXPECT_TRUE(Exclusive(fd)) << "the head took the line from a live client";

    // It dies: the system closes its descriptor (and so drops its lock) but leaves the flag.
    close(client);
    // This must come before the next open: while the flag is set, Linux refuses further opens of
    // the terminal with EBUSY to an unprivileged process.
    EXPECT_TRUE(ExclusiveBecomes(fd, false, kLimit)) << "the dead client's flag stays";

    // The next client gets the line, and the head still answers.
    const int next = OpenSerial(server->slavePath());
    ASSERT_GE(next, 0);
    EXPECT_EQ(flock(next, LOCK_EX | LOCK_NB), 0);
    WriteAll(next, kGetPanSpeed);
    EXPECT_EQ(ReadBytes(next, kPanSpeedIs1.size(), kLimit), kPanSpeedIs1);
    close(next);
}

TEST_F(PtyTest, StopsPromptlyWhileAnAnswerIsPending) {
    head.injectFault({FaultKind::Delay, 1, 0, 0, milliseconds(10000)});
    WriteAll(fd, kGetPanSpeed);
    // Without this wait the server could be destroyed before it had read the request, and the test
    // would pass with no answer pending.
    ASSERT_EQ(head.waitForRequests(1, kLimit), 1u);
    const auto start = Clock::now();
    // Destroying the server must cut the 10 s delay short. The head is a separate member and stays
    // alive.
    server.reset();
    EXPECT_LT(Clock::now() - start, milliseconds(500));
}

}  // namespace
}  // namespace headsim_test
