#include "support/file_replace.h"

#include "support/partial_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>

namespace support {
namespace {

// Names are drawn at random; only a folder crowded with leftovers could make this many collide.
constexpr int kCreateAttempts = 100;
constexpr std::chrono::milliseconds kLockRetry{20};

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether `path` still names the file open as `fd`, and not one renamed or created there since.
bool StillNamed(int fd, const std::string& path) {
    struct stat opened {};
    struct stat named {};
    return fstat(fd, &opened) == 0 && lstat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

int Lock(int fd, int flags) {
    int result = 0;
    do {
        result = flock(fd, LOCK_EX | flags);
    } while (result != 0 && errno == EINTR);
    return result;
}

// A writer holds the lock on its partial file until the file is renamed or removed, and the lock
// ends with the writer's process; so a partial file that can be locked is abandoned.
void RemoveAbandonedPartials(const std::string& filePath, std::string_view owner) {
    const std::string folder = FolderOf(filePath);
    const std::string prefix = PartialPrefix(NameOf(filePath), owner);
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (!IsPartialName(name, prefix)) {
            continue;
        }
        const std::string path = folder + "/" + name;
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) {
            continue;
        }
        struct stat status {};
        if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && Lock(fd, LOCK_NB) == 0 &&
            StillNamed(fd, path)) {
            unlink(path.c_str());
        }
        close(fd);
    }
    closedir(dir);
}

// A new partial file beside `target`, locked, with the target's mode when it exists. -1 with
// errno set when none can be made.
int CreateLockedPartial(const std::string& target, std::string_view owner,
                        std::string* partialPath) {
    struct stat existing {};
    const bool targetExists = stat(target.c_str(), &existing) == 0;
    const std::string stem = FolderOf(target) + "/" + PartialPrefix(NameOf(target), owner);
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        const std::string path = stem + RandomTag();
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return -1;
        }
        // Between the creation and the lock, another writer's clean-up may have taken the file
        // for abandoned and removed it; then start over. Where the file system has no locks, no
        // clean-up can take it either.
        Lock(fd, 0);
        if (!StillNamed(fd, path)) {
            close(fd);
            continue;
        }
        if (targetExists && fchmod(fd, existing.st_mode & 07777) != 0) {
            const int error = errno;
            unlink(path.c_str());
            close(fd);
            errno = error;
            return -1;
        }
        *partialPath = path;
        return fd;
    }
    errno = EEXIST;
    return -1;
}

FileError WriteAll(int fd, std::string_view contents) {
    while (!contents.empty()) {
        const ssize_t written = write(fd, contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        contents.remove_prefix(static_cast<size_t>(written));
    }
    return 0;
}

// What stands at `path` (not following a last link): 0 for a regular file or nothing at all,
// else the error a write there must fail with.
FileError WritableKind(const std::string& path) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) {
        return errno == ENOENT ? 0 : errno;
    }
    if (S_ISREG(status.st_mode)) {
        return 0;
    }
    return S_ISDIR(status.st_mode) ? EISDIR : kNotRegularFile;
}

}  // namespace

std::string DescribeSystemFileError(FileError error) {
    return std::strerror(error);
}

std::optional<std::string> ReadRegularFile(const std::string& path, size_t maxBytes,
                                           FileError* error) {
    FileError ignored = 0;
    FileError& failure = error != nullptr ? *error : ignored;
    failure = 0;
    struct stat named {};
    if (stat(path.c_str(), &named) != 0) {
        failure = errno;
        return std::nullopt;
    }
    if (!S_ISREG(named.st_mode)) {
        failure = S_ISDIR(named.st_mode) ? EISDIR : kNotRegularFile;
        return std::nullopt;
    }
    // Without blocking all the same: the path may have been swapped since the check.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        failure = errno;
        return std::nullopt;
    }
    struct stat opened {};
    std::optional<std::string> text;
    if (fstat(fd, &opened) != 0) {
        failure = errno;
    } else if (!S_ISREG(opened.st_mode)) {
        failure = kNotRegularFile;
    } else if (static_cast<uint64_t>(opened.st_size) > maxBytes) {
        failure = kFileTooLarge;
    } else {
        // One byte more than allowed, so that a file that grew since the fstat is noticed.
        std::string buffer(static_cast<size_t>(opened.st_size) + 1, '\0');
        size_t size = 0;
        for (;;) {
            if (size == buffer.size()) {
                if (buffer.size() > maxBytes) {
                    failure = kFileTooLarge;
                    break;
                }
                buffer.resize(std::min(buffer.size() * 2, maxBytes + 1));
            }
            const ssize_t got = read(fd, buffer.data() + size, buffer.size() - size);
            if (got > 0) {
                size += static_cast<size_t>(got);
            } else if (got == 0) {
                buffer.resize(size);
                text = std::move(buffer);
                break;
            } else if (errno != EINTR) {
                failure = errno;
                break;
            }
        }
    }
    close(fd);
    return text;
}

std::string ReplacementTarget(const std::string& path) {
    // As the kernel does, give up after this many links in a row; the path left then fails to
    // open with ELOOP, and a writer refuses it.
    constexpr int kMaxLinks = 40;
    std::string current = path;
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat entry {};
        if (lstat(current.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) {
            break;
        }
        std::string link(PATH_MAX, '\0');
        const ssize_t length = readlink(current.c_str(), link.data(), link.size());
        if (length < 0 || static_cast<size_t>(length) >= link.size()) {
            break;
        }
        link.resize(static_cast<size_t>(length));
        if (link.front() != '/') {
            const size_t slash = current.rfind('/');
            link.insert(0,
                        slash == std::string::npos ? std::string() : current.substr(0, slash + 1));
        }
        current = link;
    }
    return current;
}

FolderWriteLock::FolderWriteLock(const std::string& filePath, std::chrono::milliseconds wait) {
    const int fd = open(FolderOf(filePath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return;  // the write that follows fails with the folder's own reason
    }
    handle_ = fd;
    const auto end = std::chrono::steady_clock::now() + wait;
    while (Lock(fd, LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) {
            return;  // no locks on this file system
        }
        if (std::chrono::steady_clock::now() >= end) {
            error_ = kFolderBusy;
            close(fd);
            handle_ = -1;
            return;
        }
        std::this_thread::sleep_for(kLockRetry);
    }
}

FolderWriteLock::~FolderWriteLock() {
    if (handle_ >= 0) {
        close(static_cast<int>(handle_));
    }
}

FileError ReplaceFileContents(const std::string& filePath, std::string_view contents,
                              std::string_view owner) {
    if (const FileError kind = WritableKind(filePath); kind != 0) {
        return kind;
    }
    RemoveAbandonedPartials(filePath, owner);
    std::string partialPath;
    const int fd = CreateLockedPartial(filePath, owner, &partialPath);
    if (fd < 0) {
        return errno;
    }
    // On disk before it takes the old file's place, so a power cut cannot leave it empty either.
    FileError error = WriteAll(fd, contents);
    if (error == 0 && fdatasync(fd) != 0) {
        error = errno;
    }
    if (error == 0 && rename(partialPath.c_str(), filePath.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        unlink(partialPath.c_str());
    }
    // Only now: the lock marks the partial file as in use until it has its final name.
    close(fd);
    return error;
}

}  // namespace support
