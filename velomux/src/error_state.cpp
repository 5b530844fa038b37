/*
 * Packs the last failure into one atomic word and unpacks it again, so reading needs no lock.
 */
#include "error_state.h"

#include "trace.h"

namespace velomux {

void ErrorState::Record(int32_t errorClass, int32_t errorCode) {
    trace::Text("error", "class %d code %d", static_cast<int>(errorClass),
                static_cast<int>(errorCode));
    // Class 1 with code 1004 is stored as 0x00000001000003EC. The inner cast keeps a negative
    // code's sign bits out of the class half.
    const uint64_t word = (static_cast<uint64_t>(static_cast<uint32_t>(errorClass)) << 32) |
                          static_cast<uint32_t>(errorCode);
    word_.store(word, std::memory_order_release);
}

void ErrorState::Read(int32_t& errorClass, int32_t& errorCode) const {
    const uint64_t word = word_.load(std::memory_order_acquire);
    errorClass = static_cast<int32_t>(static_cast<uint32_t>(word >> 32));
    errorCode = static_cast<int32_t>(static_cast<uint32_t>(word & 0xFFFFFFFFu));
}

}  // namespace velomux
