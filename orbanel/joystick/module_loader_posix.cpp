#include "joystick/module_loader.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

extern const char kJoystickModuleName[] = "modules/orbanel-joystick.so";

namespace {

CJoyLayer* Fail(std::string* reason, std::string text) {
    if (reason != nullptr) {
        *reason = std::move(text);
    }
    return nullptr;
}

}  // namespace

CJoyLayer* LoadJoyModule(const std::string& path, std::string* reason) {
    // A name without a slash would send dlopen through the library search path.
    if (path.empty() || path.front() != '/') {
        return Fail(reason, path + " is not a full path");
    }
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return Fail(reason, path + ": " + std::strerror(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        return Fail(reason, path + " is not a regular file");
    }
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        return Fail(reason, dlerror());
    }
    const auto entry = reinterpret_cast<JoyLayerEntry>(dlsym(module, kJoyLayerEntryName));
    if (entry == nullptr) {
        std::string text = dlerror();
        dlclose(module);
        return Fail(reason, std::move(text));
    }
    // The module stays for the life of the process, as the controllers it opened may.
    return entry();
}
