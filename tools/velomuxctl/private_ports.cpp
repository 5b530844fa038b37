/*
 * Gives device paths COM numbers by building a temporary folder of symbolic links and naming it in
 * VELOMUX_PORTS. The constructor notes the numbers already given and, only if some target is a
 * device, makes the folder, links the COM and device targets and sets the variable last. That
 * order matters because UserDevice looks up COM numbers through the variable's earlier value.
 * folder_ and links_ record what Remove has to delete, after a failed construction as well as in
 * the destructor.
 */
#include "private_ports.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "numbers.h"

namespace velomuxctl {
namespace {

// An empty TMPDIR counts as unset.
std::string TemporaryRoot() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

// The port folder the library would use without ours: $VELOMUX_PORTS, else
// ~/.config/velomux/ports.
std::string UserPortFolder() {
    if (const char* folder = std::getenv("VELOMUX_PORTS"); folder != nullptr && *folder != '\0') {
        return folder;
    }
    const char* home = std::getenv("HOME");
    // Without a usable HOME the password database supplies the home directory; if that fails too,
    // the result is empty and the caller skips the folder.
    if (home == nullptr || *home == '\0') {
        const passwd* user = getpwuid(getuid());
        home = user != nullptr ? user->pw_dir : nullptr;
    }
    return home != nullptr ? std::string(home) + "/.config/velomux/ports" : std::string();
}

// The device COM `number` names for the library without our folder.
std::string UserDevice(int number) {
    const std::string folder = UserPortFolder();
    if (!folder.empty()) {
        const std::string entry = folder + "/com" + std::to_string(number);
        struct stat info {};
        // lstat looks at the entry itself, so a link whose device is absent still counts and is
        // not replaced by the /dev/ttyS fallback.
        if (lstat(entry.c_str(), &info) == 0) {
            std::error_code error;
            // A relative link target would be resolved from the private folder, not from the
            // working directory, so the path is made absolute.
            const auto absolute = std::filesystem::absolute(entry, error);
            return error ? entry : absolute.string();
        }
    }
    // COM numbers start at 1 and ttyS at 0: COM1 is /dev/ttyS0.
    return "/dev/ttyS" + std::to_string(number - 1);
}

}  // namespace

// numbers_ runs parallel to `targets`, with 0 for a target that is neither COM nor device. Given
// numbers are all entered before any is handed out: device, COM1, device gives 2, 1, 3.
PrivatePorts::PrivatePorts(const std::vector<Target>& targets) : numbers_(targets.size(), 0) {
    for (size_t i = 0; i < targets.size(); ++i) {
        if (targets[i].kind == Target::Kind::Com) {
            numbers_[i] = targets[i].com;
        }
    }
    const bool anyDevice = std::any_of(targets.begin(), targets.end(), [](const Target& t) {
        return t.kind == Target::Kind::Device;
    });
    if (!anyDevice) {
        return;  // the user's own port folder serves every COM number
    }
    // mkdtemp writes the final name over the X's, so `pattern` then holds the real path.
    std::string pattern = TemporaryRoot() + "/velomuxctl.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a port folder in " + TemporaryRoot() + ": " +
                                 std::strerror(errno));
    }
    folder_ = pattern;
    // The destructor does not run for an object whose constructor throws, so the catch block must
    // clean up itself.
    try {
        // Numbers given with --com keep theirs; each device takes the lowest one left.
        int next = 1;
        for (size_t i = 0; i < targets.size(); ++i) {
            const Target& target = targets[i];
            if (target.kind == Target::Kind::Com) {
                Link(UserDevice(target.com), target.com, HeadName(target));
                continue;
            }
            if (target.kind != Target::Kind::Device) {
                continue;
            }
            // `next` is not advanced after use; its entry in numbers_ makes the next search pass
            // over it.
            while (std::find(numbers_.begin(), numbers_.end(), next) != numbers_.end()) {
                ++next;
            }
            numbers_[i] = next;
            std::error_code error;
            const auto device = std::filesystem::absolute(target.device, error);
            if (error) {
                throw std::runtime_error("cannot map " + Shown(target.device) +
                                         " in a port folder: " + error.message());
            }
            Link(device.string(), next, Shown(target.device));
        }
        if (setenv("VELOMUX_PORTS", folder_.c_str(), 1) != 0) {
            throw std::runtime_error(std::string("cannot point VELOMUX_PORTS at a port folder: ") +
                                     std::strerror(errno));
        }
    } catch (...) {
        Remove();
        throw;
    }
}

PrivatePorts::~PrivatePorts() {
    Remove();
}

void PrivatePorts::Link(const std::string& to, int number, const std::string& named) {
    const std::string link = folder_ + "/com" + std::to_string(number);
    if (symlink(to.c_str(), link.c_str()) != 0) {
        throw std::runtime_error("cannot map " + named +
                                 " in a port folder: " + std::strerror(errno));
    }
    // Recorded only once the link exists. symlink does not overwrite, so a number linked twice
    // throws above.
    links_.push_back(link);
}

// Links go first because rmdir removes only an empty folder. Clearing both members makes a second
// call do nothing.
void PrivatePorts::Remove() {
    for (const std::string& link : links_) {
        unlink(link.c_str());
    }
    links_.clear();
    if (!folder_.empty()) {
        rmdir(folder_.c_str());
        folder_.clear();
    }
}

}  // namespace velomuxctl
