// Several heads from one program: four simulated heads (two on pseudo-terminals, two on TCP
// loopback), each driven through a head handle of its own from a thread of its own, all at once.
// Each head receives exactly its own thread's frames, each handle's error state holds only its
// own head's faults, and a head that keeps its caller waiting holds up no other head.
#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "link_fixture.h"

namespace velomux_test {
namespace {

using headsim::Bytes;
using headsim::FaultKind;
using std::chrono::milliseconds;

constexpr int kHeads = 4;
constexpr int kRounds = 40;
// Within no call's reach: a time-out would be a fault of its own.
constexpr int kLimitMs = 3000;

// One head on its own line with its own handle.
struct Rig {
    headsim::Head head;
    std::unique_ptr<headsim::PtyServer> pty;
    std::unique_ptr<headsim::TcpServer> tcp;
    HandleCalls calls;
    std::string name;
};

class SeveralHeads : public ::testing::Test {
  protected:
    void SetUp() override {
        velomux::testing::SetTransferLimitMs(kLimitMs);
        for (int i = 0; i < kHeads; ++i) {
            auto rig = std::make_unique<Rig>();
            if (i % 2 == 0) {
                const int com = 11 + i;
                rig->pty = std::make_unique<headsim::PtyServer>(rig->head);
                ports_.map(com, rig->pty->slavePath());
                ASSERT_EQ(rig->calls.DevOpen(com), 0);
                rig->name = "COM" + std::to_string(com);
            } else {
                rig->tcp = std::make_unique<headsim::TcpServer>(rig->head);
                ASSERT_EQ(rig->calls.LanOpen("127.0.0.1", rig->tcp->port()), 0);
                rig->name = "TCP port " + std::to_string(rig->tcp->port());
            }
            rigs_.push_back(std::move(rig));
        }
    }
    void TearDown() override { velomux::testing::ResetTransferLimit(); }

    headsim::PortFolder ports_;
    std::vector<std::unique_ptr<Rig>> rigs_;
};

Bytes Be32(int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    return {static_cast<uint8_t>(bits >> 24), static_cast<uint8_t>(bits >> 16),
            static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits)};
}

// What thread `t` sends in round `r`, and the frames it must have produced. Every value carries
// the thread's number, so a frame that reached the wrong head cannot pass for the right one.
struct Round {
    int32_t position;
    uint8_t preset;
    Bytes memory;
    uint16_t address;
};

Round RoundOf(int t, int r) {
    Round round;
    round.position = (t + 1) * 0x01000000 + r;
    round.preset = static_cast<uint8_t>(1 + (t * 4 + r) % 16);
    round.memory = Bytes(3 + t, static_cast<uint8_t>(0x10 * (t + 1) + r % 16));
    round.address = static_cast<uint16_t>(0x1000 * (t + 1) + r * 8);
    return round;
}

std::vector<Bytes> FramesOf(int t) {
    std::vector<Bytes> frames;
    for (int r = 0; r < kRounds; ++r) {
        const Round round = RoundOf(t, r);
        Bytes setPosition{PTZ_AXIS_PAN, static_cast<uint8_t>(t)};
        const Bytes position = Be32(round.position);
        setPosition.insert(setPosition.end(), position.begin(), position.end());
        frames.push_back(headsim::requestFrame(0x81, setPosition));
        frames.push_back(headsim::requestFrame(0x82, {PTZ_AXIS_PAN}));
        Bytes write{static_cast<uint8_t>(round.address >> 8),
                    static_cast<uint8_t>(round.address & 0xFF),
                    static_cast<uint8_t>(round.memory.size())};
        write.insert(write.end(), round.memory.begin(), round.memory.end());
        frames.push_back(headsim::requestFrame(0xF5, write));
        frames.push_back(headsim::requestFrame(0xF4, {static_cast<uint8_t>(round.address >> 8),
                                                      static_cast<uint8_t>(round.address & 0xFF),
                                                      static_cast<uint8_t>(round.memory.size())}));
        frames.push_back(headsim::requestFrame(0x91, {round.preset, 1}));
    }
    return frames;
}

// The fault each head shows on its first request of round kFaultRound, and the error it leaves.
constexpr int kFaultRound = kRounds / 2;
const std::array<LastError, kHeads> kFaultErrors = {LastError{0, 1102}, LastError{0, 1101},
                                                    LastError{0, 1103}, LastError{0, 1100}};
const std::array<headsim::Fault, kHeads> kFaults = {
    headsim::Fault{FaultKind::BadStatus, 1, 1}, headsim::Fault{FaultKind::WrongEcho},
    headsim::Fault{FaultKind::BadChecksum}, headsim::Fault{FaultKind::BadMark, 1, 0x41}};

TEST_F(SeveralHeads, FourThreadsEachSeeOnlyTheirOwnHeadsFramesAndErrors) {
    // An error on the default head shows on no handle, and no handle's error shows there.
    ASSERT_EQ(PTZ_DevOpen(0), 1);

    std::vector<std::vector<std::string>> problems(kHeads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kHeads; ++t) {
        threads.emplace_back([&, t] {
            Rig& rig = *rigs_[static_cast<size_t>(t)];
            LinkCalls& calls = rig.calls;
            auto problem = [&](int r, const std::string& what) {
                if (problems[static_cast<size_t>(t)].size() < 5) {
                    problems[static_cast<size_t>(t)].push_back(rig.name + " round " +
                                                               std::to_string(r) + ": " + what);
                }
            };
            for (int r = 0; r < kRounds; ++r) {
                const Round round = RoundOf(t, r);
                const bool faulty = r == kFaultRound;
                if (faulty) {
                    rig.head.injectFault(kFaults[static_cast<size_t>(t)]);
                }
                const int32_t set = calls.SetMotorPos(PTZ_AXIS_PAN, t, round.position);
                if (set != (faulty ? 1 : 0)) {
                    problem(r, "SetMotorPos gave " + std::to_string(set));
                }
                const LastError expected =
                    r < kFaultRound ? LastError{0, 0} : kFaultErrors[static_cast<size_t>(t)];
                if (ReadLastError(calls) != expected) {
                    problem(r, "error state {" + std::to_string(ReadLastError(calls).errorClass) +
                                   ", " + std::to_string(ReadLastError(calls).code) + "}");
                }
                int32_t position = 0;
                // A head that reports it did not carry the command out keeps the round
                // before's position; the other faults spoil only the answer.
                const bool carriedOut =
                    !faulty || kFaults[static_cast<size_t>(t)].kind != FaultKind::BadStatus;
                const int32_t want = carriedOut ? round.position : RoundOf(t, r - 1).position;
                if (calls.GetMotorPos(PTZ_AXIS_PAN, &position) != 0 || position != want) {
                    problem(r, "read back position " + std::to_string(position));
                }
                Bytes back(round.memory.size(), 0);
                if (calls.EepWrite(round.address, static_cast<int32_t>(round.memory.size()),
                                   round.memory.data()) != 0 ||
                    calls.EepRead(round.address, static_cast<int32_t>(back.size()), back.data()) !=
                        0 ||
                    back != round.memory) {
                    problem(r, "parameter memory did not read back");
                }
                if (calls.SetPresetPos(round.preset, 1) != 0) {
                    problem(r, "SetPresetPos failed");
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }

    for (int t = 0; t < kHeads; ++t) {
        const Rig& rig = *rigs_[static_cast<size_t>(t)];
        for (const std::string& p : problems[static_cast<size_t>(t)]) {
            ADD_FAILURE() << p;
        }
        EXPECT_EQ(rig.head.requests(), FramesOf(t)) << rig.name << " received other frames";
        EXPECT_EQ(ReadLastError(rigs_[static_cast<size_t>(t)]->calls),
                  kFaultErrors[static_cast<size_t>(t)])
            << rig.name;
    }
    LastError onDefault;
    PTZ_GetLastError(&onDefault.errorClass, &onDefault.code);
    EXPECT_EQ(onDefault.errorClass, 2) << "a handle's error reached the default head";
}

// A head that keeps its caller waiting for the whole limit holds up no other head: the other
// heads' calls go on meanwhile, each on its own lock.
TEST_F(SeveralHeads, ASilentHeadHoldsUpNoOtherHead) {
    constexpr int kSilentLimitMs = 600;
    constexpr int kCallsMeanwhile = 10;
    velomux::testing::SetTransferLimitMs(kSilentLimitMs);
    rigs_[0]->head.injectFault({FaultKind::Silent});
    std::atomic<bool> silentDone{false};
    std::thread silent([&] {
        EXPECT_EQ(rigs_[0]->calls.MoveUserHP(), 1);
        silentDone.store(true);
    });
    ASSERT_GE(rigs_[0]->head.waitForRequests(1, milliseconds(kSilentLimitMs)), 1u);

    std::vector<std::thread> others;
    std::atomic<int> doneWhileSilent{0};
    for (size_t i = 1; i < rigs_.size(); ++i) {
        others.emplace_back([&, i] {
            for (int k = 0; k < kCallsMeanwhile; ++k) {
                EXPECT_EQ(rigs_[i]->calls.StopMotor(PTZ_AXIS_PAN), 0) << rigs_[i]->name;
            }
            if (!silentDone.load()) {
                ++doneWhileSilent;
            }
        });
    }
    for (std::thread& other : others) {
        other.join();
    }
    silent.join();
    EXPECT_EQ(doneWhileSilent.load(), kHeads - 1)
        << "a head waited for the silent head's call to end";
    EXPECT_EQ(ReadLastError(rigs_[0]->calls), (LastError{1, 1004}));
    for (size_t i = 1; i < rigs_.size(); ++i) {
        EXPECT_EQ(ReadLastError(rigs_[i]->calls), (LastError{0, 0})) << rigs_[i]->name;
    }
}

}  // namespace
}  // namespace velomux_test
