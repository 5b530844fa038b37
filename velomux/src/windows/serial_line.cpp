// The serial line on Windows: \\.\COMn opened exclusively for overlapped transfers, with the
// head's line settings, and timed writes and reads that leave nothing pending on the port. The
// port is also locked by a lock of the library's own, as on Linux.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "deadline.h"
#include "link_state.h"
#include "open_line.h"
#include "trace.h"
#include "velomux.h"

namespace velomux {
namespace {

constexpr DWORD kQueueSize = 1024;
constexpr DWORD kPurgeAll = PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR;
// The gap allowed between two bytes of one read: long enough never to end a read on its own.
constexpr DWORD kReadIntervalMs = 0xFFFF;
// At least the wire time of one character at 38400 baud (0.26 ms), in whole milliseconds.
constexpr DWORD kMsPerQueuedByte = 1;

void RecordSystemError(ErrorState& errors, DWORD error) {
    errors.Record(PTZ_CLASS_SYSTEM, static_cast<int32_t>(error));
}

// Sets or clears DTR. A port without modem lines (Wine maps a pseudo-terminal this way) reports
// that it does not support the call; that is not a failure, as on the POSIX build.
bool SetDtr(HANDLE port, DWORD function) {
    return EscapeCommFunction(port, function) || GetLastError() == ERROR_NOT_SUPPORTED;
}

bool ApplyLineSettings(HANDLE port) {
    DCB settings{};
    settings.DCBlength = sizeof settings;
    GetCommState(port, &settings);  // the port's other options stay as they are
    settings.BaudRate = CBR_38400;
    settings.ByteSize = 8;
    settings.Parity = NOPARITY;
    settings.StopBits = ONESTOPBIT;
    settings.fBinary = TRUE;
    settings.fParity = FALSE;
    settings.fOutxCtsFlow = FALSE;
    settings.fOutX = FALSE;
    settings.fInX = FALSE;
    settings.fRtsControl = RTS_CONTROL_DISABLE;
    if (!SetCommState(port, &settings)) {
        return false;
    }
    // A driver may accept the call without taking every setting: read back what it holds.
    DCB applied{};
    applied.DCBlength = sizeof applied;
    if (!GetCommState(port, &applied)) {
        return false;
    }
    if (applied.BaudRate != CBR_38400 || applied.ByteSize != 8 || applied.Parity != NOPARITY ||
        applied.StopBits != ONESTOPBIT || applied.fOutxCtsFlow || applied.fOutX || applied.fInX) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

// How a transfer that did not finish in time ends: cancelled by us, or ended by the port's own
// time-out (Windows completes it short; Wine reports a time-out).
bool RanOutOfTime(DWORD error) {
    return error == ERROR_OPERATION_ABORTED || error == ERROR_TIMEOUT || error == ERROR_SEM_TIMEOUT;
}

// One overlapped transfer, completed through the line's event (the transfer's start resets it; one
// transfer runs at a time on a line). Waits for it until the deadline and cancels what is still
// running then, so that the record and the buffer are free on return. Returns the bytes moved, or
// -1 when a call failed.
long OverlappedTransfer(HANDLE port, HANDLE event, bool write, void* bytes, DWORD count,
                        const Deadline& deadline) {
    OVERLAPPED transfer{};
    transfer.hEvent = event;
    const BOOL started = write ? WriteFile(port, bytes, count, nullptr, &transfer)
                               : ReadFile(port, bytes, count, nullptr, &transfer);
    if (!started && GetLastError() != ERROR_IO_PENDING) {
        return -1;
    }
    if (WaitForSingleObject(transfer.hEvent, static_cast<DWORD>(deadline.RemainingMs())) !=
        WAIT_OBJECT_0) {
        CancelIoEx(port, &transfer);
    }
    DWORD moved = 0;
    const BOOL finished = GetOverlappedResult(port, &transfer, &moved, TRUE);
    if (!finished && !RanOutOfTime(GetLastError())) {
        return -1;
    }
    return static_cast<long>(moved);
}

// Clears the port's line errors and reads its queues' state. A port that no longer reports them is
// gone (unplugged, or the other end of Wine's pseudo-terminal closed): the line has hung up.
bool ClearLineErrors(HANDLE port, COMSTAT* status) {
    DWORD errors = 0;
    if (!ClearCommError(port, &errors, status)) {
        trace::Event("hang-up");
        return false;
    }
    return true;
}

// Every transfer starts with line errors cleared and the time-outs at its limit. `setMs` is the
// limit the port's time-outs were last set to (-1: none known); they are set again only when the
// limit differs, as each call costs a trip to the system.
bool PrepareTransfer(HANDLE port, int limitMs, int& setMs) {
    if (!ClearLineErrors(port, nullptr)) {
        return false;
    }
    if (limitMs == setMs) {
        return true;
    }
    setMs = -1;
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = kReadIntervalMs;
    timeouts.ReadTotalTimeoutMultiplier = 0;
    timeouts.ReadTotalTimeoutConstant = static_cast<DWORD>(limitMs);
    timeouts.WriteTotalTimeoutMultiplier = 0;
    timeouts.WriteTotalTimeoutConstant = static_cast<DWORD>(limitMs);
    if (!SetCommTimeouts(port, &timeouts)) {
        return false;
    }
    setMs = limitMs;
    return true;
}

// A completed write may still sit in the driver's transmit queue: the write is done once the queue
// is empty. The queue is not cleared afterwards. Once a write has completed, a clear can only take
// back bytes the other end has not read yet; under Wine it discards the unread end of the frame
// on a pseudo-terminal. The four-way purge before every request removes anything stale.
TransferResult DrainToLine(HANDLE port, const Deadline& deadline) {
    for (;;) {
        COMSTAT status{};
        if (!ClearLineErrors(port, &status)) {
            return kTransferSyscall;
        }
        if (status.cbOutQue == 0) {
            return kTransferOk;
        }
        if (deadline.Passed()) {
            return kTransferTimeout;
        }
        const DWORD wait = status.cbOutQue * kMsPerQueuedByte;
        Sleep(std::min(wait, static_cast<DWORD>(deadline.RemainingMs())));
    }
}

// The library's own lock of COM n: a named mutex that exists while some line holds the port open.
// Windows refuses a second open of a port by itself, but not every system that runs Windows
// programs does (Wine opens a port twice). Its existence is the lock, not its ownership: an owner
// is a thread, and the thread that opens a line need not be the one that closes it or outlive it.
// Local (the session's) names, not Global: creating a global object needs a privilege a standard
// user lacks, and across sessions the system's own exclusive open still keeps a port to one.
// Null, with the error set as a failed CreateFile sets it, when another line holds the port.
HANDLE LockPort(int32_t portNumber) {
    char name[48];
    std::snprintf(name, sizeof name, "Local\\velomux-COM%d", static_cast<int>(portNumber));
    const HANDLE lock = CreateMutexA(nullptr, FALSE, name);
    if (lock == nullptr) {
        return nullptr;
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(lock);
        // What Windows answers a second open of a port: the same error, the same words for it.
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return lock;
}

class SerialLine final : public Line {
  public:
    SerialLine(HANDLE port, HANDLE lock, HANDLE event) : port_(port), lock_(lock), event_(event) {}

    TransferResult Purge(int /*limitMs*/) override {
        return PurgeComm(port_, kPurgeAll) ? kTransferOk : kTransferSyscall;
    }

    TransferResult Write(const uint8_t* bytes, size_t count, int limitMs) override {
        const Deadline deadline(limitMs);
        if (!PrepareTransfer(port_, limitMs, timeoutsMs_)) {
            return kTransferSyscall;
        }
        const long written = OverlappedTransfer(port_, event_, true, const_cast<uint8_t*>(bytes),
                                                static_cast<DWORD>(count), deadline);
        if (written < 0) {
            return kTransferSyscall;
        }
        if (static_cast<size_t>(written) < count) {
            return kTransferTimeout;
        }
        return DrainToLine(port_, deadline);
    }

    // The driver completes a read once the bytes asked for are in or the limit has passed, so
    // exactly `atLeast` bytes are taken; the rest stays queued for the next read.
    TransferResult Read(uint8_t* destination, size_t atLeast, size_t /*room*/, int limitMs,
                        size_t& received) override {
        received = 0;
        const Deadline deadline(limitMs);
        if (!PrepareTransfer(port_, limitMs, timeoutsMs_)) {
            return kTransferSyscall;
        }
        const long got = OverlappedTransfer(port_, event_, false, destination,
                                            static_cast<DWORD>(atLeast), deadline);
        if (got < 0) {
            // The port failed the read: the device is gone (unplugged).
            trace::Event("hang-up");
            return kTransferSyscall;
        }
        received = static_cast<size_t>(got);
        if (received > 0) {
            trace::Bytes("received", destination, received);
        }
        return received == atLeast ? kTransferOk : kTransferTimeout;
    }

    // Every step runs even when an earlier one failed; each failure records class 2.
    void Close(ErrorState& errors) override {
        if (!CancelIo(port_)) {
            RecordSystemError(errors, GetLastError());
        }
        if (!SetCommMask(port_, 0)) {
            RecordSystemError(errors, GetLastError());
        }
        if (!SetDtr(port_, CLRDTR)) {
            RecordSystemError(errors, GetLastError());
        }
        if (!PurgeComm(port_, kPurgeAll)) {
            RecordSystemError(errors, GetLastError());
        }
        if (!CloseHandle(port_)) {
            RecordSystemError(errors, GetLastError());
        }
        // Only once the port is closed may another line open it.
        if (!CloseHandle(lock_)) {
            RecordSystemError(errors, GetLastError());
        }
        if (!CloseHandle(event_)) {
            RecordSystemError(errors, GetLastError());
        }
    }

  private:
    HANDLE port_;
    HANDLE lock_;
    HANDLE event_;         // every transfer's completion
    int timeoutsMs_ = -1;  // the limit the port's time-outs hold, -1 when not known
};

}  // namespace

std::unique_ptr<Line> OpenSerialLine(int32_t portNumber, ErrorState& errors) {
    // The lock first: a port held by another line is not touched at all.
    const HANDLE lock = LockPort(portNumber);
    if (lock == nullptr) {
        RecordSystemError(errors, GetLastError());
        return nullptr;
    }
    char name[32];
    std::snprintf(name, sizeof name, "\\\\.\\COM%d", static_cast<int>(portNumber));
    trace::Text("open", "COM%d %s", static_cast<int>(portNumber), name);
    const HANDLE port = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OVERLAPPED | FILE_ATTRIBUTE_NORMAL, nullptr);
    if (port == INVALID_HANDLE_VALUE) {
        RecordSystemError(errors, GetLastError());
        CloseHandle(lock);
        return nullptr;
    }
    const HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (event == nullptr || !ApplyLineSettings(port) || !SetupComm(port, kQueueSize, kQueueSize) ||
        !PurgeComm(port, kPurgeAll) || !SetDtr(port, SETDTR)) {
        RecordSystemError(errors, GetLastError());
        if (event != nullptr) {
            CloseHandle(event);
        }
        CloseHandle(port);
        CloseHandle(lock);
        return nullptr;
    }
    return std::make_unique<SerialLine>(port, lock, event);
}

}  // namespace velomux
