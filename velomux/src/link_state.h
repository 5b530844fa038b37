// The library's one connection: mode, the open line, the lock that serialises exchanges, and the
// error state.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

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

    // Guards the line during one whole exchange.
    std::mutex lock;
};

LinkState& Link();

// Error state. Class and code are stored as one word so a reader on another thread never sees the
// class of one failure with the code of another.
void RecordError(int32_t errorClass, int32_t errorCode);
void ReadError(int32_t& errorClass, int32_t& errorCode);

// The limit of every transfer (5000 ms in the product; tests shorten it).
int TransferLimitMs();

}  // namespace velomux
