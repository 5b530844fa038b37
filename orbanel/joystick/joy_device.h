// The game controller the panel is driven from, reached through SDL's joystick layer: the first
// attached controller is taken once, polled on every tick and opened again after it was lost.
#pragma once

#include "joystick/joy_state.h"

#include <SDL_joystick.h>

#include <memory>

class CJoyDevice {
  public:
    // The first attached controller that can be opened, or nullptr.
    static std::unique_ptr<CJoyDevice> OpenFirstAttached();

    ~CJoyDevice();
    CJoyDevice(const CJoyDevice&) = delete;
    CJoyDevice& operator=(const CJoyDevice&) = delete;

    // Brings the reading up to date: 0, or a negative value while the controller is gone.
    int Poll();
    // Opens the controller again once it is back: 0 when it is, else negative.
    int Acquire();
    // The latest reading: 0, or a negative value when there is none.
    int GetDeviceState(JoyState* state) const;

  private:
    explicit CJoyDevice(SDL_Joystick* joystick);

    SDL_Joystick* m_pJoystick;
    // Identifies the same controller when it is plugged in again; another controller attached
    // meanwhile is not taken over.
    SDL_JoystickGUID m_guid;
};

// The controller of this process, or nullptr when none was taken.
extern std::unique_ptr<CJoyDevice> g_pJoyDevice;

// Starts SDL's joystick layer once per process (later calls do nothing): 0, or SDL's negative
// result when it cannot start.
int StartJoystickLayer();

// Sets up the joystick layer and takes the first attached controller into g_pJoyDevice: 0 when a
// controller is ready, 1 when there is none, a negative value when the layer failed to start.
int InitJoystick();
