// The game controller the panel is driven from. Its layer lives in the joystick module, in
// modules/ below the program's folder, loaded the first time a controller is asked for: linked
// into the program, SDL would load some thirty further libraries (its audio and video back ends
// among them) before the panel could show its window.
#pragma once

#include "joystick/joy_layer.h"

#include <QString>

#include <memory>

// The module, relative to the program's folder. It sits in a folder of its own so that nothing
// takes it for a library of the system's search path (a package would run ldconfig for it).
inline constexpr char kJoystickModuleName[] = "modules/orbanel-joystick.so";

// The controller of this process, or nullptr when none was taken.
extern std::unique_ptr<CJoyDevice> g_pJoyDevice;

// Loads the module from `path` in place of the program's folder; for programs that do not live
// beside it (the tests and benchmarks). Takes effect only before the layer is first started.
void SetJoystickModulePath(const QString& path);

// Loads the module and starts its layer once per process (later calls do nothing): 0, or a
// negative value when the module is missing or the layer cannot start.
int StartJoystickLayer();

// Sets up the joystick layer and takes the first attached controller into g_pJoyDevice: 0 when a
// controller is ready, 1 when there is none, a negative value when the layer failed to start.
int InitJoystick();
