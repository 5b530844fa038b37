// The game controller the panel is driven from, reached through SDL's joystick layer: the first
// attached controller is taken once, polled on every tick and opened again after it was lost.
#pragma once

#include <SDL_joystick.h>

#include <array>
#include <cstdint>
#include <memory>

inline constexpr int kJoyAxisCount = 3;     // X, Y, Z
inline constexpr int kJoyButtonCount = 12;  // buttons 1 to 12
inline constexpr int32_t kJoyAxisMin = 0;
inline constexpr int32_t kJoyAxisMax = 65535;
inline constexpr uint8_t kJoyButtonPressed = 0x80;

// One reading of the controller: axis positions in 0..65535 with the centre near 32768, and one
// byte per button with bit 7 set while it is pressed.
struct JoyState {
    std::array<int32_t, kJoyAxisCount> axes{};
    std::array<uint8_t, kJoyButtonCount> rgbButtons{};
};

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
