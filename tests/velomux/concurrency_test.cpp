// Four threads share the one connection while the head misbehaves on some of the requests: each
// call ends as the fault it met says, no frame is interleaved or corrupted, and the error state
// read right after a failure names a failure.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "link_fixture.h"

namespace velomux_test {
namespace {

using headsim::Bytes;
using headsim::Fault;
using headsim::FaultKind;
using std::chrono::milliseconds;

constexpr int kThreads = 4;
// A lower bound only: a thread keeps calling past it while faults are still being handed out.
constexpr int kMinCallsPerThread = 60;
// Each table is played this many times: 4 x 9 = 36 plans on the serial line, 4 x 7 = 28 on LAN.
constexpr int kPlanRounds = 4;
// Clean requests between two faults.
constexpr size_t kCleanGap = 3;
// No fault here waits for a limit, so a generous one keeps a loaded machine from adding
// time-outs of its own.
constexpr int kLimitMs = 3000;
constexpr size_t kMemorySize = 0x10000;

// Pan and tilt differ in both speed and position, so an answer delivered to the wrong call shows
// up as wrong data. The negative position also checks that the sign survives.
constexpr int32_t kPanSpeed = 3;
constexpr int32_t kTiltSpeed = 2;
constexpr int32_t kPanPosition = 0x11223344;
constexpr int32_t kTiltPosition = -0x55667788;

// A version field as text; it may be unterminated when a failed call left it alone.
std::string Text(const char (&field)[16]) {
    return std::string(field, strnlen(field, sizeof field));
}

// Expected content of any address, wrapping at the end of memory. The high byte is added so that
// blocks of 256 differ: address 0 gives 0, while 0x0100 gives 0x0700 + 1, cut to 1. Without it,
// data from the wrong block would look right.
uint8_t PatternAt(size_t address) {
    address %= kMemorySize;
    return static_cast<uint8_t>(address * 7 + (address >> 8));
}

// The faults that one call meets, in the order its requests take them, and how it ends.
struct Plan {
    // When fails is false the call must succeed despite its faults, and error is not looked at.
    std::vector<Fault> faults;
    size_t frames;  // requests the call sends
    bool fails;
    LastError error;
};

// A refused request is sent again, so refusals cost extra frames. One refusal followed by noise
// takes 2 frames and succeeds; four refusals in a row use up the attempts and end in {1, 1005}
// after 4 frames. The other plans are settled by a single frame.
const Plan kSerialPlans[] = {
    {{{FaultKind::Noise}}, 1, false, {}},
    {{{FaultKind::Refuse}, {FaultKind::Noise}}, 2, false, {}},
    {{{FaultKind::Refuse, 4}}, 4, true, {1, 1005}},
    {{{FaultKind::BadAccept, 1, 0x06}}, 1, true, {1, 1006}},
    {{{FaultKind::BadMark, 1, 0x41}}, 1, true, {0, 1100}},
    {{{FaultKind::WrongEcho}}, 1, true, {0, 1101}},
    {{{FaultKind::BadStatus, 1, 1}}, 1, true, {0, 1102}},
    {{{FaultKind::BadChecksum}}, 1, true, {0, 1103}},
    {{{FaultKind::Split, 1, 3}}, 1, false, {}},
};

// Every plan here costs exactly one frame, so the LAN run expects no resends at all.
const Plan kLanPlans[] = {
    {{{FaultKind::Noise}}, 1, false, {}},
    {{{FaultKind::Split, 1, 1}}, 1, false, {}},
    {{{FaultKind::Oversize, 1, 0, 300}}, 1, false, {}},
    {{{FaultKind::BadMark, 1, 0x41}}, 1, true, {0, 1100}},
    {{{FaultKind::WrongEcho}}, 1, true, {0, 1101}},
    {{{FaultKind::BadStatus, 1, 1}}, 1, true, {0, 1102}},
    {{{FaultKind::BadChecksum}}, 1, true, {0, 1103}},
};

// std::set needs an ordering. The class decides first and the code breaks ties, so {0, 1103} comes
// before {1, 1005}.
struct ErrorOrder {
    bool operator()(const LastError& a, const LastError& b) const {
        return a.errorClass != b.errorClass ? a.errorClass < b.errorClass : a.code < b.code;
    }
};
using ErrorSet = std::set<LastError, ErrorOrder>;

// What one thread saw. Threads only count and note; the test thread judges.
struct Tally {
    // Each thread writes to its own Tally and the test reads them after the join, so no lock is
    // needed. calls also counts the calls refused for their arguments; sent does not.
    int calls = 0;
    int sent = 0;  // calls that reached the head
    int failed = 0;
    std::vector<std::string> problems;

    // Notes at most ten problems for each thread, so that one broken rule repeated on every call
    // does not bury the report.
    void Problem(int thread, int call, const std::string& what) {
        if (problems.size() < 10) {
            std::ostringstream text;
            text << "thread " << thread << ", call " << call << ": " << what;
            problems.push_back(text.str());
        }
    }
};

// Filler put into outputs before a call. It matches none of the expected integers, so an output
// that still holds it was not written.
constexpr uint8_t kUntouched = 0xCD;
constexpr int32_t kUntouchedInt = static_cast<int32_t>(0xCDCDCDCD);

// One call of a thread's mix. Parameter memory holds PatternAt everywhere, and writes put back
// what is there, so every read can be checked wherever and whenever it happens.
class Caller {
  public:
    // Keeps references only: the tally and the error set must outlive the thread. The set is
    // shared by all callers and must not change while they run.
    Caller(int thread, Tally& tally, const ErrorSet& failureErrors)
        : thread_(thread), tally_(tally), failureErrors_(failureErrors) {}

    // Thread and call number choose the operation, so neighbouring threads tend to do different
    // things at once and each run repeats the same mix. Thread 1, call 8: (1 + 8) % 9 = 0 is a
    // read, at address 9973 + 8 x 131 = 11021, with length kReadLengths[8 % 5] = 136.
    void Call(int i) {
        const int axis = (thread_ + i) % 2 == 0 ? PTZ_AXIS_PAN : PTZ_AXIS_TILT;
        const size_t address = static_cast<size_t>(thread_ * 9973 + i * 131) % kMemorySize;
        // Both lists go up to the longest transfer the library accepts, 248 bytes for a read and
        // 246 for a write. The write list also has 0, which still sends a request.
        static constexpr size_t kReadLengths[] = {1, 7, 48, 136, 248};
        static constexpr size_t kWriteLengths[] = {0, 5, 48, 246};
        ++tally_.calls;
        switch ((thread_ + i) % 9) {
            case 0: {
                const size_t length = kReadLengths[static_cast<size_t>(i) % 5];
                std::vector<uint8_t> data(length, kUntouched);
                const int32_t r = PTZ_EepRead(static_cast<int32_t>(address),
                                              static_cast<int32_t>(length), data.data());
                // Expected bytes come from PatternAt, so a read that starts near the top of memory
                // is expected to continue from address 0.
                Bytes expected(length);
                for (size_t k = 0; k < length; ++k) {
                    expected[k] = PatternAt(address + k);
                }
                // Both verdicts are worked out before the result is known; Judge uses the first
                // after a success and the second after a failure.
                Judge(i, r, data == expected, data == Bytes(length, kUntouched));
                break;
            }
            case 1: {
                int32_t level = kUntouchedInt;
                const int32_t r = PTZ_GetMotorSpeed(axis, &level);
                Judge(i, r, level == (axis == PTZ_AXIS_PAN ? kPanSpeed : kTiltSpeed),
                      level == kUntouchedInt);
                break;
            }
            case 2: {
                int32_t first = kUntouchedInt;
                int32_t second = kUntouchedInt;
                const int32_t r = PTZ_GetPTPos(&first, &second);
                Judge(i, r, first == kPanPosition && second == kTiltPosition,
                      first == kUntouchedInt && second == kUntouchedInt);
                break;
            }
            case 3: {
                const size_t length = kWriteLengths[static_cast<size_t>(i) % 4];
                Bytes data(length);
                for (size_t k = 0; k < length; ++k) {
                    data[k] = PatternAt(address + k);
                }
                // A write has no outputs to check, hence the two true values. That it stored the
                // right bytes is checked over the whole of memory at the end of the test.
                Judge(i,
                      PTZ_EepWrite(static_cast<int32_t>(address), static_cast<int32_t>(length),
                                   data.data()),
                      true, true);
                break;
            }
            case 4: {
                PtzSystemInfo info;
                // The whole structure is filled, so the comparison with the copy notices a failed
                // call that changed even one byte.
                std::memset(&info, kUntouched, sizeof info);
                PtzSystemInfo untouched = info;
                const int32_t r = PTZ_GetSystemInfo(&info);
                Judge(i, r,
                      Text(info.mainVersion) == "01.23.0001" &&
                          Text(info.panVersion) == "02.10.0002" &&
                          Text(info.tiltVersion) == "02.10.0003",
                      std::memcmp(&info, &untouched, sizeof info) == 0);
                break;
            }
            case 5:
                // Sets the mode the head already has, so the order in which threads do this does
                // not matter.
                Judge(i, PTZ_SetPanTiltSyncMode(1), true, true);
                break;
            case 6: {
                // Refused before anything is sent: the head never sees these.
                int32_t level = kUntouchedInt;
                // Far smaller than the 249 bytes asked for: the length has to be refused before
                // anything is stored.
                uint8_t data[8];
                if (PTZ_GetMotorSpeed(PTZ_AXIS_BOTH, &level) != 2 ||
                    PTZ_EepRead(static_cast<int32_t>(address), 249, data) != 2) {
                    tally_.Problem(thread_, i, "a refused argument was not answered with 2");
                }
                break;
            }
            case 7: {
                int32_t position = kUntouchedInt;
                const int32_t r = PTZ_GetMotorPos(axis, &position);
                Judge(i, r, position == (axis == PTZ_AXIS_PAN ? kPanPosition : kTiltPosition),
                      position == kUntouchedInt);
                break;
            }
            // Remainder 8, the only one left.
            default:
                Judge(i, PTZ_EepBurn(), true, true);
                break;
        }
    }

  private:
    // Use only for calls that send something: it counts each one as sent, and the test later
    // compares that sum with the head's log. A success must have right outputs; a failure must
    // return 1, leave the outputs alone and record a known error.
    void Judge(int i, int32_t result, bool rightOutputs, bool untouchedOutputs) {
        ++tally_.sent;
        if (result == 0) {
            if (!rightOutputs) {
                tally_.Problem(thread_, i, "a success returned wrong data");
            }
            return;
        }
        if (result != 1) {
            tally_.Problem(thread_, i, "result " + std::to_string(result));
            return;
        }
        // Read before this thread makes another call. The caller cannot tell which fault it met,
        // so the error is checked against the set of all planned ones instead of a single value.
        const LastError error = ReadLastError();
        ++tally_.failed;
        if (!untouchedOutputs) {
            tally_.Problem(thread_, i, "a failure wrote its outputs");
        }
        if (failureErrors_.count(error) == 0) {
            tally_.Problem(thread_, i,
                           "error state {" + std::to_string(error.errorClass) + ", " +
                               std::to_string(error.code) + "} after a failure");
        }
    }

    int thread_;
    Tally& tally_;
    const ErrorSet& failureErrors_;
};

// Accepts 02 80 00, a free byte, a length, that many data bytes, 03 and a checksum, hence 7 bytes
// plus the length. The size test comes first because the later ones index into the frame. The
// checksum is the XOR of all bytes before it: for 02 80 00 10 00 03 it is 0x91.
bool WellFormedRequest(const Bytes& frame) {
    if (frame.size() < 7 || frame[0] != 0x02 || frame[1] != 0x80 || frame[2] != 0x00 ||
        frame.size() != 7u + frame[4] || frame[frame.size() - 2] != 0x03) {
        return false;
    }
    uint8_t sum = 0;
    for (size_t k = 0; k + 1 < frame.size(); ++k) {
        sum = static_cast<uint8_t>(sum ^ frame[k]);
    }
    return sum == frame.back();
}

class Concurrency : public ::testing::TestWithParam<Line> {};

TEST_P(Concurrency, FourThreadsWithFaultsKeepEveryFrameWhole) {
    // Leave an error behind that no fault below can cause, so a failure that records nothing
    // cannot pass for one that does.
    ASSERT_EQ(PTZ_DevOpen(0), 1);
    // Class 2 appears in none of the plans, so this leftover can never pass as a fault's error.
    ASSERT_EQ(ReadLastError(), (LastError{2, ENOENT}));

    HeadLink link;
    headsim::Head& head = link.head;
    Bytes pattern(kMemorySize);
    // The head is given its full content before the line opens, because the callers expect it from
    // their first request.
    for (size_t a = 0; a < kMemorySize; ++a) {
        pattern[a] = PatternAt(a);
    }
    head.setMemory(0, pattern);
    head.setSpeedLevel(PTZ_AXIS_PAN, kPanSpeed);
    head.setSpeedLevel(PTZ_AXIS_TILT, kTiltSpeed);
    head.setMotorPosition(PTZ_AXIS_PAN, kPanPosition);
    head.setMotorPosition(PTZ_AXIS_TILT, kTiltPosition);
    head.setSyncMode(1);
    ASSERT_EQ(link.Open(GetParam()), 0);
    velomux::testing::SetTransferLimitMs(kLimitMs);

    std::vector<Plan> plans;
    for (int round = 0; round < kPlanRounds; ++round) {
        if (GetParam() == Line::Serial) {
            plans.insert(plans.end(), std::begin(kSerialPlans), std::end(kSerialPlans));
        } else {
            plans.insert(plans.end(), std::begin(kLanPlans), std::end(kLanPlans));
        }
    }
    ErrorSet failureErrors;
    // A serial round has 6 failing plans and 1 + 3 extra frames, so four rounds give 24 failures
    // and 16 resends. A LAN round has 4 failing plans, which makes 16 failures and no resends.
    int expectedFailures = 0;
    size_t extraFrames = 0;
    for (const Plan& plan : plans) {
        if (plan.fails) {
            failureErrors.insert(plan.error);
            ++expectedFailures;
        }
        extraFrames += plan.frames - 1;
    }

    std::atomic<bool> faultsDone{false};
    // Sized once before any thread starts: a vector that grew later would move the tallies away
    // from under their callers.
    std::vector<Tally> tallies(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is copied because the loop changes it while threads start. Everything else is taken by
        // reference and lives until after the join.
        threads.emplace_back([&, t] {
            Caller caller(t, tallies[static_cast<size_t>(t)], failureErrors);
            // Without the second condition the threads could finish their 60 calls while plans are
            // still waiting, and those faults would meet no request.
            for (int i = 0; i < kMinCallsPerThread || !faultsDone.load(); ++i) {
                caller.Call(i);
            }
        });
    }
    // Each plan goes to whichever requests come next; the next one waits until it has been
    // taken and a few clean requests have passed.
    bool paced = true;
    for (const Plan& plan : plans) {
        const size_t before = head.requests().size();
        for (const Fault& fault : plan.faults) {
            head.injectFault(fault);
        }
        // With 100 requests logged, four refusals give 100 + 4 + 3 = 107. The gap also leaves room
        // for a request that slipped in between the count and the injection.
        const size_t target = before + plan.frames + kCleanGap;
        // Waits up to 60 seconds for a plan; the wait returns the count reached, so a smaller
        // number means the traffic stalled.
        if (head.waitForRequests(target, milliseconds(20 * kLimitMs)) < target) {
            // The loop is left without an assertion, because returning from the test now would
            // destroy running threads, and that ends the whole program.
            paced = false;
            break;
        }
    }
    // Has to come before the join: the threads loop until they see it.
    faultsDone = true;
    for (std::thread& thread : threads) {
        thread.join();
    }
    head.clearFaults();
    ASSERT_TRUE(paced) << "the threads stopped sending";

    int sent = 0;
    int failed = 0;
    for (const Tally& tally : tallies) {
        for (const std::string& problem : tally.problems) {
            // Reported here, after the join, since the callers only took notes.
            ADD_FAILURE() << problem;
        }
        EXPECT_GE(tally.calls, kMinCallsPerThread);
        sent += tally.sent;
        failed += tally.failed;
    }
    EXPECT_EQ(failed, expectedFailures) << "every failure comes from a fault, and every failing "
                                           "fault fails exactly one call";

    const std::vector<Bytes> requests = head.requests();
    // An extra frame would mean an unplanned resend; a missing one would mean a call that reported
    // a result without asking the head.
    EXPECT_EQ(requests.size(), static_cast<size_t>(sent) + extraFrames)
        << "one frame per call that reached the head, plus the resends after refusals";
    for (size_t k = 0; k < requests.size(); ++k) {
        // Stops at the first broken frame, as those after it would probably be noise from the same
        // cause.
        ASSERT_TRUE(WellFormedRequest(requests[k])) << "request " << k << " is not a whole frame";
    }
    // Every write put back the bytes already there, so any difference means that data went to a
    // wrong address or was mixed with another thread's.
    EXPECT_EQ(head.memory(0, kMemorySize), pattern) << "a write changed parameter memory";
}

INSTANTIATE_TEST_SUITE_P(Lines, Concurrency, ::testing::Values(Line::Serial, Line::Lan), LineName);

}  // namespace
}  // namespace velomux_test
