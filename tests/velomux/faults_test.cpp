// What each misbehaviour of the head becomes: a result, an error state, and how often the request
// went out. Every failure is produced by the simulated head, through the real line.
#include <chrono>

#include "link_fixture.h"
#include "loopback_peer.h"

namespace velomux_test {
namespace {

using headsim::Fault;
using headsim::FaultKind;
using std::chrono::milliseconds;

struct FaultCase {
    const char* name;
    Fault fault;
    FaultOutcome outcome;
};

void ExpectOutcome(headsim::Head& head, const FaultCase& c) {
    head.clearRequests();
    head.injectFault(c.fault);
    velomux_test::ExpectOutcome(c.name, c.outcome, [&] { return head.requests().size(); });
}

const FaultCase kSerialCases[] = {
    {"three refusals, then accepted", {FaultKind::Refuse, 3}, {0, {}, 4}},
    {"four refusals", {FaultKind::Refuse, 4}, {1, {1, 1005}, 4}},
    {"silent head", {FaultKind::Silent}, {1, {1, 1004}, 1}},
    {"acceptance byte 0x06", {FaultKind::BadAccept, 1, 0x06}, {1, {1, 1006}, 1}},
    {"response one byte short", {FaultKind::Short}, {1, {1, 1004}, 1}},
    {"byte 1 not 0x40", {FaultKind::BadMark, 1, 0x41}, {1, {0, 1100}, 1}},
    {"wrong echo", {FaultKind::WrongEcho}, {1, {0, 1101}, 1}},
    {"status byte 1", {FaultKind::BadStatus, 1, 1}, {1, {0, 1102}, 1}},
    {"wrong checksum", {FaultKind::BadChecksum}, {1, {0, 1103}, 1}},
    {"response in pieces", {FaultKind::Split, 1, 2, 0, milliseconds(20)}, {0, {}, 1}},
    {"response late but in time", {FaultKind::Delay, 1, 0, 0, milliseconds(100)}, {0, {}, 1}},
    {"unused bytes hold noise", {FaultKind::Noise}, {0, {}, 1}},
};

const FaultCase kLanCases[] = {
    {"silent head", {FaultKind::Silent}, {1, {1, 1004}, 1}},
    {"response one byte short", {FaultKind::Short}, {1, {1, 1004}, 1}},
    {"byte 1 not 0x40", {FaultKind::BadMark, 1, 0x41}, {1, {0, 1100}, 1}},
    {"wrong echo", {FaultKind::WrongEcho}, {1, {0, 1101}, 1}},
    {"status byte 1", {FaultKind::BadStatus, 1, 1}, {1, {0, 1102}, 1}},
    {"wrong checksum", {FaultKind::BadChecksum}, {1, {0, 1103}, 1}},
    {"response in pieces", {FaultKind::Split, 1, 1, 0, milliseconds(10)}, {0, {}, 1}},
    {"more than 256 bytes", {FaultKind::Oversize, 1, 0, 300}, {0, {}, 1}},
    {"unused bytes hold noise", {FaultKind::Noise}, {0, {}, 1}},
    {"connection closed", {FaultKind::Close}, {1, {1, 1002}, 1}},
};

TEST(SerialFaults, EachFaultGivesItsResultAndError) {
    HeadLink link;
    ASSERT_EQ(link.Open(Line::Serial), 0);
    for (const FaultCase& c : kSerialCases) {
        ExpectOutcome(link.head, c);
        // The line recovers: the next command starts with a purge.
        int32_t level = 0;
        EXPECT_EQ(PTZ_GetMotorSpeed(4, &level), 0) << "after " << c.name;
    }
}

TEST(LanFaults, EachFaultGivesItsResultAndError) {
    for (const FaultCase& c : kLanCases) {
        HeadLink link;  // a closed connection stays closed, so each case gets its own
        ASSERT_EQ(link.Open(Line::Lan), 0);
        ExpectOutcome(link.head, c);
        if (c.fault.kind != FaultKind::Close) {
            int32_t level = 0;
            EXPECT_EQ(PTZ_GetMotorSpeed(4, &level), 0) << "after " << c.name;
        }
    }
}

TEST(SerialFaults, RefusedFrameIsWrittenAgainUnchanged) {
    HeadLink link;
    ASSERT_EQ(link.Open(Line::Serial), 0);
    link.head.injectFault({FaultKind::Refuse, 3});
    ASSERT_EQ(PTZ_MovePresetPos(5), 0);
    const auto requests = link.head.requests();
    ASSERT_EQ(requests.size(), 4u);
    for (const auto& r : requests) {
        EXPECT_EQ(r, requests[0]);
    }
}

TEST(SerialFaults, ShortResponseIsReadFourTimesBeforeGivingUp) {
    HeadLink link;
    ASSERT_EQ(link.Open(Line::Serial), 0);
    link.head.injectFault({FaultKind::Short});
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(PTZ_MoveUserHP(), 1);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, milliseconds(4 * kTestLimitMs - 20));
    EXPECT_EQ(ReadLastError(), (LastError{1, 1004}));
}

TEST_P(LinkTest, SuccessDoesNotClearTheLastError) {
    head().injectFault({FaultKind::WrongEcho});
    ASSERT_EQ(PTZ_MoveUserHP(), 1);
    ASSERT_EQ(PTZ_MoveUserHP(), 0);
    EXPECT_EQ(ReadLastError(), (LastError{0, 1101}));
}

TEST_P(LinkTest, FailedReadLeavesTheDestinationAlone) {
    head().setMemory(0x7000, headsim::Bytes(8, 0x11));
    head().injectFault({FaultKind::BadChecksum});
    uint8_t buffer[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(PTZ_EepRead(0x7000, 8, buffer), 1);
    EXPECT_EQ(headsim::Bytes(buffer, buffer + 8), Hex({1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_P(LinkTest, RandomBytesNeverPassAsAnAnswer) {
    // Long enough that every read completes, so each case fails on the bytes, not on time.
    for (int seed = 1; seed <= 12; ++seed) {
        head().injectFault({FaultKind::Garbage, 1, seed, 64 + seed * 37});
        int32_t position = 42;
        EXPECT_EQ(PTZ_GetMotorPos(4, &position), 1) << "seed " << seed;
        EXPECT_EQ(position, 42);
        const LastError e = ReadLastError();
        EXPECT_TRUE(e.errorClass == 0 || e.errorClass == 1) << "seed " << seed;
    }
    int32_t level = 0;
    EXPECT_EQ(PTZ_GetMotorSpeed(0, &level), 0);
}

TEST_P(LinkTest, FloodOfBytesFailsWithinTheLimitAndTheLineRecovers) {
    head().injectFault({FaultKind::Garbage, 1, 7, 20000});
    const auto start = std::chrono::steady_clock::now();
    int32_t level = 0;
    EXPECT_EQ(PTZ_GetMotorSpeed(4, &level), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(8 * kTestLimitMs));
    head().clearFaults();
    // The head may still be sending the tail of the flood; the line is usable once it stops.
    int32_t result = 1;
    for (int attempt = 0; attempt < 10 && result != 0; ++attempt) {
        result = PTZ_GetMotorSpeed(4, &level);
    }
    EXPECT_EQ(result, 0);
}

TEST(LanFaults, EndlessFloodEndsEachCallWithinItsLimits) {
    HeadLink link;
    // A short limit: the purge must meet an unbroken flood for the whole limit, and the longer
    // that is, the likelier a slow flooding thread (under ThreadSanitizer, on a loaded machine)
    // lets the line run dry for a moment.
    constexpr int kFloodLimitMs = 10;
    velomux::testing::SetTransferLimitMs(kFloodLimitMs);
    LoopbackPeer peer;
    peer.FloodNext(milliseconds(20 * kTestLimitMs));
    ASSERT_EQ(PTZ_LanOpen("127.0.0.1", peer.port()), 0);
    ASSERT_TRUE(peer.WaitUntilSaturated(std::chrono::seconds(5)));
    // A LAN call holds the line for at most two limits (a send and a receive); the rest is the
    // scheduling of a loaded machine. When the flood pauses for a moment the purge is done, and
    // the noise that follows is taken as the answer (1100); only an unbroken flood shows the
    // purge's own bound, so calls are made, while the flood lasts, until one has met one.
    const auto flooding = std::chrono::steady_clock::now() + milliseconds(10 * kTestLimitMs);
    bool purgeRanOut = false;
    for (int call = 0; !purgeRanOut && std::chrono::steady_clock::now() < flooding; ++call) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(PTZ_MoveUserHP(), 1);
        EXPECT_LT(std::chrono::steady_clock::now() - start,
                  milliseconds(2 * kFloodLimitMs) + std::chrono::seconds(1))
            << "call " << call;
        const LastError error = ReadLastError();
        EXPECT_TRUE(error == (LastError{1, 1004}) || error == (LastError{0, 1100}))
            << "call " << call;
        purgeRanOut = error == LastError{1, 1004};
    }
    EXPECT_TRUE(purgeRanOut);
}

}  // namespace
}  // namespace velomux_test
