// The simulated head that scripts/windows.sh runs natively beside Wine, reached over loopback:
// its serial side through a COM port that the Wine prefix maps to its pseudo-terminal, its TCP
// side and its control channel on 127.0.0.1.
#pragma once

#include <winsock2.h>

#include <cstdint>
#include <string>
#include <vector>

namespace velomux_wine {

using Bytes = std::vector<uint8_t>;

// From VELOMUX_TEST_COM, VELOMUX_TEST_TCP_PORT and VELOMUX_TEST_CONTROL_PORT; 0 where unset.
// Another head's from the same names with another prefix in place of VELOMUX_TEST_.
struct HeadPorts {
    int com = 0;
    int tcp = 0;
    int control = 0;
};
HeadPorts PortsFromEnvironment(const std::string& prefix = "VELOMUX_TEST_");

// The head's control channel (faults and the request log).
class RemoteHead {
  public:
    explicit RemoteHead(int controlPort);
    ~RemoteHead();
    RemoteHead(const RemoteHead&) = delete;
    RemoteHead& operator=(const RemoteHead&) = delete;

    bool connected() const { return socket_ != INVALID_SOCKET; }
    // One command line; the first line of the reply, or "" when the channel failed.
    std::string Command(const std::string& line);
    // "fault KIND ..." as the channel takes it; true when the head took it.
    bool Fault(const std::string& spec) { return Command("fault " + spec) == "ok"; }
    // Forgets the requests so far and any queued fault.
    bool Clear() { return Command("clear") == "ok"; }
    std::vector<Bytes> Requests();

  private:
    std::string ReadLine();

    SOCKET socket_ = INVALID_SOCKET;
    std::string pending_;
};

}  // namespace velomux_wine
