// Turns joystick readings into head commands: the axes work as switches (an end starts a
// motion, the centre band stops it) and each button press acts once. Holds the motion states
// and the button latches between ticks; the caller sends the commands and shows their effect.
#pragma once

#include "joystick/joy_layer.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// The codes of the joystick assignment: a code is the position of its text in the assignment
// dialog's list. Axis functions:
enum : int {
    kAxisFuncNone = 0,
    kAxisFuncPanControl = 1,
    kAxisFuncTiltControl = 2,
};

// and button functions:
enum : int {
    kButtonFuncNone = 0,
    kButtonFuncPanSpeed1 = 1,
    kButtonFuncPanSpeed4 = 4,
    kButtonFuncTiltSpeed1 = 5,
    kButtonFuncTiltSpeed4 = 8,
    kButtonFuncHomePosition = 9,
    kButtonFuncPreset1 = 10,
    kButtonFuncPreset8 = 17,
};

// One head command for the caller to send, in the library's terms: axis code (pan 4, tilt 0)
// and direction value, speed level or preset number in `value`.
struct JoyCommand {
    enum class Kind { ActMotor, StopMotor, SetMotorSpeed, MoveUserHP, MovePresetPos };
    Kind kind = Kind::StopMotor;
    int axis = 0;
    int value = 0;

    bool operator==(const JoyCommand&) const = default;
};

class CJoyTranslator {
  public:
    // A fresh start, as at CONNECT: no joystick motion running, every button armed.
    void Reset();

    // One tick: the axes X, Y, Z in this order, then buttons 1 to 12, each with its function
    // from the assignment. Returns the commands to send, in order; the states move on as if
    // every command was carried out.
    std::vector<JoyCommand> Translate(const JoyState& state,
                                      std::span<const int, kJoyAxisCount> axisFunc,
                                      std::span<const int, kJoyButtonCount> buttonFunc);

    // The stops for the motions the joystick started, tilt first, for when it can no longer stop
    // them itself (the controller is gone).
    std::vector<JoyCommand> StopMotions();

    // -1 while no motion started by the joystick runs, else its direction value.
    int PanJoyState() const { return m_nPanJoyState; }
    int TiltJoyState() const { return m_nTiltJoyState; }
    // 1 while the press of button `index` (0..11) was handled and it was not yet seen released.
    int JoyButtonState(int index) const { return m_nJoyButtonState[static_cast<size_t>(index)]; }

  private:
    void ProcessJoyAxis(int function, int32_t position, std::vector<JoyCommand>& out);
    void ProcessJoyButton(int index, int function, uint8_t button, std::vector<JoyCommand>& out);

    int m_nPanJoyState = -1;
    int m_nTiltJoyState = -1;
    std::array<int, kJoyButtonCount> m_nJoyButtonState{};
};
