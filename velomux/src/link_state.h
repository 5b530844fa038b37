// One head's connection: mode, the open line, the lock that serialises its calls, and its error
// state. The thirty exports work on the library's default head; each VelomuxHead is another.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "error_state.h"
#include "fair_lock.h"
#include "line.h"

namespace velomux {

// Room for the longest frame in either direction.
constexpr size_t kBufferSize = 256;
using FrameBuffer = std::array<uint8_t, kBufferSize>;

enum class Mode : int { Closed = -1, Serial = 0, Lan = 1 };

struct LinkState {
    std::atomic<Mode> mode{Mode::Closed};
    // Present exactly while the mode is not Closed.
    std::unique_ptr<Line> line;

    // Guards the line and the mode's changes during one whole call, open and close included.
    FairLock lock;
    ErrorState errors;
};

// The head of the thirty exports.
LinkState& DefaultLink();

// The limit of every transfer (5000 ms in the product; tests shorten it).
int TransferLimitMs();

}  // namespace velomux

// A head handle of the public interface: a head of its own beside the default one.
struct VelomuxHead : velomux::LinkState {};
