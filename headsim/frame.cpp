/*
 * Builds request and response frames, checks requests, and cuts requests out of a byte stream. The
 * same length rule, 7 plus the payload length in byte 4, governs both requestLength and the
 * assembler, and xorOf serves building, checking and resealing alike. In the assembler, feed()
 * appends bytes and skips junk, while next() takes a frame from the front once it is whole. The
 * two buffers grow and shrink together, so index i in both means the same byte. next() goes by
 * length alone; ETX and checksum are for requestWellFormed to judge.
 */
#include <algorithm>

#include "frame.h"

namespace headsim {

size_t requestLength(const Bytes& prefix) {
    if (prefix.size() < 5 || prefix[0] != detail::kStx || prefix[1] != detail::kRequestMark) {
        return 0;
    }
    // Five header bytes, ETX and the checksum make 7, so a payload length of 4 gives a frame of 11
    // bytes.
    return 7 + static_cast<size_t>(prefix[4]);
}

Bytes requestFrame(uint8_t code, const Bytes& payload) {
    // Built by appending into reserved room: GCC 12 warns falsely when an initializer-list vector
    // grows by insert.
    Bytes frame;
    frame.reserve(payload.size() + 7);
    for (uint8_t b : {detail::kStx, detail::kRequestMark, uint8_t{0x00}, code,
                      static_cast<uint8_t>(payload.size())}) {
        frame.push_back(b);
    }
    for (uint8_t b : payload) {
        frame.push_back(b);
    }
    frame.push_back(detail::kEtx);
    // The XOR is computed before the push, so it covers ETX but not itself.
    frame.push_back(detail::xorOf(frame.begin(), frame.end()));
    return frame;
}

namespace detail {

uint8_t xorOf(Bytes::const_iterator begin, Bytes::const_iterator end) {
    uint8_t sum = 0;
    for (auto it = begin; it != end; ++it) {
        sum = static_cast<uint8_t>(sum ^ *it);
    }
    return sum;
}

bool requestWellFormed(const Bytes& request) {
    const size_t length = requestLength(request);
    if (length == 0 || request.size() != length) {
        return false;
    }
    // A nonzero length is at least 7, so both indexes from the end lie inside the frame.
    return request[length - 2] == kEtx &&
           request[length - 1] == xorOf(request.begin(), request.end() - 1);
}

Bytes makeResponse(uint8_t code, uint8_t status, const Bytes& data) {
    // Built by appending into reserved room: GCC 12 warns falsely when an initializer-list vector
    // grows by insert.
    Bytes frame;
    frame.reserve(data.size() + 8);
    for (uint8_t b : {kStx, kResponseMark, uint8_t{0x00}, code, status, uint8_t{0x00}}) {
        frame.push_back(b);
    }
    frame.insert(frame.end(), data.begin(), data.end());
    frame.push_back(0x00);
    frame.push_back(xorOf(frame.begin(), frame.end()));
    return frame;
}

void resealResponse(Bytes& response) {
    if (!response.empty()) {
        response.back() = xorOf(response.begin(), response.end() - 1);
    }
}

void FrameAssembler::feed(const uint8_t* bytes, size_t count, Clock::time_point arrival) {
    if (count == 0) {
        return;
    }
    bytes_.insert(bytes_.end(), bytes, bytes + count);
    arrivals_.insert(arrivals_.end(), count, arrival);
    lastArrival_ = arrival;
    skipToFrameStart();
}

bool FrameAssembler::ready() const {
    return bytes_.size() >= 5 && bytes_.size() >= 7 + static_cast<size_t>(bytes_[4]);
}

void FrameAssembler::skipToFrameStart() {
    size_t skip = 0;
    while (skip < bytes_.size()) {
        // A lone STX at the very end is kept, since its mark may come with the next read: 05 02
        // shrinks to 02, and a following 80 completes the start.
        if (bytes_[skip] == kStx &&
            (skip + 1 == bytes_.size() || bytes_[skip + 1] == kRequestMark)) {
            break;
        }
        ++skip;
    }
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(skip));
    arrivals_.erase(arrivals_.begin(), arrivals_.begin() + static_cast<std::ptrdiff_t>(skip));
}

bool FrameAssembler::next(Bytes& frame, Clock::time_point& firstByte) {
    // Taking the previous frame may have left junk at the front, which feed() had no reason to
    // look at.
    skipToFrameStart();
    if (bytes_.size() < 5) {
        return false;
    }
    const size_t length = 7 + static_cast<size_t>(bytes_[4]);
    if (bytes_.size() < length) {
        return false;
    }
    const auto end = static_cast<std::ptrdiff_t>(length);
    frame.assign(bytes_.begin(), bytes_.begin() + end);
    firstByte = arrivals_.front();
    bytes_.erase(bytes_.begin(), bytes_.begin() + end);
    arrivals_.erase(arrivals_.begin(), arrivals_.begin() + end);
    return true;
}

bool FrameAssembler::dropStale(Clock::time_point staleBefore) {
    if (bytes_.empty() || lastArrival_ > staleBefore) {
        return false;
    }
    clear();
    return true;
}

void FrameAssembler::clear() {
    bytes_.clear();
    arrivals_.clear();
}

}  // namespace detail
}  // namespace headsim
