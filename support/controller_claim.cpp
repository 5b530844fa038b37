#include "support/controller_claim.h"

namespace support {

std::string ClaimFileName(const std::string& key) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string name = "orbanel-controller-";
    // Long names are cut: the key identifies a controller among those attached, and file names
    // have a limit.
    constexpr size_t kMaxKeyBytes = 96;
    for (size_t i = 0; i < key.size() && i < kMaxKeyBytes; ++i) {
        const auto byte = static_cast<unsigned char>(key[i]);
        name += kHex[byte >> 4];
        name += kHex[byte & 0x0F];
    }
    return name + ".lock";
}

}  // namespace support
