#include "link_state.h"

#include "velomux_testing.h"

namespace velomux {
namespace {

constexpr int kProductLimitMs = 5000;

std::atomic<int> g_limitMs{kProductLimitMs};

}  // namespace

LinkState& DefaultLink() {
    // Constructed on first use, so the state is in place before any export runs whatever the
    // order of static initialisation in the loading program.
    static LinkState state;
    return state;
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
