// What the joystick module gives the panel: the controller layer and the controllers it opens.
// The module is built against SDL and loaded at run time; the panel sees only these interfaces,
// so nothing of SDL is linked into the program.
#pragma once

#include "joystick/joy_state.h"

#include <memory>

class CJoyDevice {
  public:
    virtual ~CJoyDevice() = default;

    // Brings the reading up to date: 0, or a negative value while the controller is gone.
    virtual int Poll() = 0;
    // Opens the controller again once it is back: 0 when it is, else negative.
    virtual int Acquire() = 0;
    // The latest reading: 0, or a negative value when there is none.
    virtual int GetDeviceState(JoyState* state) const = 0;
};

class CJoyLayer {
  public:
    // Starts the layer once per process (later calls do nothing): 0, or a negative value when it
    // cannot start.
    virtual int Start() = 0;
    // The first attached controller that can be opened, or nullptr.
    virtual std::unique_ptr<CJoyDevice> OpenFirstAttached() = 0;

  protected:
    ~CJoyLayer() = default;
};

// The module's one entry point, a C function of this name and type: its layer, which lives as
// long as the process.
inline constexpr char kJoyLayerEntryName[] = "OrbanelJoystickLayer";
using JoyLayerEntry = CJoyLayer* (*)();
