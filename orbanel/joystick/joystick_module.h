// Where the panel's game controllers come from: the joystick module, in modules/ below the
// program's folder, loaded the first time a controller is asked for. The module carries the
// platform's joystick interface, so that neither that interface nor what it loads in turn is
// linked into the program: the panel shows its window without waiting for them (module.cmake
// says what each platform's module is built on).
#pragma once

#include "joystick/joy_layer.h"

#include <QString>

// Loads the module from `path` in place of the program's folder; for programs that do not live
// beside it (the tests and benchmarks). Takes effect only before the layer is first started.
void SetJoystickModulePath(const QString& path);

// Loads the module at `path` and returns its layer, or nullptr (with a warning) when there is
// none there: LoadJoyModule, which says what is loaded and what passed over.
CJoyLayer* LoadJoyLayer(const QString& path);

// Loads the module and starts its layer once per process (later calls do nothing): 0, or a
// negative value when the module is missing or the layer cannot start.
int StartJoystickLayer();

// Starts the layer and returns it: nullptr when it cannot start.
CJoyLayer* StartedJoystickLayer();
