#include "joystick/joystick_module.h"

#include "common/program_folder.h"
#include "joystick/module_loader.h"

#include <string>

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
    std::string reason;
    CJoyLayer* const layer = LoadJoyModule(path.toStdString(), &reason);
    if (layer == nullptr) {
        qWarning("No joystick: %s", reason.c_str());
    }
    return layer;
}

int StartJoystickLayer() {
    CJoyLayer* layer = ProcessLayer();
    return layer != nullptr ? layer->Start() : -1;
}

CJoyLayer* StartedJoystickLayer() {
    return StartJoystickLayer() < 0 ? nullptr : ProcessLayer();
}
