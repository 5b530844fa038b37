// A private port folder for one test: comN links to devices, $VELOMUX_PORTS pointing at it.
#include "port_folder.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "wait.h"

namespace headsim {

namespace {

// Creates a temporary folder, points an environment variable at it for the object's lifetime and
// fills it with comN links. The constructor saves the variable's earlier state, which the
// destructor puts back before it deletes the folder. The environment belongs to the whole process,
// so overlapping objects must be destroyed in reverse order of creation.
constexpr const char* kVariable = "VELOMUX_PORTS";

}  // namespace

PortFolder::PortFolder() {
    const char* tmp = getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/headsim-ports-XXXXXX";
    // mkdtemp() replaces the XXXXXX in place, so `pattern` holds the real path afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        detail::throwErrno("mkdtemp");
    }
    path_ = pattern;
    if (const char* previous = getenv(kVariable); previous != nullptr) {
        hadPrevious_ = true;
        previous_ = previous;
    }
    if (setenv(kVariable, path_.c_str(), 1) != 0) {
        // rmdir() may change errno, which throwErrno() still needs. The destructor does not run
        // when a constructor throws, hence the cleanup here.
        const int error = errno;
        rmdir(path_.c_str());
        errno = error;
        detail::throwErrno("setenv VELOMUX_PORTS");
    }
}

PortFolder::~PortFolder() {
    if (hadPrevious_) {
        setenv(kVariable, previous_.c_str(), 1);
    } else {
        unsetenv(kVariable);
    }
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);  // removes the links, never what they point to
}

void PortFolder::map(int comNumber, const std::string& devicePath) {
    const std::string link = path_ + "/com" + std::to_string(comNumber);
    // ENOENT just means that this number had no mapping yet.
    if (unlink(link.c_str()) != 0 && errno != ENOENT) {
        detail::throwErrno("unlink (port folder entry)");
    }
    if (symlink(devicePath.c_str(), link.c_str()) != 0) {
        detail::throwErrno("symlink (port folder entry)");
    }
}

const std::string& PortFolder::path() const {
    return path_;
}

}  // namespace headsim
