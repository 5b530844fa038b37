#include "exchange.h"

#include <cstring>

#include "checksum.h"
#include "line.h"

namespace velomux {
namespace {

constexpr int kExchangeClass = 1;
constexpr int kResponseClass = 0;
constexpr uint8_t kAccept = 0x02;
constexpr uint8_t kRefuse = 0x15;
constexpr int kMaxRefusals = 4;
constexpr int kMaxResponseReads = 4;

bool Fail(int32_t code) {
    RecordError(kExchangeClass, code);
    return false;
}

// The head answers every request with one acceptance byte: 0x02 starts the response, 0x15 asks
// for the frame again. After acceptance the rest of the response is read up to four times; the
// request is never written again once it was accepted or timed out.
bool SerialExchange(LinkState& link, size_t frameLength, size_t expected) {
    Line& line = *link.line;
    const int limit = TransferLimitMs();
    link.serialSend.fill(0);
    std::memcpy(link.serialSend.data(), link.request.data(), frameLength);

    // The acceptance byte is byte 0 of the response; whatever of the rest has already arrived
    // is taken in the same read and counts towards the first response read.
    size_t carried = 0;
    for (int refusals = 0;;) {
        if (line.Purge() != kTransferOk) {
            return Fail(kTransferSyscall);
        }
        if (const auto r = line.Write(link.serialSend.data(), frameLength, limit);
            r != kTransferOk) {
            return Fail(r);
        }
        link.serialReceive.fill(0);
        size_t received = 0;
        if (const auto r = line.Read(link.serialReceive.data(), 1, 1 + expected, limit, received);
            r != kTransferOk) {
            return Fail(r);
        }
        const uint8_t acceptance = link.serialReceive[0];
        if (acceptance == kAccept) {
            carried = received - 1;
            break;
        }
        if (acceptance != kRefuse) {
            return Fail(1006);
        }
        if (++refusals == kMaxRefusals) {
            return Fail(1005);
        }
    }

    uint8_t* bytes = link.serialReceive.data();
    std::memmove(bytes, bytes + 1, carried);
    std::memset(bytes + carried, 0, kBufferSize - carried);
    for (int reads = 0; reads < kMaxResponseReads; ++reads) {
        if (reads > 0) {
            link.serialReceive.fill(0);  // a read that ran out of time starts again from scratch
            carried = 0;
        }
        size_t received = 0;
        const auto r =
            line.Read(bytes + carried, expected - carried, expected - carried, limit, received);
        if (r == kTransferOk) {
            link.response[0] = kAccept;
            std::memcpy(link.response.data() + 1, bytes, expected);
            return true;
        }
        if (r == kTransferSyscall) {
            return Fail(kTransferSyscall);
        }
    }
    return Fail(kTransferTimeout);
}

// Over TCP the whole response frame (expected + 1 bytes) is gathered within the limit; it may
// arrive in any number of pieces.
bool LanExchange(LinkState& link, size_t frameLength, size_t expected) {
    Line& line = *link.line;
    const int limit = TransferLimitMs();
    if (const auto r = line.Purge(); r != kTransferOk) {
        return Fail(r);
    }
    if (const auto r = line.Write(link.request.data(), frameLength, limit); r != kTransferOk) {
        return Fail(r);
    }
    size_t received = 0;
    if (const auto r = line.Read(link.response.data(), expected + 1, expected + 1, limit, received);
        r != kTransferOk) {
        return Fail(r);
    }
    return true;
}

}  // namespace

bool ExchangeFrame(LinkState& link, size_t frameLength, size_t expected) {
    return link.mode.load() == Mode::Serial ? SerialExchange(link, frameLength, expected)
                                            : LanExchange(link, frameLength, expected);
}

bool CheckResponse(const LinkState& link, uint8_t commandCode, size_t expected) {
    const FrameBuffer& r = link.response;
    int32_t code = 0;
    if (r[1] != 0x40) {
        code = 1100;
    } else if (r[3] != commandCode) {
        code = 1101;
    } else if (r[4] != 0) {
        code = 1102;
    } else if (r[expected] != Checksum(r.data(), expected)) {
        code = 1103;
    }
    if (code != 0) {
        RecordError(kResponseClass, code);
        return false;
    }
    return true;
}

}  // namespace velomux
