// Opening and closing a head's connection, and reading its error state.
#include <utility>

#include "head_calls.h"
#include "open_line.h"
#include "trace.h"

namespace velomux::calls {

namespace {

// Open and close test and change the mode under the head's lock, as one step: of two threads
// opening at once exactly one connects and the other finds the line open, and of two closing at
// once exactly one releases it. Commands test the mode before they take the lock, so an open that
// is still connecting does not hold them up: they find the line closed.
template <class OpenLine>
int32_t OpenUnderLock(LinkState& link, Mode mode, OpenLine open) {
    const FairGuard guard(link.lock);
    if (link.mode.load() != Mode::Closed) {
        return PTZ_FAILED;
    }
    auto line = open();
    if (!line) {
        return PTZ_FAILED;
    }
    link.line = std::move(line);
    link.mode.store(mode);
    return PTZ_OK;
}

}  // namespace

int32_t OpenSerial(LinkState& link, int32_t portNumber) {
    return OpenUnderLock(link, Mode::Serial,
                         [&] { return OpenSerialLine(portNumber, link.errors); });
}

int32_t OpenLan(LinkState& link, const char* address, int32_t tcpPort) {
    return OpenUnderLock(link, Mode::Lan, [&] {
        return OpenTcpLine(address, tcpPort, TransferLimitMs(), link.errors);
    });
}

// A close goes ahead of the calls still waiting for the lock: it waits only for the call in
// flight, and those behind it then find the line closed.
int32_t Close(LinkState& link) {
    const FairGuard guard(link.lock, FairGuard::Turn::First);
    if (link.mode.load() == Mode::Closed) {
        return PTZ_FAILED;
    }
    trace::Event("close");
    link.line->Close(link.errors);
    link.line.reset();
    link.mode.store(Mode::Closed);
    return PTZ_OK;
}

int32_t LastError(const LinkState& link, int32_t* errorClass, int32_t* errorCode) {
    int32_t cls = 0;
    int32_t code = 0;
    link.errors.Read(cls, code);
    if (errorClass != nullptr) {
        *errorClass = cls;
    }
    if (errorCode != nullptr) {
        *errorCode = code;
    }
    return PTZ_OK;
}

}  // namespace velomux::calls
