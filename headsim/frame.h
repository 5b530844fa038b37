// The head's frames: the request frame a client sends, and the helpers of the head's side
// (checksum, response building, and the assembler that cuts request frames out of a byte stream,
// serial or TCP).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace headsim {

using Bytes = std::vector<uint8_t>;

// Length of the complete request frame that starts with `prefix` (at least 5 bytes), or 0 when
// the prefix cannot start a frame (byte 0 is not 0x02 or byte 1 is not 0x80).
size_t requestLength(const Bytes& prefix);

// The request frame a client sends for command `code` with `payload`: STX, 0x80, 0x00, the code,
// the payload's length, the payload, ETX and the XOR of all bytes before it.
Bytes requestFrame(uint8_t code, const Bytes& payload = {});

namespace detail {

using Clock = std::chrono::steady_clock;

constexpr uint8_t kStx = 0x02;
constexpr uint8_t kEtx = 0x03;
constexpr uint8_t kRequestMark = 0x80;
constexpr uint8_t kResponseMark = 0x40;
constexpr uint8_t kNak = 0x15;

// XOR of the bytes [begin, end).
uint8_t xorOf(Bytes::const_iterator begin, Bytes::const_iterator end);

// True when the request frame has its full length, ETX in place and a correct checksum.
bool requestWellFormed(const Bytes& request);

// 02 40 00 code status 00 data... 00 xor
Bytes makeResponse(uint8_t code, uint8_t status, const Bytes& data);

// Recomputes the checksum (last byte) of a response frame after a byte was changed.
void resealResponse(Bytes& response);

// Collects stream bytes and yields complete request frames. Bytes that cannot start a frame
// are skipped as they arrive; a frame starts with 02 80 and is 7 + byte 4 bytes long. A reader
// that stops feeding once ready() holds keeps at most one frame and one read's worth of bytes,
// however much junk a client sends.
class FrameAssembler {
  public:
    void feed(const uint8_t* bytes, size_t count, Clock::time_point arrival);
    // A complete frame waits to be taken: read no more until it is.
    bool ready() const;
    // Takes the next complete frame and the arrival time of its first byte.
    bool next(Bytes& frame, Clock::time_point& firstByte);
    // Drops a partial frame whose last byte arrived at or before `staleBefore`. True if so.
    bool dropStale(Clock::time_point staleBefore);
    bool empty() const { return bytes_.empty(); }
    // Arrival time of the newest buffered byte (meaningful when not empty).
    Clock::time_point lastArrival() const { return lastArrival_; }
    void clear();

  private:
    void skipToFrameStart();

    std::vector<uint8_t> bytes_;
    std::vector<Clock::time_point> arrivals_;  // one per buffered byte
    Clock::time_point lastArrival_{};
};

}  // namespace detail

}  // namespace headsim
