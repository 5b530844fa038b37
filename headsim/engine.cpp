// The protocol engine: checks a request frame against the command table and builds the response
// from what the command's handler (commands.cpp) makes of it.
#include "commands.h"
#include "frame.h"

namespace headsim {

namespace {

constexpr uint8_t kOk = 0x00;
constexpr uint8_t kFailed = 0x01;

// The data length of a read of memory: the length the request asks for, when it holds one (also
// in a frame that is not well formed, whose refusal then carries as many zero bytes).
size_t requestedLength(const Bytes& request) {
    return request.size() >= 8 && request[4] >= 3 ? request[7] : 0;
}

}  // namespace

Bytes Head::answerLocked(const Bytes& request, bool carryOut) {
    const uint8_t code = request.size() > 3 ? request[3] : 0;
    const Commands::Entry* command = Commands::find(code);
    if (command == nullptr) {
        return detail::makeResponse(code, kFailed, {});
    }

    // A refusal carries the command's usual data length too, all zero.
    const size_t dataLength = command->data == Commands::kRequestedLength
                                  ? requestedLength(request)
                                  : static_cast<size_t>(command->data);
    const auto fail = [&] { return detail::makeResponse(code, kFailed, Bytes(dataLength, 0)); };

    if (!detail::requestWellFormed(request)) {
        return fail();
    }
    const size_t payloadLength = request[4];
    if (command->payload != Commands::kAnyPayload &&
        payloadLength != static_cast<size_t>(command->payload)) {
        return fail();
    }

    Bytes data(dataLength, 0);
    Commands::Call call{request.data() + 5, payloadLength, data, carryOut, settleLocked()};
    if (!command->handler(*this, call)) {
        return fail();
    }
    return detail::makeResponse(code, kOk, data);
}

}  // namespace headsim
