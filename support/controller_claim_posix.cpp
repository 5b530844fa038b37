#include "support/controller_claim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace support {
namespace {

// The claim file's contents: the holder's head name and a line end, so that an empty file tells
// a holder that has not written yet from the panel without a name.
constexpr size_t kMaxContents = 64;

class PosixClaim final : public ControllerClaim {
  public:
    explicit PosixClaim(int fd) : m_fd(fd) {}
    // Closing the one descriptor ends the lock.
    ~PosixClaim() override { close(m_fd); }
    PosixClaim(const PosixClaim&) = delete;
    PosixClaim& operator=(const PosixClaim&) = delete;

  private:
    int m_fd;
};

std::optional<std::string> ReadHolder(int fd) {
    char buffer[kMaxContents];
    ssize_t got = 0;
    do {
        got = pread(fd, buffer, sizeof buffer, 0);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
        return std::nullopt;
    }
    const std::string contents(buffer, static_cast<size_t>(got));
    const size_t end = contents.find('\n');
    if (end == std::string::npos) {
        return std::nullopt;
    }
    return contents.substr(0, end);
}

bool WriteAll(int fd, const std::string& text) {
    if (ftruncate(fd, 0) != 0) {
        return false;
    }
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote =
            pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return false;
        }
        done += static_cast<size_t>(wrote);
    }
    return true;
}

ClaimResult Failure(const std::string& path, const std::string& why) {
    ClaimResult result;
    result.error = path + ": " + why;
    return result;
}

}  // namespace

ClaimResult ClaimController(const std::string& folder, const std::string& key,
                            const std::string& holder) {
    const std::string path = folder + "/" + ClaimFileName(key);
    // The kind first: a pipe or a device is never opened, not even without blocking.
    struct stat before {};
    if (lstat(path.c_str(), &before) == 0 && !S_ISREG(before.st_mode)) {
        return Failure(path, "not a regular file");
    }
    const int fd =
        open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) {
        return Failure(path, errno == ELOOP ? "a symbolic link" : std::strerror(errno));
    }
    // Whatever was put there between the look and the open is checked again on what was opened;
    // a file of another user could be held by them to keep this user's controllers from use.
    struct stat opened {};
    if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != geteuid()) {
        close(fd);
        return Failure(path, "not a regular file of this user");
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ClaimResult result;
        if (error == EWOULDBLOCK) {
            result.heldElsewhere = true;
            result.holder = ReadHolder(fd);
        } else {
            result.error = path + ": " + std::strerror(error);
        }
        close(fd);
        return result;
    }
    if (!WriteAll(fd, holder + "\n")) {
        const int error = errno;
        close(fd);
        return Failure(path, std::strerror(error));
    }
    ClaimResult result;
    result.claim = std::make_unique<PosixClaim>(fd);
    return result;
}

}  // namespace support
