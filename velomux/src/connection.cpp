// Opening and closing the one connection, and reading the error state.
#include <mutex>

#include "link_state.h"
#include "serial_port.h"
#include "tcp_link.h"
#include "velomux.h"

using velomux::Link;
using velomux::LinkState;
using velomux::Mode;

extern "C" {

int32_t PTZ_DevOpen(int32_t portNumber) {
    LinkState& link = Link();
    if (link.mode.load() != Mode::Closed) {
        return 1;
    }
    const velomux::SerialPort port = velomux::OpenSerialPort(portNumber);
    if (port.fd < 0) {
        return 1;
    }
    std::lock_guard guard(link.lock);
    link.line = velomux::MakeSerialLine(port);
    link.serialSend.fill(0);
    link.serialReceive.fill(0);
    link.mode.store(Mode::Serial);
    return 0;
}

int32_t PTZ_LanOpen(const char* address, int32_t tcpPort) {
    LinkState& link = Link();
    if (link.mode.load() != Mode::Closed) {
        return 1;
    }
    const int fd = velomux::TcpConnect(address, tcpPort, velomux::TransferLimitMs());
    if (fd < 0) {
        return 1;
    }
    std::lock_guard guard(link.lock);
    link.line = velomux::MakeTcpLine(fd);
    link.mode.store(Mode::Lan);
    return 0;
}

int32_t PTZ_DevClose(void) {
    LinkState& link = Link();
    if (link.mode.load() == Mode::Closed) {
        return 1;
    }
    std::lock_guard guard(link.lock);
    link.line->Close();
    link.line.reset();
    link.mode.store(Mode::Closed);
    return 0;
}

int32_t PTZ_GetLastError(int32_t* errorClass, int32_t* errorCode) {
    int32_t cls = 0;
    int32_t code = 0;
    velomux::ReadError(cls, code);
    if (errorClass != nullptr) {
        *errorClass = cls;
    }
    if (errorCode != nullptr) {
        *errorCode = code;
    }
    return 0;
}

}  // extern "C"
