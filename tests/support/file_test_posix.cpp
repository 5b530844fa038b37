/*
 * Makes, fills, reads and locks the tests' files with POSIX and standard library calls. A Folder
 * that cannot be made keeps an empty path_, so valid() must be checked before Path(), which would
 * otherwise give names under the root. Cleanup hangs on remover_, and a held lock on the pointer
 * that HoldAsWriter returns.
 */
#include "file_test.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace file_test {

const char kSeparator[] = "/";

Folder::Folder() {
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern =
        std::string(temporary != nullptr ? temporary : "/tmp") + "/orbanel-file-test-XXXXXX";
    // mkdtemp writes the name it chose over the X's in place, so pattern holds the real path only
    // after it succeeds.
    if (mkdtemp(pattern.data()) == nullptr) {
        return;
    }
    path_ = pattern;
    remover_ = std::shared_ptr<void>(new std::string(path_), [](void* made) {
        auto* path = static_cast<std::string*>(made);
        // A test may leave the folder read-only; its files go all the same.
        std::error_code ignored;
        // Names cannot be unlinked from a folder without write permission, so this comes before
        // the removal. Both calls put failures in `ignored` rather than throw from a deleter.
        std::filesystem::permissions(*path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(*path, ignored);
        delete path;
    });
}

std::string Folder::Path(const std::string& name) const {
    return path_ + "/" + name;
}

std::vector<std::string> Folder::Entries() const {
    std::vector<std::string> names;
    DIR* dir = opendir(path_.c_str());
    if (dir == nullptr) {
        return names;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

bool WriteWhole(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
    // Flushed before the test, so that a failed write of buffered data counts too; a failed open
    // has already set the stream's error state.
    return static_cast<bool>(out.flush());
}

std::string ReadWhole(const std::string& path) {
    // Without O_NONBLOCK, opening a named pipe that has no writer would wait; the fstat check then
    // turns it away.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat status {};
    if (fd < 0 || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        if (fd >= 0) {
            close(fd);
        }
        return "(unreadable)";
    }
    std::string contents;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) {
        contents.append(buffer, static_cast<size_t>(got));
    }
    close(fd);
    return contents;
}

bool MakeFolder(const std::string& path) {
    return mkdir(path.c_str(), 0777) == 0;
}

bool MakeReadOnly(const std::string& path) {
    return chmod(path.c_str(), 0444) == 0;
}

std::shared_ptr<void> HoldAsWriter(const std::string& path) {
    // flock needs no write access, and LOCK_NB gives null at once when another holds the lock. The
    // lock belongs to this open file, so it conflicts even with another open in the same process,
    // until the deleter closes it.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (fd >= 0) {
            close(fd);
        }
        return nullptr;
    }
    return std::shared_ptr<void>(new int(fd), [](void* held) {
        close(*static_cast<int*>(held));
        delete static_cast<int*>(held);
    });
}

std::string SystemWording(int error) {
    return std::strerror(error);
}

}  // namespace file_test
