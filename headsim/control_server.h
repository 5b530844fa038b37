// A text control channel for a head served in another process: a test that cannot reach the
// Head object (a Windows program under Wine, say) injects faults and reads the request log
// through it. TCP on 127.0.0.1 only; up to 16 clients at once, each dropped when a line grows
// past 4 KiB without its end; one command per line, one reply:
//
//   fault KIND [REPEAT [VALUE [COUNT [DELAY_MS]]]]   ok       (KIND as in faultKindByName;
//                                                             REPEAT 1-1000, VALUE 0-255,
//                                                             COUNT 0-65536, DELAY_MS 0-60000)
//   clear                                            ok       (request log and queued faults)
//   requests                                         N, then N lines of hex request frames
//   drop                                             ok       (closes the TCP client, as
//   dropClient)
//
// Anything else is answered with a line starting "error".
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "faults.h"

namespace headsim {

class Head;
class TcpServer;

// The fault kind named in lower case with dashes ("refuse", "bad-accept", "wrong-echo", ...).
std::optional<FaultKind> faultKindByName(const std::string& name);

// Carries out one command line; the reply without its final newline.
std::string controlReply(Head& head, TcpServer* tcp, const std::string& line);

class ControlServer {
  public:
    // Port 0 picks a free port. `tcp` may be null (then "drop" is an error). Throws
    // std::system_error when it cannot listen.
    ControlServer(Head& head, TcpServer* tcp, uint16_t port = 0);
    ~ControlServer();
    ControlServer(const ControlServer&) = delete;
    ControlServer& operator=(const ControlServer&) = delete;
    uint16_t port() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace headsim
