/*
 * XORs the bytes into one check byte, which changes whenever a single byte does.
 */
#include "checksum.h"

namespace velomux {

uint8_t Checksum(const uint8_t* bytes, size_t count) {
    uint8_t sum = 0;
    for (size_t i = 0; i < count; ++i) {
        sum = static_cast<uint8_t>(sum ^ bytes[i]);
    }
    return sum;
}

}  // namespace velomux
