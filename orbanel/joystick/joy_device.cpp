/*
 * Finds the joystick module, loads it and hands its layer to the callers. The path is settled at
 * the first request for the layer, and the outcome, a failure included, is kept for the process.
 * Starting the layer and opening a controller both go through that one result.
 */
#include "joystick/joy_device.h"

#include "common/program_folder.h"

#include <QFile>

#include <cerrno>

#include <dlfcn.h>
#include <string.h>
#include <sys/stat.h>

namespace {

QString& ModulePath() {
    static QString path;
    return path;
}

// The module's layer, loaded on the first call; nullptr when it cannot be loaded. The module
// stays for the life of the process, as the controllers it opened may.
CJoyLayer* ProcessLayer() {
    static CJoyLayer* const layer =
        LoadJoyLayer(ModulePath().isEmpty()
                         ? ProgramFolder() + QLatin1Char('/') + QLatin1String(kJoystickModuleName)
                         : ModulePath());
    return layer;
}

}  // namespace

void SetJoystickModulePath(const QString& path) {
    ModulePath() = path;
}

CJoyLayer* LoadJoyLayer(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (stat(name.constData(), &info) != 0) {
        qWarning("No joystick: %s: %s", name.constData(), strerror(errno));
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        qWarning("No joystick: %s is not a regular file", name.constData());
        return nullptr;
    }
    // RTLD_NOW makes an unresolved function fail here and not at a later call into the module;
    // RTLD_LOCAL keeps its symbols from libraries loaded afterwards.
    void* module = dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL);
    const auto entry = module != nullptr
                           ? reinterpret_cast<JoyLayerEntry>(dlsym(module, kJoyLayerEntryName))
                           : nullptr;
    if (entry == nullptr) {
        // This covers both failures: dlsym is not tried when dlopen gave nothing, so dlerror still
        // tells of dlopen.
        qWarning("No joystick: %s", dlerror());
        return nullptr;
    }
    return entry();
}

int StartJoystickLayer() {
    CJoyLayer* layer = ProcessLayer();
    return layer != nullptr ? layer->Start() : -1;
}

std::unique_ptr<CJoyDevice> OpenFirstJoystick() {
    if (StartJoystickLayer() < 0) {
        return nullptr;
    }
    // The layer is not null here: without one, StartJoystickLayer returns -1.
    return ProcessLayer()->OpenFirstAttached();
}
