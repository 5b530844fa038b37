// The in-memory line behind velomux::testing::OpenReplayLine.
#include <algorithm>
#include <cstring>
#include <utility>

#include "line.h"
#include "link_state.h"
#include "velomux_testing.h"

namespace velomux {
namespace {

using Burst = std::vector<uint8_t>;

// Plays scripted bursts back in order: `burst_` is the index of the current one, `taken_` how many
// of its bytes are gone. No real time passes, so limits are ignored.
class ReplayLine final : public Line {
  public:
    ReplayLine(std::vector<Burst> bursts, bool hangUpAtEnd)
        : bursts_(std::move(bursts)), hangUpAtEnd_(hangUpAtEnd) {}

    // Drops the rest of a burst that a read has begun but keeps an untouched one, so the next
    // answer survives a purge made before its request. A burst read to its last byte is stepped
    // past here too, as a successful read stays on it.
    TransferResult Purge(int) override {
        if (taken_ > 0) {
            NextBurst();
        }
        return kTransferOk;
    }

    TransferResult Write(const uint8_t*, size_t, int) override { return kTransferOk; }

    TransferResult Read(uint8_t* destination, size_t atLeast, size_t room, int,
                        size_t& received) override {
        received = 0;
        while (received < atLeast) {
            if (burst_ == bursts_.size()) {
                return hangUpAtEnd_ ? kTransferSyscall : kTransferTimeout;
            }
            const Burst& burst = bursts_[burst_];
            const size_t count = std::min(room - received, burst.size() - taken_);
            if (count > 0) {
                std::memcpy(destination + received, burst.data() + taken_, count);
            }
            received += count;
            taken_ += count;
            // With `atLeast` 5 and a burst of 3, the read reports 3 bytes and a timeout. An empty
            // burst gives a timeout with no bytes.
            if (received < atLeast) {
                NextBurst();  // the silence after this burst outlasts the limit
                return kTransferTimeout;
            }
        }
        return kTransferOk;
    }

    void Close(ErrorState& /*errors*/) override {}

  private:
    void NextBurst() {
        ++burst_;
        taken_ = 0;
    }

    std::vector<Burst> bursts_;
    bool hangUpAtEnd_;
    size_t burst_ = 0;
    size_t taken_ = 0;
};

}  // namespace

namespace testing {

// Returns 1 and leaves the link as it is unless it is closed; the lock is held across the check
// and the switch.
int32_t OpenReplayLine(ReplayFraming framing, std::vector<std::vector<uint8_t>> bursts,
                       bool hangUpAtEnd) {
    LinkState& link = DefaultLink();
    const FairGuard guard(link.lock);
    if (link.mode.load() != Mode::Closed) {
        return 1;
    }
    link.line = std::make_unique<ReplayLine>(std::move(bursts), hangUpAtEnd);
    link.mode.store(framing == ReplayFraming::Serial ? Mode::Serial : Mode::Lan);
    return 0;
}

}  // namespace testing
}  // namespace velomux
