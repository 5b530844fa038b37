// The real lines on POSIX systems: the serial port and the TCP socket behind the one Line
// interface.
#include <memory>

#include "open_line.h"
#include "serial_port.h"
#include "tcp_link.h"

namespace velomux {
namespace {

// Owns the open port through its copy of the SerialPort. The class releases it only in Close, so
// Close has to run before the object is destroyed, as the head's close does.
class SerialLine final : public Line {
  public:
    explicit SerialLine(const SerialPort& port) : port_(port) {}

    // The limit is dropped because the serial purge takes none.
    TransferResult Purge(int /*limitMs*/) override { return PurgeSerialPort(port_); }
    TransferResult Write(const uint8_t* bytes, size_t count, int limitMs) override {
        return TimedSerialWrite(port_, bytes, count, limitMs);
    }
    TransferResult Read(uint8_t* destination, size_t atLeast, size_t room, int limitMs,
                        size_t& received) override {
        // Passes on both sizes, so one read may return more than `atLeast`; the serial exchange
        // uses this to pick up response bytes that arrive with the acceptance byte.
        return TimedSerialRead(port_, destination, atLeast, room, limitMs, received);
    }
    void Close(ErrorState& errors) override { CloseSerialPort(port_, errors); }

  private:
    SerialPort port_;
};

// Holds the socket as a plain descriptor, so here too only Close releases it.
class TcpLine final : public Line {
  public:
    explicit TcpLine(int fd) : fd_(fd) {}

    TransferResult Purge(int limitMs) override { return TcpDiscardPending(fd_, limitMs); }
    TransferResult Write(const uint8_t* bytes, size_t count, int limitMs) override {
        return TcpSendAll(fd_, bytes, count, limitMs);
    }
    // A byte stream keeps what follows for the next purge, so exactly `atLeast` bytes are taken.
    TransferResult Read(uint8_t* destination, size_t atLeast, size_t /*room*/, int limitMs,
                        size_t& received) override {
        // Set first, so a read that fails or times out reports no bytes, even if some had arrived.
        received = 0;
        const TransferResult r = TcpReceiveExactly(fd_, destination, atLeast, limitMs);
        if (r == kTransferOk) {
            received = atLeast;
        }
        return r;
    }
    // A LAN close records nothing, so the last error stays as it was.
    void Close(ErrorState& /*errors*/) override { TcpClose(fd_); }

  private:
    int fd_;
};

}  // namespace

std::unique_ptr<Line> OpenSerialLine(int32_t portNumber, ErrorState& errors) {
    const SerialPort port = OpenSerialPort(portNumber, errors);
    // A negative descriptor means the open failed; the null result leaves the head closed, while 0
    // counts as a valid descriptor.
    if (port.fd < 0) {
        return nullptr;
    }
    return std::make_unique<SerialLine>(port);
}

std::unique_ptr<Line> OpenTcpLine(const char* address, int32_t port, int limitMs,
                                  ErrorState& errors) {
    const int fd = TcpConnect(address, port, limitMs, errors);
    if (fd < 0) {
        return nullptr;
    }
    return std::make_unique<TcpLine>(fd);
}

}  // namespace velomux
