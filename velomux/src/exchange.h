// One request/response exchange on the open line. Called with the link's lock held.
#pragma once

#include <cstddef>

#include "link_state.h"

namespace velomux {

// Sends the `frameLength` bytes of link.request and gathers the response into link.response:
// byte 0 and the `expected` (= 7 + data length) bytes after it. Returns false with the error
// state recorded when the exchange fails.
bool ExchangeFrame(LinkState& link, size_t frameLength, size_t expected);

// Checks the response in link.response against the request's command code: mark, echo, status,
// checksum, in that order. Returns false with the error state recorded at the first mismatch.
bool CheckResponse(const LinkState& link, uint8_t commandCode, size_t expected);

}  // namespace velomux
