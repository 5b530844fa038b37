#include "joystick/joy_device.h"

#include <QCoreApplication>
#include <QFile>

#include <dlfcn.h>

std::unique_ptr<CJoyDevice> g_pJoyDevice;

namespace {

QString& ModulePath() {
    static QString path;
    return path;
}

// The module's layer, loaded on the first call; nullptr when it cannot be loaded. The module
// stays for the life of the process, as the controllers it opened may.
CJoyLayer* LoadLayer() {
    static CJoyLayer* const layer = []() -> CJoyLayer* {
        const QString path = ModulePath().isEmpty()
                                 ? QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                                       QLatin1String(kJoystickModuleName)
                                 : ModulePath();
        void* module = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        const auto entry = module != nullptr
                               ? reinterpret_cast<JoyLayerEntry>(dlsym(module, kJoyLayerEntryName))
                               : nullptr;
        if (entry == nullptr) {
            qWarning("No joystick: %s", dlerror());
            return nullptr;
        }
        return entry();
    }();
    return layer;
}

}  // namespace

void SetJoystickModulePath(const QString& path) {
    ModulePath() = path;
}

int StartJoystickLayer() {
    CJoyLayer* layer = LoadLayer();
    return layer != nullptr ? layer->Start() : -1;
}

int InitJoystick() {
    // A panel built again in the same process takes the controller afresh.
    g_pJoyDevice.reset();
    if (const int result = StartJoystickLayer(); result < 0) {
        return result;
    }
    g_pJoyDevice = LoadLayer()->OpenFirstAttached();
    return g_pJoyDevice ? 0 : 1;
}
