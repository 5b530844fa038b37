#include "joystick/joy_translator.h"

#include <velomux.h>

namespace {

// Positions 32256..33024 (0x7E00..0x8100) count as centred. The unsigned difference puts every
// position below the band, negative ones included, far above it.
bool InCentreBand(int32_t position) {
    return static_cast<uint32_t>(position) - 32256u <= 768u;
}

}  // namespace

void CJoyTranslator::Reset() {
    m_nPanJoyState = -1;
    m_nTiltJoyState = -1;
    m_nJoyButtonState.fill(0);
}

std::vector<JoyCommand> CJoyTranslator::Translate(
    const JoyState& state, std::span<const int, kJoyAxisCount> axisFunc,
    std::span<const int, kJoyButtonCount> buttonFunc) {
    std::vector<JoyCommand> out;
    for (size_t i = 0; i < kJoyAxisCount; ++i) {
        ProcessJoyAxis(axisFunc[i], state.axes[i], out);
    }
    for (size_t i = 0; i < kJoyButtonCount; ++i) {
        ProcessJoyButton(static_cast<int>(i), buttonFunc[i], state.rgbButtons[i], out);
    }
    return out;
}

std::vector<JoyCommand> CJoyTranslator::StopMotions() {
    // Tilt first, as every other path that stops the head.
    std::vector<JoyCommand> out;
    if (m_nTiltJoyState != -1) {
        out.push_back({JoyCommand::Kind::StopMotor, PTZ_AXIS_TILT, 0});
        m_nTiltJoyState = -1;
    }
    if (m_nPanJoyState != -1) {
        out.push_back({JoyCommand::Kind::StopMotor, PTZ_AXIS_PAN, 0});
        m_nPanJoyState = -1;
    }
    return out;
}

// Commands go out only when the state changes, so a held stick costs no link traffic.
void CJoyTranslator::ProcessJoyAxis(int function, int32_t position, std::vector<JoyCommand>& out) {
    if (function == kAxisFuncNone) {
        return;
    }
    // Every code other than PAN CONTROL drives the tilt motor, also codes outside the list.
    const bool pan = function == kAxisFuncPanControl;
    const int axis = pan ? PTZ_AXIS_PAN : PTZ_AXIS_TILT;
    int& state = pan ? m_nPanJoyState : m_nTiltJoyState;

    if (InCentreBand(position)) {
        if (state != -1) {
            out.push_back({JoyCommand::Kind::StopMotor, axis, 0});
            state = -1;
        }
        return;
    }
    int direction = 0;
    if (position == kJoyAxisMin) {
        direction = pan ? 0 : 1;  // left, up
    } else if (position == kJoyAxisMax) {
        direction = pan ? 1 : 0;  // right, down
    } else {
        return;
    }
    if (state == -1) {
        out.push_back({JoyCommand::Kind::ActMotor, axis, direction});
        state = direction;
    } else if (state != direction) {
        // A reversal stops first; the next tick at this end starts the other way.
        out.push_back({JoyCommand::Kind::StopMotor, axis, 0});
        state = -1;
    }
}

// Each press acts once: the latch holds until a tick sees the button released.
void CJoyTranslator::ProcessJoyButton(int index, int function, uint8_t button,
                                      std::vector<JoyCommand>& out) {
    int& latch = m_nJoyButtonState[static_cast<size_t>(index)];
    const bool pressed = (button & kJoyButtonPressed) != 0;
    if (function == kButtonFuncNone) {
        return;
    }
    if (latch != 0) {
        if (latch == 1 && !pressed) {
            latch = 0;
        }
        return;
    }
    if (!pressed) {
        return;
    }
    if (function >= kButtonFuncPanSpeed1 && function <= kButtonFuncPanSpeed4) {
        out.push_back(
            {JoyCommand::Kind::SetMotorSpeed, PTZ_AXIS_PAN, function - kButtonFuncPanSpeed1 + 1});
    } else if (function >= kButtonFuncTiltSpeed1 && function <= kButtonFuncTiltSpeed4) {
        out.push_back(
            {JoyCommand::Kind::SetMotorSpeed, PTZ_AXIS_TILT, function - kButtonFuncTiltSpeed1 + 1});
    } else if (function == kButtonFuncHomePosition) {
        out.push_back({JoyCommand::Kind::MoveUserHP, 0, 0});
    } else if (function >= kButtonFuncPreset1 && function <= kButtonFuncPreset8) {
        out.push_back({JoyCommand::Kind::MovePresetPos, 0, function - kButtonFuncPreset1 + 1});
    }
    latch = 1;
}
