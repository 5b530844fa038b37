// The POSIX steps of a save: descriptors, flock on the folder and on each partial file, rename.
#include "support/file_replace_platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace support {
namespace {

int Descriptor(platform::FileHandle file) {
    return static_cast<int>(file);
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

}  // namespace

std::string DescribeSystemFileError(FileError error) {
    return std::strerror(error);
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

namespace platform {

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

std::string Join(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

FileError OpenRegularFile(const std::string& path, FileHandle* file) {
    struct stat named {};
    if (stat(path.c_str(), &named) != 0) {
        return errno;
    }
    if (!S_ISREG(named.st_mode)) {
        return S_ISDIR(named.st_mode) ? EISDIR : kNotRegularFile;
    }
    // Without blocking all the same: the path may have been swapped since the check.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    struct stat opened {};
    FileError error = 0;
    if (fstat(fd, &opened) != 0) {
        error = errno;
    } else if (!S_ISREG(opened.st_mode)) {
        error = kNotRegularFile;
    }
    if (error != 0) {
        close(fd);
        return error;
    }
    *file = fd;
    return 0;
}

FileError SizeOf(FileHandle file, uint64_t* size) {
    struct stat opened {};
    if (fstat(Descriptor(file), &opened) != 0) {
        return errno;
    }
    *size = static_cast<uint64_t>(opened.st_size);
    return 0;
}

FileError ReadSome(FileHandle file, char* buffer, size_t size, size_t* got) {
    for (;;) {
        const ssize_t read = ::read(Descriptor(file), buffer, size);
        if (read >= 0) {
            *got = static_cast<size_t>(read);
            return 0;
        }
        if (errno != EINTR) {
            return errno;
        }
    }
}

void Close(FileHandle file) {
    close(Descriptor(file));
}

FileError CheckReplaceable(const std::string& path, std::optional<KeptTraits>* kept) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) {
        return errno == ENOENT ? 0 : errno;
    }
    if (S_ISDIR(status.st_mode)) {
        return EISDIR;
    }
    if (!S_ISREG(status.st_mode)) {
        return kNotRegularFile;
    }
    // The rename needs only the folder's permission; a file marked read-only is refused all the
    // same, as Windows refuses it. Without any write bit the file is read-only even for root,
    // whom access() lets write anything.
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        return EACCES;
    }
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES) {
        return EACCES;
    }
    *kept = static_cast<KeptTraits>(status.st_mode & 07777);
    return 0;
}

FileError CreateHeldFile(const std::string& path, std::optional<KeptTraits> kept,
                         FileHandle* file) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return errno;
    }
    // Between the creation and the lock, another writer's clean-up may have taken the file for
    // abandoned and removed it; then the caller starts over. Where the file system has no locks,
    // no clean-up can take it either.
    Lock(fd, 0);
    if (!StillNamed(fd, path)) {
        close(fd);
        return EEXIST;
    }
    if (kept && fchmod(fd, static_cast<mode_t>(*kept)) != 0) {
        const FileError error = errno;
        unlink(path.c_str());
        close(fd);
        return error;
    }
    *file = fd;
    return 0;
}

FileError WriteAll(FileHandle file, std::string_view contents) {
    while (!contents.empty()) {
        const ssize_t written = write(Descriptor(file), contents.data(), contents.size());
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

FileError Flush(FileHandle file) {
    return fdatasync(Descriptor(file)) == 0 ? 0 : errno;
}

FileError RenameOver(const std::string& from, const std::string& to) {
    return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

void Remove(const std::string& path) {
    unlink(path.c_str());
}

std::vector<std::string> EntryNames(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return names;
    }
    while (const dirent* entry = readdir(dir)) {
        names.emplace_back(entry->d_name);
    }
    closedir(dir);
    return names;
}

void RemoveIfUnheld(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        return;
    }
    struct stat status {};
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && Lock(fd, LOCK_NB) == 0 &&
        StillNamed(fd, path)) {
        unlink(path.c_str());
    }
    close(fd);
}

FolderLockAttempt TryLockFolder(const std::string& filePath, FileHandle* lock) {
    const int fd = open(FolderOf(filePath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return FolderLockAttempt::kNotPossible;
    }
    if (Lock(fd, LOCK_NB) == 0) {
        *lock = fd;
        return FolderLockAttempt::kTaken;
    }
    const bool held = errno == EWOULDBLOCK;
    close(fd);
    return held ? FolderLockAttempt::kHeldByAnother : FolderLockAttempt::kNotPossible;
}

void Unlock(FileHandle lock) {
    close(Descriptor(lock));
}

}  // namespace platform
}  // namespace support
