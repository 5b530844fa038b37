#include "link_state.h"

#include "trace.h"
#include "velomux_testing.h"

namespace velomux {
namespace {

constexpr int kProductLimitMs = 5000;

std::atomic<uint64_t> g_error{0};
std::atomic<int> g_limitMs{kProductLimitMs};

}  // namespace

LinkState& Link() {
    // Constructed on first use, so the state is in place before any export runs whatever the
    // order of static initialisation in the loading program.
    static LinkState state;
    return state;
}

void RecordError(int32_t errorClass, int32_t errorCode) {
    trace::Text("error", "class %d code %d", static_cast<int>(errorClass),
                static_cast<int>(errorCode));
    const uint64_t word = (static_cast<uint64_t>(static_cast<uint32_t>(errorClass)) << 32) |
                          static_cast<uint32_t>(errorCode);
    g_error.store(word, std::memory_order_release);
}

void ReadError(int32_t& errorClass, int32_t& errorCode) {
    const uint64_t word = g_error.load(std::memory_order_acquire);
    errorClass = static_cast<int32_t>(static_cast<uint32_t>(word >> 32));
    errorCode = static_cast<int32_t>(static_cast<uint32_t>(word & 0xFFFFFFFFu));
}

int TransferLimitMs() {
    return g_limitMs.load(std::memory_order_relaxed);
}

namespace testing {

void SetTransferLimitMs(int ms) {
    g_limitMs.store(ms, std::memory_order_relaxed);
}
void ResetTransferLimit() {
    g_limitMs.store(kProductLimitMs, std::memory_order_relaxed);
}
int TransferLimitMs() {
    return velomux::TransferLimitMs();
}

}  // namespace testing
}  // namespace velomux
