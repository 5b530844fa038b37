// Opening and closing the one connection, and reading the error state.
#include <mutex>
#include <utility>

#include "link_state.h"
#include "open_line.h"
#include "trace.h"
#include "velomux.h"

using velomux::Link;
using velomux::LinkState;
using velomux::Mode;

extern "C" {

// Open and close test and change the mode under the lock, as one step: of two threads opening at
// once exactly one connects and the other finds the line open, and of two closing at once exactly
// one releases it. Commands test the mode before they take the lock, so an open that is still
// connecting does not hold them up: they find the line closed.
int32_t VELOMUX_CALL PTZ_DevOpen(int32_t portNumber) {
    LinkState& link = Link();
    std::lock_guard guard(link.lock);
    if (link.mode.load() != Mode::Closed) {
        return PTZ_FAILED;
    }
    auto line = velomux::OpenSerialLine(portNumber);
    if (!line) {
        return PTZ_FAILED;
    }
    link.line = std::move(line);
    link.mode.store(Mode::Serial);
    return PTZ_OK;
}

int32_t VELOMUX_CALL PTZ_LanOpen(const char* address, int32_t tcpPort) {
    LinkState& link = Link();
    std::lock_guard guard(link.lock);
    if (link.mode.load() != Mode::Closed) {
        return PTZ_FAILED;
    }
    auto line = velomux::OpenTcpLine(address, tcpPort, velomux::TransferLimitMs());
    if (!line) {
        return PTZ_FAILED;
    }
    link.line = std::move(line);
    link.mode.store(Mode::Lan);
    return PTZ_OK;
}

int32_t VELOMUX_CALL PTZ_DevClose(void) {
    LinkState& link = Link();
    std::lock_guard guard(link.lock);
    if (link.mode.load() == Mode::Closed) {
        return PTZ_FAILED;
    }
    velomux::trace::Event("close");
    link.line->Close();
    link.line.reset();
    link.mode.store(Mode::Closed);
    return PTZ_OK;
}

int32_t VELOMUX_CALL PTZ_GetLastError(int32_t* errorClass, int32_t* errorCode) {
    int32_t cls = 0;
    int32_t code = 0;
    velomux::ReadError(cls, code);
    if (errorClass != nullptr) {
        *errorClass = cls;
    }
    if (errorCode != nullptr) {
        *errorCode = code;
    }
    return PTZ_OK;
}

}  // extern "C"
