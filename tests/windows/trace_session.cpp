// One session on each line, for the trace tests: the program that trace_test.cpp starts with
// VELOMUX_TRACE set, since the trace's target is decided once per process. Over the COM port one
// answered call; over TCP an answer with bytes too many, the next call that throws them away, and
// a call the head answers by closing the connection. The head's ports come from the environment
// as for every Wine test. Exit status 0 when every call gave what the head's behaviour calls for.
//
// With the argument "serial-hang-up", one call over the COM port of the head named by
// VELOMUX_TEST_HANGUP_COM and VELOMUX_TEST_HANGUP_CONTROL_PORT, which the head answers by closing
// its end of the line: a head of its own, since a line it has closed stays closed.
#include <winsock2.h>

#include <cstdio>
#include <string>

#include "remote_head.h"
#include "velomux.h"

namespace {

int g_failures = 0;

void Expect(bool holds, const char* what) {
    if (!holds) {
        std::printf("trace session: %s\n", what);
        ++g_failures;
    }
}

int SerialHangUp() {
    const velomux_wine::HeadPorts ports =
        velomux_wine::PortsFromEnvironment("VELOMUX_TEST_HANGUP_");
    velomux_wine::RemoteHead head(ports.control);
    if (!head.connected() || !head.Clear()) {
        std::printf("trace session: no simulated head to hang up\n");
        return 2;
    }
    int32_t mode = -1;
    Expect(PTZ_DevOpen(ports.com) == 0, "the COM port did not open");
    Expect(head.Fault("close"), "the head took no fault");
    Expect(PTZ_GetPanTiltSyncMode(&mode) == 1, "a closed line gave an answer");
    Expect(PTZ_DevClose() == 0, "the COM port did not close");
    return g_failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "serial-hang-up") {
        return SerialHangUp();
    }
    const velomux_wine::HeadPorts ports = velomux_wine::PortsFromEnvironment();
    velomux_wine::RemoteHead head(ports.control);
    if (!head.connected() || !head.Clear()) {
        std::printf("trace session: no simulated head\n");
        return 2;
    }
    int32_t mode = -1;
    Expect(PTZ_DevOpen(ports.com) == 0, "the COM port did not open");
    Expect(PTZ_GetPanTiltSyncMode(&mode) == 0, "the call over the COM port failed");
    Expect(PTZ_DevClose() == 0, "the COM port did not close");

    Expect(PTZ_LanOpen("127.0.0.1", ports.tcp) == 0, "the LAN line did not open");
    Expect(head.Fault("oversize 1 0 4"), "the head took no fault");
    Expect(PTZ_GetPanTiltSyncMode(&mode) == 0, "the oversized answer was not taken");
    Expect(PTZ_GetPanTiltSyncMode(&mode) == 0, "the call after the oversized answer failed");
    Expect(head.Fault("close"), "the head took no fault");
    Expect(PTZ_GetPanTiltSyncMode(&mode) == 1, "a closed connection gave an answer");
    Expect(PTZ_DevClose() == 0, "the LAN line did not close");
    return g_failures == 0 ? 0 : 1;
}
