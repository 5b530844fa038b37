// Opening and closing the one connection, and the errors the platform reports on the way.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <latch>
#include <thread>

#include "link_fixture.h"
#include "loopback_peer.h"

namespace velomux_test {
namespace {

TEST(Connection, OpenCloseFollowsTheStateTable) {
    HeadLink link;
    // Closing without a connection is an error, not a silent success; the second close further
    // down gets the same answer.
    EXPECT_EQ(PTZ_DevClose(), 1) << "nothing open";
    ASSERT_EQ(link.Open(Line::Serial), 0);
    EXPECT_EQ(PTZ_DevOpen(kComPort), 1) << "already open";
    EXPECT_EQ(PTZ_LanOpen("127.0.0.1", 1), 1) << "already open";
    // The two refused opens must not have touched the connection that was already there.
    EXPECT_EQ(PTZ_MoveUserHP(), 0) << "the first connection still works";

    ASSERT_EQ(PTZ_DevClose(), 0);
    EXPECT_EQ(PTZ_MoveUserHP(), 1);
    EXPECT_EQ(PTZ_EepBurn(), 1);
    EXPECT_EQ(PTZ_DevClose(), 1);

    // Closing released the device: it opens again at once.
    EXPECT_EQ(PTZ_DevOpen(kComPort), 0);
    EXPECT_EQ(PTZ_MoveUserHP(), 0);
}

TEST(Connection, LanOpenThenSerialOpenIsRefused) {
    HeadLink link;
    ASSERT_EQ(link.Open(Line::Lan), 0);
    // The device is created and mapped so that the serial open could succeed by itself. The
    // refusal can then only come from the LAN connection being open.
    link.pty = std::make_unique<headsim::PtyServer>(link.head);
    link.ports.map(kComPort, link.pty->slavePath());
    EXPECT_EQ(PTZ_DevOpen(kComPort), 1);
    EXPECT_EQ(PTZ_MoveUserHP(), 0);
}

// One port number that cannot be opened, with the system error the library has to pass on. A null
// target leaves the port unmapped.
struct OpenFailure {
    const char* name;
    int32_t port;
    const char* target;  // what comN points at; nullptr for no entry
    int32_t errnoValue;
};

TEST(Connection, SerialOpenFailuresRecordTheSystemError) {
    HeadLink link;
    // A writable array and not a literal, because mkstemp replaces the X characters in place with
    // the name it chose.
    char regularFile[] = "/tmp/velomux-not-a-tty-XXXXXX";
    const int fd = mkstemp(regularFile);
    ASSERT_GE(fd, 0);
    close(fd);

    // The rows fail at different stages: a number below 1, a path that does not exist, and a
    // regular file that opens but is no terminal, which gives ENOTTY in place of ENOENT.
    const OpenFailure cases[] = {
        {"port 0", 0, nullptr, ENOENT},
        {"port -3", -3, nullptr, ENOENT},
        {"missing device", 3, "/dev/velomux-no-such-device", ENOENT},
        {"not a terminal", 4, regularFile, ENOTTY},
        {"no entry and no ttyS device", 250, nullptr, ENOENT},
    };
    for (const OpenFailure& c : cases) {
        if (c.target != nullptr) {
            link.ports.map(c.port, c.target);
        }
        EXPECT_EQ(PTZ_DevOpen(c.port), 1) << c.name;
        // The error is read before the next command, which fails as well and could replace it.
        EXPECT_EQ(ReadLastError(), (LastError{2, c.errnoValue})) << c.name;
        EXPECT_EQ(PTZ_MoveUserHP(), 1) << c.name << ": nothing may stay open";
    }
    unlink(regularFile);
}

TEST(Connection, BusyDeviceIsRefused) {
    HeadLink link;
    headsim::PtyServer pty(link.head);
    link.ports.map(kComPort, pty.slavePath());
    // A second, independent open of the device. flock locks belong to the open file and not to the
    // process, so this one blocks the library even though both live in the same program.
    const int other = open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);

    EXPECT_EQ(PTZ_DevOpen(kComPort), 1);
    EXPECT_EQ(ReadLastError(), (LastError{2, EWOULDBLOCK}));

    // Closing the only descriptor of that open file drops its lock, and the same port must then
    // open without further help.
    close(other);
    EXPECT_EQ(PTZ_DevOpen(kComPort), 0);
}

TEST(Connection, CloseClearsTheExclusiveFlagItSet) {
    // A bare pseudo-terminal, whose other side keeps the terminal (and its flag) alive after the
    // library lets go, as a virtual serial port does.
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    // The other side cannot be opened until access has been granted and the lock removed, so these
    // two calls precede the open.
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    // Copied into a string at once, as ptsname may return a static buffer that a later call
    // overwrites.
    const std::string slave = ptsname(master);
    // Opened before the library sets the exclusive flag, since later opens of the terminal can be
    // refused while it is set. Non-blocking, so the open does not wait for a carrier.
    const int watcher = open(slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(watcher, 0);
    headsim::PortFolder ports;
    ports.map(kComPort, slave);
    // Asks the terminal itself for its flag, through the watcher. The start value -1 equals
    // neither expected answer, so a failed query cannot pass for one.
    auto exclusive = [watcher] {
        int flag = -1;
        EXPECT_EQ(ioctl(watcher, TIOCGEXCL, &flag), 0);
        return flag;
    };

    ASSERT_EQ(PTZ_DevOpen(kComPort), 0);
    EXPECT_EQ(exclusive(), 1);
    ASSERT_EQ(PTZ_DevClose(), 0);
    EXPECT_EQ(exclusive(), 0) << "the next program would find the line busy";
    close(watcher);
    close(master);
}

TEST(Connection, LanOpenFailuresRecordTheSystemError) {
    HeadLink link;
    const struct {
        const char* name;
        const char* address;
        int32_t errnoValue;
    } cases[] = {
        {"host name", "localhost", EINVAL},
        {"trailing text", "127.0.0.1x", EINVAL},
        {"too few parts", "127.1", EINVAL},
        {"no address", nullptr, EINVAL},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PTZ_LanOpen(c.address, 2000), 1) << c.name;
        EXPECT_EQ(ReadLastError(), (LastError{2, c.errnoValue})) << c.name;
    }

    // A port nobody listens on: take a free one and close it again.
    uint16_t freePort = 0;
    {
        // The server lives only inside this block; once it is gone, the port it held should refuse
        // connections.
        headsim::TcpServer probe(link.head);
        freePort = probe.port();
    }
    EXPECT_EQ(PTZ_LanOpen("127.0.0.1", freePort), 1);
    EXPECT_EQ(ReadLastError(), (LastError{2, ECONNREFUSED}));
    EXPECT_EQ(PTZ_MoveUserHP(), 1);
}

// Counts the entries of /proc/self/fd. The descriptor that reads the folder is counted too, but it
// is there each time, so two counts can still be compared.
size_t OpenDescriptors() {
    const auto entries = std::filesystem::directory_iterator("/proc/self/fd");
    return static_cast<size_t>(std::distance(begin(entries), end(entries)));
}

// Runs both calls at the same moment on two threads; the results in ascending order.
std::array<int32_t, 2> Race(const std::function<int32_t()>& a, const std::function<int32_t()>& b) {
    // Both threads wait at the latch until the other has arrived, so neither call gets a head
    // start. Each thread writes its own element, and they are read after the join.
    std::latch start(2);
    std::array<int32_t, 2> results{-1, -1};
    std::thread other([&] {
        start.arrive_and_wait();
        results[1] = b();
    });
    start.arrive_and_wait();
    results[0] = a();
    other.join();
    // Sorted because either side may win: {1, 0} and {0, 1} both become {0, 1}.
    std::sort(results.begin(), results.end());
    return results;
}

TEST(Connection, RacingOpensAndClosesLeaveOneConnectionAndNoDescriptor) {
    HeadLink link;
    link.pty = std::make_unique<headsim::PtyServer>(link.head);
    link.ports.map(kComPort, link.pty->slavePath());
    LoopbackPeer peer;
    const std::function<int32_t()> serialOpen = [] { return PTZ_DevOpen(kComPort); };
    const std::function<int32_t()> lanOpen = [&] { return PTZ_LanOpen("127.0.0.1", peer.port()); };
    constexpr std::array<int32_t, 2> kOneWins{0, 1};

    for (int round = 0; round < 60; ++round) {
        // Taken while nothing is open, so after the two races the number must be the same again.
        // An open that loses has to give back whatever it had acquired.
        const size_t before = OpenDescriptors();
        // Even rounds race a serial open against a LAN one, odd rounds two LAN opens.
        EXPECT_EQ(Race(round % 2 == 0 ? serialOpen : lanOpen, lanOpen), kOneWins)
            << "round " << round << ": exactly one open succeeds, the other finds it open";
        EXPECT_EQ(Race(PTZ_DevClose, PTZ_DevClose), kOneWins)
            << "round " << round << ": exactly one close succeeds, the other finds it closed";
        peer.DropPending();
        ASSERT_EQ(OpenDescriptors(), before) << "round " << round << ": a descriptor was left open";
    }
}

TEST_P(LinkTest, VanishedHeadFailsEveryCommandPromptlyUntilClosed) {
    ASSERT_EQ(PTZ_MoveUserHP(), 0);  // mid-session: the head has answered before
    link_.Vanish();
    // Twice, because the loss must stay in force: the second command has to fail just as fast and
    // with the same error, with no close in between.
    for (int i = 0; i < 2; ++i) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(PTZ_MoveUserHP(), 1);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kTestLimitMs))
            << "a hang-up must not wait for the limit";
        EXPECT_EQ(ReadLastError(), (LastError{1, 1002}));
    }
    // Closing still succeeds after the head is gone; only then does the command fail for lack of a
    // connection.
    EXPECT_EQ(PTZ_DevClose(), 0);
    EXPECT_EQ(PTZ_MoveUserHP(), 1);
}

TEST_P(LinkTest, TwoThreadsGetConsistentAnswers) {
    head().setMemory(0x7000, headsim::Bytes(136, 0xA5));
    head().setSpeedLevel(4, 3);
    head().setSpeedLevel(0, 2);
    constexpr int kRounds = 150;
    // One counter for each thread, read after both have ended, so plain integers are enough.
    int failures[2] = {0, 0};
    auto worker = [&](int id) {
        for (int i = 0; i < kRounds; ++i) {
            if (id == 0) {
                int32_t level = 0;
                if (PTZ_GetMotorSpeed(4, &level) != 0 || level != 3) {
                    ++failures[id];
                }
            } else {
                uint8_t labels[136] = {};
                // Lengths go from 8 to 8 + 15 x 8 = 128, within the 136 bytes of the buffer. The
                // buffer starts as zeros, so a short answer leaves the last byte at 0 instead of
                // 0xA5.
                const int32_t length = 8 + (i % 16) * 8;
                if (PTZ_EepRead(0x7000, length, labels) != 0 || labels[length - 1] != 0xA5) {
                    ++failures[id];
                }
            }
        }
    };
    std::thread a(worker, 0);
    std::thread b(worker, 1);
    a.join();
    b.join();
    EXPECT_EQ(failures[0], 0);
    EXPECT_EQ(failures[1], 0);
    // 2 x 150 = 300: each call is answered by a single request, with none repeated or lost.
    EXPECT_EQ(head().requests().size(), 2u * kRounds);
}

}  // namespace
}  // namespace velomux_test
