// Faults the head shows on demand, and how the servers carry one out: a response and the fault
// taken for its request become the steps a server performs (write these bytes, pause, close the
// line). The same plan serves the serial and the TCP server.
#pragma once

#include <chrono>
#include <vector>

#include "frame.h"

namespace headsim {

// A misbehaviour the head shows for the next request(s). Faults queue up and are taken in order,
// one request at a time; `repeat` says for how many requests in a row one fault holds.
//
// Faults marked (not carried out) leave the head's state as it was: the head refused or dropped
// the request, or reported that it did not carry it out. The request is logged all the same.
enum class FaultKind {
    Refuse,       // answer the single byte 0x15 (the library then writes the frame again).
                  // Also on TCP, where nothing else follows. (not carried out)
    Silent,       // answer nothing at all (not carried out)
    BadAccept,    // answer the single byte `value` (the acceptance byte), then nothing
                  // (not carried out)
    Short,        // answer the response one byte short (its checksum byte missing)
    BadMark,      // byte 1 is `value` instead of 0x40 (checksum recomputed)
    WrongEcho,    // byte 3 is not the command code: `value` if that differs from the code,
                  // else the code XOR 1 (checksum recomputed)
    BadStatus,    // byte 4 (status) is `value` (0 means 1); checksum recomputed (not carried out)
    BadChecksum,  // the checksum byte is off by one
    Split,        // send the response in pieces of `value` bytes (0 means 1), `delay` apart
    Delay,        // send the whole response after `delay`
    Close,        // close the connection (TCP) or the pseudo-terminal master instead of answering;
                  // on the pseudo-terminal this is vanish(): the server is gone for good
                  // (not carried out)
    Garbage,      // answer `count` random bytes (seeded with `value`) (not carried out)
    Oversize,     // answer the correct response followed by `count` extra bytes 0xEE
                  // (0 means 300)
    Noise,        // the bytes the library does not examine (2, 5 and 6+D) hold 0xA5, 0x5A and
                  // 0xC3 instead of 0x00 (checksum recomputed); a correct answer otherwise
};

// How the servers carry out an answer:
// - Pauses (Split, Delay) and paced bytes are abandoned, with the rest of the answer, as soon as
//   new request bytes arrive: the library gave up on this answer and has moved on.
// - The pseudo-terminal never blocks: what does not fit into the terminal's input queue is lost,
//   as on an overrun line (only floods of many KiB reach that far). The library's purge
//   discards what is queued.

struct Fault {
    FaultKind kind;
    int repeat = 1;
    int value = 0;
    int count = 0;
    std::chrono::milliseconds delay{0};
};

// A response and the fault taken for its request, if any.
struct Answer {
    Bytes response;
    bool faulty = false;
    Fault fault{FaultKind::Silent};
};

namespace detail {

struct Step {
    enum class Kind { Write, Pause, Close };
    Kind kind;
    Bytes bytes;                         // Write
    std::chrono::milliseconds pause{0};  // Pause
};

std::vector<Step> planAnswer(const Answer& answer);

}  // namespace detail

}  // namespace headsim
