// The serial line on POSIX: a tty opened exclusively in raw mode at 38400 baud 8N1, and timed
// transfers on it that wait with poll() against a monotonic deadline.
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>

#include "fd_wait.h"
#include "link_state.h"
#include "open_line.h"
#include "trace.h"
#include "velomux.h"

namespace velomux {
namespace {

// One character on the line at 38400 baud, 8N1: ten bits.
constexpr long kNanosecondsPerByte = 10L * 1000000000L / 38400L;

std::string PortFolder() {
    if (const char* folder = std::getenv("VELOMUX_PORTS"); folder != nullptr && *folder != '\0') {
        return folder;
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
        const passwd* user = getpwuid(getuid());
        home = user != nullptr ? user->pw_dir : nullptr;
    }
    return home != nullptr ? std::string(home) + "/.config/velomux/ports" : std::string();
}

// Modem-line control on a device that has no modem lines (a pseudo-terminal) is not a failure.
bool ModemLineUnsupported(int error) {
    return error == ENOTTY || error == EINVAL;
}

int SetModemLine(int fd, unsigned long request, int line) {
    if (ioctl(fd, request, &line) == 0) {
        return 0;
    }
    return ModemLineUnsupported(errno) ? 0 : errno;
}

int ApplyLineSettings(int fd) {
    termios settings{};
    if (tcgetattr(fd, &settings) != 0) {
        return errno;
    }
    cfmakeraw(&settings);
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    settings.c_cflag |= CS8 | CREAD | CLOCAL;
    settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    if (cfsetispeed(&settings, B38400) != 0 || cfsetospeed(&settings, B38400) != 0) {
        return errno;
    }
    if (tcsetattr(fd, TCSANOW, &settings) != 0) {
        return errno;
    }
    // tcsetattr succeeds when any one change took, so read back what the driver really holds.
    termios applied{};
    if (tcgetattr(fd, &applied) != 0) {
        return errno;
    }
    const tcflag_t cflagMask = CSIZE | PARENB | CSTOPB | CRTSCTS;
    const tcflag_t iflagMask = IXON | IXOFF | INPCK;
    if (cfgetispeed(&applied) != B38400 || cfgetospeed(&applied) != B38400 ||
        (applied.c_cflag & cflagMask) != CS8 || (applied.c_iflag & iflagMask) != 0 ||
        (applied.c_lflag & ICANON) != 0) {
        return EIO;
    }
    return 0;
}

void ReleaseOnFailure(int fd, bool exclusive, bool locked) {
    if (exclusive) {
        ioctl(fd, TIOCNXCL);
    }
    if (locked) {
        flock(fd, LOCK_UN);
    }
    close(fd);
}

// Failure of an open: the errno of the failing step recorded, whatever was taken released.
std::unique_ptr<Line> FailOpen(ErrorState& errors, int fd, int error, bool exclusive, bool locked) {
    errors.Record(PTZ_CLASS_SYSTEM, error);
    ReleaseOnFailure(fd, exclusive, locked);
    return nullptr;
}

// Linux numbers pseudo-terminal slaves with these major device numbers.
bool IsPseudoTerminal(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) {
        return false;
    }
    const unsigned int kind = major(info.st_rdev);
    return kind >= 136 && kind <= 143;
}

bool HungUp(int revents) {
    return (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// A completed write may still sit in the driver; it must reach the line before the transmit
// queue is cleared, or the end of the frame would be cut off.
TransferResult DrainToLine(int fd, const Deadline& deadline) {
    for (;;) {
        int pending = 0;
        if (ioctl(fd, TIOCOUTQ, &pending) != 0) {
            return ModemLineUnsupported(errno) ? kTransferOk : kTransferSyscall;
        }
        if (pending <= 0) {
            return kTransferOk;
        }
        if (deadline.Passed()) {
            return kTransferTimeout;
        }
        // Sleep for the wire time of what is left, bounded by the deadline.
        const long waitNs = std::min<long>(static_cast<long>(pending) * kNanosecondsPerByte,
                                           static_cast<long>(deadline.RemainingMs()) * 1000000L);
        timespec pause{waitNs / 1000000000L, waitNs % 1000000000L};
        nanosleep(&pause, nullptr);
    }
}

// Device that COM `portNumber` names: the `comN` entry of the port folder when there is one,
// otherwise /dev/ttyS(N-1). Empty for numbers below 1.
std::string SerialDevicePath(int32_t portNumber) {
    if (portNumber < 1) {
        return {};
    }
    const std::string folder = PortFolder();
    if (!folder.empty()) {
        const std::string entry = folder + "/com" + std::to_string(portNumber);
        struct stat info {};
        if (lstat(entry.c_str(), &info) == 0) {
            return entry;
        }
    }
    return "/dev/ttyS" + std::to_string(portNumber - 1);
}

class SerialLine final : public Line {
  public:
    // On a pseudo-terminal the transmit queue is the other end's unread input: clearing it after
    // a write would take back a frame the head has not read yet, so it is left alone.
    SerialLine(int fd, bool pseudoTerminal) : fd_(fd), pseudoTerminal_(pseudoTerminal) {}

    // Discards both queues.
    TransferResult Purge(int /*limitMs*/) override {
        return tcflush(fd_, TCIOFLUSH) == 0 ? kTransferOk : kTransferSyscall;
    }

    // Writes the bytes and waits until they have left the driver, then clears the transmit queue.
    TransferResult Write(const uint8_t* bytes, size_t count, int limitMs) override {
        const Deadline deadline(limitMs);
        size_t written = 0;
        while (written < count) {
            const int revents = WaitFor(fd_, POLLOUT, deadline);
            if (revents == 0) {
                return kTransferTimeout;
            }
            if (revents < 0 || (revents & POLLOUT) == 0) {
                return kTransferSyscall;
            }
            const ssize_t n = write(fd_, bytes + written, count - written);
            if (n > 0) {
                written += static_cast<size_t>(n);
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                return kTransferSyscall;
            }
        }
        if (pseudoTerminal_) {
            return kTransferOk;
        }
        if (const TransferResult drained = DrainToLine(fd_, deadline); drained != kTransferOk) {
            return drained;
        }
        return tcflush(fd_, TCOFLUSH) == 0 ? kTransferOk : kTransferSyscall;
    }

    // `received` tells how many bytes arrived, also on failure.
    TransferResult Read(uint8_t* destination, size_t atLeast, size_t room, int limitMs,
                        size_t& received) override {
        const Deadline deadline(limitMs);
        received = 0;
        while (received < atLeast) {
            const int revents = WaitFor(fd_, POLLIN, deadline);
            if (revents == 0) {
                return kTransferTimeout;
            }
            if (revents < 0) {
                return kTransferSyscall;
            }
            if ((revents & POLLIN) == 0) {
                if (HungUp(revents)) {
                    trace::Event("hang-up");
                    return kTransferSyscall;
                }
                continue;
            }
            const ssize_t n = read(fd_, destination + received, room - received);
            if (n > 0) {
                trace::Bytes("received", destination + received, static_cast<size_t>(n));
                received += static_cast<size_t>(n);
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                // Readable but nothing to read, or EIO: the other end is gone.
                trace::Event("hang-up");
                return kTransferSyscall;
            }
        }
        return kTransferOk;
    }

    // Every step runs even when an earlier one failed; each failure records class 2.
    void Close(ErrorState& errors) override {
        if (const int error = SetModemLine(fd_, TIOCMBIC, TIOCM_DTR); error != 0) {
            errors.Record(PTZ_CLASS_SYSTEM, error);
        }
        if (tcflush(fd_, TCIOFLUSH) != 0) {
            errors.Record(PTZ_CLASS_SYSTEM, errno);
        }
        if (ioctl(fd_, TIOCNXCL) != 0) {
            errors.Record(PTZ_CLASS_SYSTEM, errno);
        }
        if (flock(fd_, LOCK_UN) != 0) {
            errors.Record(PTZ_CLASS_SYSTEM, errno);
        }
        if (close(fd_) != 0) {
            errors.Record(PTZ_CLASS_SYSTEM, errno);
        }
    }

  private:
    int fd_;
    bool pseudoTerminal_;
};

}  // namespace

std::unique_ptr<Line> OpenSerialLine(int32_t portNumber, ErrorState& errors) {
    const std::string path = SerialDevicePath(portNumber);
    trace::Text("open", "COM%d %s", static_cast<int>(portNumber), path.c_str());
    if (path.empty()) {
        errors.Record(PTZ_CLASS_SYSTEM, ENOENT);
        return nullptr;
    }
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        errors.Record(PTZ_CLASS_SYSTEM, errno);
        return nullptr;
    }
    // The lock keeps out every other program that asks; TIOCEXCL also keeps out those that don't.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        return FailOpen(errors, fd, errno, false, false);
    }
    if (ioctl(fd, TIOCEXCL) != 0) {
        return FailOpen(errors, fd, errno, false, true);
    }
    if (const int error = ApplyLineSettings(fd); error != 0) {
        return FailOpen(errors, fd, error, true, true);
    }
    if (tcflush(fd, TCIOFLUSH) != 0) {
        return FailOpen(errors, fd, errno, true, true);
    }
    if (const int error = SetModemLine(fd, TIOCMBIC, TIOCM_RTS); error != 0) {
        return FailOpen(errors, fd, error, true, true);
    }
    if (const int error = SetModemLine(fd, TIOCMBIS, TIOCM_DTR); error != 0) {
        return FailOpen(errors, fd, error, true, true);
    }
    return std::make_unique<SerialLine>(fd, IsPseudoTerminal(fd));
}

}  // namespace velomux
