#pragma once

#include <cstddef>
#include <cstdint>

namespace velomux {

// XOR of `count` bytes; 0 for an empty range. Both frame directions use it.
uint8_t Checksum(const uint8_t* bytes, size_t count);

}  // namespace velomux
