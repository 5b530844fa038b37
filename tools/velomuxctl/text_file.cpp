/*
 * Reads a small file whole, and saves one by writing a temporary file beside the target and
 * renaming it into place. Reading stops soon after the size limit is passed. In saving, the mode,
 * the data and the sync to disk all come before the rename, so a failure up to then leaves the old
 * file as it was.
 */
#include "text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "usage_error.h"

namespace velomuxctl {
namespace {

constexpr size_t kLargestFile = 64 * 1024;  // a program is a few hundred bytes

std::runtime_error WriteError(const std::string& path, int error) {
    return std::runtime_error("cannot write " + path + ": " + std::strerror(error));
}

}  // namespace

std::string ReadTextFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        throw UsageError("cannot read " + path + ": " + std::strerror(errno));
    }
    std::string text;
    std::vector<char> chunk(4096);
    size_t n = 0;
    // The limit is tested after each read, so at most one chunk beyond it is stored: 65536 bytes
    // pass, and a larger file stops at 69632 at most.
    while ((n = std::fread(chunk.data(), 1, chunk.size(), file)) > 0 &&
           text.size() <= kLargestFile) {
        text.append(chunk.data(), n);
    }
    // fread returns 0 both at the end and on an error; ferror tells them apart and must run before
    // fclose.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        throw UsageError("cannot read " + path);
    }
    if (text.size() > kLargestFile) {
        throw UsageError(path + " is too large for an auto pilot program");
    }
    return text;
}

void ReplaceTextFile(const std::string& path, const std::string& text) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    // rename cannot cross file systems, hence the same folder: "a/b" uses "a/", a bare "b" uses
    // "./".
    std::string temporary = folder + (slash == std::string::npos ? "/" : "") + ".velomuxctl.XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        throw WriteError(path, errno);
    }
    // The error number is passed in before close and unlink can change errno.
    const auto fail = [&](int error) {
        close(fd);
        unlink(temporary.c_str());
        return WriteError(path, error);
    };
    // mkstemp makes the file private; a saved program is an ordinary document.
    const mode_t mask = umask(0);
    // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives mode
    // 0644.
    umask(mask);
    if (fchmod(fd, 0666 & ~mask) != 0) {
        throw fail(errno);
    }
    for (size_t written = 0; written < text.size();) {
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno != EINTR) {
            throw fail(errno);
        }
        // A short write continues from where it stopped; an interrupted one adds 0 and is tried
        // again.
        written += n > 0 ? static_cast<size_t>(n) : 0;
    }
    if (fsync(fd) != 0) {
        throw fail(errno);
    }
    // `fail` is not used from here on, as it would close the descriptor a second time.
    if (close(fd) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        throw WriteError(path, error);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        throw WriteError(path, error);
    }
}

}  // namespace velomuxctl
