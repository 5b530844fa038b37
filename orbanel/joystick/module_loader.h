// Loading the joystick module, the platform's part of it: where the module lies below the
// program's folder, the check that a regular file lies there, and the system's loader. Nothing
// here needs Qt, so that the Windows build can test it before the panel is built.
#pragma once

#include <string>

#include "joystick/joy_layer.h"

// The module, relative to the program's folder: modules/orbanel-joystick.so, or .dll on Windows.
// It sits in a folder of its own so that nothing takes it for a library of the system's search
// path (a package would run ldconfig for it).
extern const char kJoystickModuleName[];

// Loads the module at `path`, a full path in UTF-8, and returns its layer; nullptr, with the
// reason in `reason` (when given), when there is none there. Only that path is tried: never the
// current folder or the system's search path. Only a regular file is loaded, and what is not one
// is passed over before anything opens it: a named pipe there would hold the caller until
// something writes to it, and a device name would open the device.
CJoyLayer* LoadJoyModule(const std::string& path, std::string* reason);
