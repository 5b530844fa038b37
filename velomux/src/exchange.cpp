#include "exchange.h"

#include <algorithm>
#include <array>

#include "checksum.h"
#include "deadline.h"
#include "trace.h"
#include "velomux.h"

namespace velomux {
namespace {

constexpr uint8_t kAccept = 0x02;
constexpr uint8_t kRefuse = 0x15;
constexpr uint8_t kResponseMark = 0x40;
constexpr int kMaxRefusals = 4;
constexpr int kMaxResponseReads = 4;

void TraceTimeout(int result, const char* step) {
    if (result == kTransferTimeout) {
        trace::Text("timeout", "%s", step);
    }
}

bool Fail(ErrorState& errors, int32_t code) {
    errors.Record(PTZ_CLASS_EXCHANGE, code);
    return false;
}

// The head answers every request with one acceptance byte: 0x02 starts the response, 0x15 asks
// for the frame again. After acceptance the rest of the response is read up to four times; the
// request is never written again once it was accepted or timed out.
bool SerialExchange(Line& line, std::span<const uint8_t> request, std::span<uint8_t> response,
                    ErrorState& errors) {
    const int limit = TransferLimitMs();
    const size_t expected = response.size() - 1;
    std::array<uint8_t, kBufferSize> bytes{};

    // The acceptance byte is byte 0 of the response; whatever of the rest has already arrived
    // is taken in the same read and counts towards the first response read.
    size_t carried = 0;
    for (int refusals = 0;;) {
        trace::Event("purge");
        if (line.Purge(limit) != kTransferOk) {
            return Fail(errors, PTZ_ERR_SYSCALL);
        }
        trace::Bytes("request", request.data(), request.size());
        if (const auto r = line.Write(request.data(), request.size(), limit); r != kTransferOk) {
            TraceTimeout(r, "writing the request");
            return Fail(errors, r);
        }
        bytes.fill(0);
        size_t received = 0;
        if (const auto r = line.Read(bytes.data(), 1, 1 + expected, limit, received);
            r != kTransferOk) {
            TraceTimeout(r, "waiting for the acceptance byte");
            return Fail(errors, r);
        }
        const uint8_t acceptance = bytes[0];
        if (acceptance == kAccept) {
            trace::Text("accepted", "%02X", acceptance);
            carried = received - 1;
            break;
        }
        if (acceptance != kRefuse) {
            trace::Text("bad-acceptance", "%02X", acceptance);
            return Fail(errors, PTZ_ERR_BAD_ACCEPT);
        }
        ++refusals;
        trace::Text("refused", "%02X (%d of %d)", acceptance, refusals, kMaxRefusals);
        if (refusals == kMaxRefusals) {
            return Fail(errors, PTZ_ERR_REFUSED);
        }
    }

    std::copy_n(bytes.begin() + 1, carried, bytes.begin());
    std::fill(bytes.begin() + carried, bytes.end(), 0);
    for (int reads = 0; reads < kMaxResponseReads; ++reads) {
        if (reads > 0) {
            bytes.fill(0);  // a read that ran out of time starts again from scratch
            carried = 0;
        }
        size_t received = 0;
        const auto r = line.Read(bytes.data() + carried, expected - carried, expected - carried,
                                 limit, received);
        if (r == kTransferOk) {
            response[0] = kAccept;
            std::copy_n(bytes.begin(), expected, response.begin() + 1);
            trace::Bytes("response", response.data(), response.size());
            return true;
        }
        if (r == kTransferSyscall) {
            return Fail(errors, PTZ_ERR_SYSCALL);
        }
        trace::Text("timeout", "response read %d of %d: %u of %u bytes", reads + 1,
                    kMaxResponseReads, static_cast<unsigned>(carried + received),
                    static_cast<unsigned>(expected));
    }
    return Fail(errors, PTZ_ERR_TIMEOUT);
}

// Over TCP the whole response frame is gathered within the limit; it may arrive in any number of
// pieces. The purge and the send share one limit, so a call holds the line for two limits at most
// however long the head floods it.
bool LanExchange(Line& line, std::span<const uint8_t> request, std::span<uint8_t> response,
                 ErrorState& errors) {
    const int limit = TransferLimitMs();
    const Deadline sendBy(limit);
    trace::Event("purge");
    if (const auto r = line.Purge(limit); r != kTransferOk) {
        return Fail(errors, r);
    }
    trace::Bytes("request", request.data(), request.size());
    if (const auto r = line.Write(request.data(), request.size(), sendBy.RemainingMs());
        r != kTransferOk) {
        TraceTimeout(r, "sending the request");
        return Fail(errors, r);
    }
    size_t received = 0;
    if (const auto r =
            line.Read(response.data(), response.size(), response.size(), limit, received);
        r != kTransferOk) {
        TraceTimeout(r, "waiting for the response");
        return Fail(errors, r);
    }
    trace::Bytes("response", response.data(), response.size());
    return true;
}

}  // namespace

bool ExchangeFrame(Line& line, Mode mode, std::span<const uint8_t> request,
                   std::span<uint8_t> response, ErrorState& errors) {
    return mode == Mode::Serial ? SerialExchange(line, request, response, errors)
                                : LanExchange(line, request, response, errors);
}

bool CheckResponse(std::span<const uint8_t> response, uint8_t commandCode, ErrorState& errors) {
    const size_t expected = response.size() - 1;
    int32_t code = PTZ_ERR_NONE;
    if (response[1] != kResponseMark) {
        code = PTZ_ERR_BAD_MARK;
    } else if (response[3] != commandCode) {
        code = PTZ_ERR_BAD_ECHO;
    } else if (response[4] != 0) {
        code = PTZ_ERR_BAD_STATUS;
    } else if (response[expected] != Checksum(response.data(), expected)) {
        code = PTZ_ERR_BAD_CHECKSUM;
    }
    if (code != PTZ_ERR_NONE) {
        errors.Record(PTZ_CLASS_RESPONSE, code);
        return false;
    }
    return true;
}

}  // namespace velomux
