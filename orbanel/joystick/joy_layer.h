// What a joystick module gives the panel: the controller layer, the controllers it opens and
// their readings. A module is built against the platform's joystick interface and loaded at run
// time; the panel sees only these interfaces, so nothing of that interface is linked into the
// program.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One reading of the game controller, as the poll hands it on.
inline constexpr int kJoyAxisCount = 3;     // X, Y, Z
inline constexpr int kJoyButtonCount = 12;  // buttons 1 to 12
inline constexpr int32_t kJoyAxisMin = 0;
inline constexpr int32_t kJoyAxisMax = 65535;
inline constexpr uint8_t kJoyButtonPressed = 0x80;

// Axis positions in 0..65535 with the centre near 32768, and one byte per button with bit 7 set
// while it is pressed.
struct JoyState {
    std::array<int32_t, kJoyAxisCount> axes{};
    std::array<uint8_t, kJoyButtonCount> rgbButtons{};
};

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
    // The names the system gives the attached controllers (UTF-8), in its order; controllers of
    // the same model share a name.
    virtual std::vector<std::string> AttachedNames() = 0;
    // Opens the controller at `index` of AttachedNames, or nullptr.
    virtual std::unique_ptr<CJoyDevice> OpenAttached(int index) = 0;

  protected:
    ~CJoyLayer() = default;
};

// The module's one entry point, a C function of this name and type: its layer, which lives as
// long as the process.
inline constexpr char kJoyLayerEntryName[] = "OrbanelJoystickLayer";
using JoyLayerEntry = CJoyLayer* (*)();
