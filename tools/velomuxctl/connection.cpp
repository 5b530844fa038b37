#include "connection.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "link_failure.h"
#include "numbers.h"
#include "velomux.h"

namespace velomuxctl {
namespace {

constexpr int kPrivateCom = 1;

std::string TemporaryRoot() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

}  // namespace

Connection::Connection(const Target& target) {
    int32_t result = 0;
    switch (target.kind) {
        case Target::Kind::Com:
            result = PTZ_DevOpen(target.com);
            break;
        case Target::Kind::Device: {
            std::string pattern = TemporaryRoot() + "/velomuxctl.XXXXXX";
            if (mkdtemp(pattern.data()) == nullptr) {
                throw std::runtime_error("cannot make a port folder in " + TemporaryRoot() + ": " +
                                         std::strerror(errno));
            }
            folder_ = pattern;
            link_ = folder_ + "/com" + std::to_string(kPrivateCom);
            std::error_code error;
            const auto device = std::filesystem::absolute(target.device, error);
            if (error || symlink(device.c_str(), link_.c_str()) != 0 ||
                setenv("VELOMUX_PORTS", folder_.c_str(), 1) != 0) {
                const std::string reason = std::strerror(errno);
                RemovePortFolder();
                throw std::runtime_error("cannot map " + Shown(target.device) +
                                         " in a port folder: " + reason);
            }
            result = PTZ_DevOpen(kPrivateCom);
            break;
        }
        case Target::Kind::Lan:
            result = PTZ_LanOpen(target.address.c_str(), target.port);
            break;
    }
    if (result != PTZ_OK) {
        RemovePortFolder();
        Check(result, ("opening " + Describe(target)).c_str());
    }
}

Connection::~Connection() {
    PTZ_DevClose();
    RemovePortFolder();
}

void Connection::RemovePortFolder() {
    if (!link_.empty()) {
        unlink(link_.c_str());
        link_.clear();
    }
    if (!folder_.empty()) {
        rmdir(folder_.c_str());
        folder_.clear();
    }
}

std::string Connection::Describe(const Target& target) {
    switch (target.kind) {
        case Target::Kind::Com:
            return "COM" + std::to_string(target.com);
        case Target::Kind::Device:
            return Shown(target.device);
        case Target::Kind::Lan:
            break;
    }
    return target.address + ":" + std::to_string(target.port);
}

}  // namespace velomuxctl
