// One request/response exchange on the open line. Called with the link's lock held.
#pragma once

#include <cstdint>
#include <span>

#include "line.h"
#include "link_state.h"

namespace velomux {

// Sends `request` (a whole frame) and gathers the response into `response`: byte 0 and the
// response frame after it, response.size() - 1 (= 7 + data length) bytes. Returns false with the
// failure recorded in `errors` when the exchange fails; `response` holds nothing useful then.
//
// How long it may take, in transfer limits: on the serial line up to twelve (three refused
// rounds and the accepted one, each a write and an acceptance read, then up to four response
// reads), so 60 s with the product's limit; over TCP two (the purge and the send share one, the
// receive has the other).
bool ExchangeFrame(Line& line, Mode mode, std::span<const uint8_t> request,
                   std::span<uint8_t> response, ErrorState& errors);

// Checks a response gathered by ExchangeFrame against the request's command code: mark, echo,
// status, checksum, in that order. Returns false with the mismatch recorded in `errors` at the
// first one.
bool CheckResponse(std::span<const uint8_t> response, uint8_t commandCode, ErrorState& errors);

}  // namespace velomux
