// The lock of a head is handed over in turn: a thread that calls again at once does not take it
// back ahead of a call that was already waiting, and a close waits at most for the call in flight.
// A silent head makes every call hold the lock for one whole limit.
#include <atomic>
#include <chrono>
#include <thread>

#include "link_fixture.h"

namespace velomux_test {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kLimitMs = 150;
// Room for a loaded machine and the sanitizers on top of the limits a call may wait for.
constexpr milliseconds kSlack{250};
// An unfair lock lets a waiter in now and then by chance; a few rounds leave it no such luck.
constexpr int kRounds = 3;

TEST_P(ApiLinkTest, WaitingCallAndCloseGoBeforeTheBusyThreadsNextCall) {
    velomux::testing::SetTransferLimitMs(kLimitMs);
    for (int round = 0; round < kRounds; ++round) {
        if (round > 0) {
            ASSERT_EQ(link_.Reopen(), 0);
        }
        head().injectFault({headsim::FaultKind::Silent, 1000});
        head().clearRequests();
        std::atomic<bool> stop{false};
        std::thread busy([&] {
            while (!stop.load()) {
                calls().MoveUserHP();
            }
        });
        ASSERT_GE(head().waitForRequests(1, milliseconds(10 * kLimitMs)), 1u);

        // The call in flight, then this one's own wait for the silent head.
        auto start = Clock::now();
        EXPECT_EQ(calls().StopMotor(PTZ_AXIS_PAN), 1);
        EXPECT_LT(Clock::now() - start, milliseconds(2 * kLimitMs) + kSlack)
            << "round " << round << ": a waiting call went after the busy thread's next call";
        EXPECT_EQ(ReadLastError(calls()), (LastError{1, 1004}));

        // The close waits only for the call in flight; every call after it finds the head
        // closed.
        start = Clock::now();
        EXPECT_EQ(calls().DevClose(), 0);
        EXPECT_LT(Clock::now() - start, milliseconds(kLimitMs) + kSlack)
            << "round " << round << ": the close went after the busy thread's next call";
        const size_t sent = head().requests().size();
        EXPECT_EQ(calls().MoveUserHP(), 1);
        stop.store(true);
        busy.join();
        EXPECT_EQ(head().requests().size(), sent) << "a call went out after the close";
        head().clearFaults();
    }
}

}  // namespace
}  // namespace velomux_test
