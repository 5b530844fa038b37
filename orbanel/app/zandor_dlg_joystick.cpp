// The panel's joystick: the controller taken at start-up, the poll on every timer tick that turns
// axis end positions and button presses into head commands, and the stored assignment.
#include "app/speed_slider.h"
#include "app/zandor_dlg.h"
#include "common/head_call.h"
#include "common/modal_dialog.h"
#include "common/settings_file.h"
#include "joystick/joy_device.h"
#include "joystick/joystick_assignment.h"
#include "joystick/joystick_dlg.h"

#include <velomux.h>

namespace {

// Positions 32256..33024 (0x7E00..0x8100) count as centred. The unsigned difference puts every
// position below the band, negative ones included, far above it.
bool InCentreBand(int32_t position) {
    return static_cast<uint32_t>(position) - 32256u <= 768u;
}

}  // namespace

int CZandorDlg::InitJoystickDevice() {
    return InitJoystick();
}

void CZandorDlg::PollJoystick() {
    if (!g_pJoyDevice) {
        return;
    }
    if (g_pJoyDevice->Poll() < 0) {
        // Nobody can centre a stick that is gone, so a motion it started would run on unchecked.
        StopJoyMotions();
        g_pJoyDevice->Acquire();
        return;
    }
    JoyState state;
    if (g_pJoyDevice->GetDeviceState(&state) < 0) {
        return;
    }
    for (int i = 0; i < kJoyAxisCount; ++i) {
        ProcessJoyAxis(i, state.axes[static_cast<size_t>(i)]);
    }
    for (int i = 0; i < kJoyButtonCount; ++i) {
        ProcessJoyButton(i, state.rgbButtons[static_cast<size_t>(i)]);
    }
}

// The axes act as switches: an end position starts the motor, the centre band stops it, and
// everything in between leaves it as it is. Commands go out only when the state changes, so a
// held stick costs no link traffic.
void CZandorDlg::ProcessJoyAxis(int index, int32_t position) {
    const int function = m_nAxisFunc[index];
    if (function == kAxisFuncNone) {
        return;
    }
    // Every code other than PAN CONTROL drives the tilt motor, also codes outside the list.
    const bool pan = function == kAxisFuncPanControl;
    const int axis = pan ? PTZ_AXIS_PAN : PTZ_AXIS_TILT;
    int& state = pan ? m_nPanJoyState : m_nTiltJoyState;

    if (InCentreBand(position)) {
        if (state != -1) {
            ReportLinkResult(HeadCall(PTZ_StopMotor, axis));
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
        ReportLinkResult(HeadCall(PTZ_ActMotor, axis, direction));
        state = direction;
        HidePresetMarker();
    } else if (state != direction) {
        // A reversal stops first; the next tick at this end starts the other way.
        ReportLinkResult(HeadCall(PTZ_StopMotor, axis));
        state = -1;
    }
}

// Each press acts once: the latch holds until a tick sees the button released.
void CZandorDlg::ProcessJoyButton(int index, uint8_t button) {
    const int function = m_nButtonFunc[index];
    int& latch = m_nJoyButtonState[index];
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
        const int level = function - kButtonFuncPanSpeed1 + 1;
        ReportLinkResult(HeadCall(PTZ_SetMotorSpeed, PTZ_AXIS_PAN, level));
        m_sliderPanSpeed->setValue(level);
    } else if (function >= kButtonFuncTiltSpeed1 && function <= kButtonFuncTiltSpeed4) {
        const int level = function - kButtonFuncTiltSpeed1 + 1;
        ReportLinkResult(HeadCall(PTZ_SetMotorSpeed, PTZ_AXIS_TILT, level));
        m_sliderTiltSpeed->setValue(level);
    } else if (function == kButtonFuncHomePosition) {
        // The marker stays: it tells the last preset recalled, not where the head is.
        ReportLinkResult(HeadCall(PTZ_MoveUserHP));
    } else if (function >= kButtonFuncPreset1 && function <= kButtonFuncPreset8) {
        const int preset = function - kButtonFuncPreset1 + 1;
        ReportLinkResult(HeadCall(PTZ_MovePresetPos, preset));
        ShowPresetMarker(preset);
    }
    latch = 1;
}

void CZandorDlg::StopJoyMotions() {
    if (m_nPanJoyState != -1) {
        ReportLinkResult(HeadCall(PTZ_StopMotor, PTZ_AXIS_PAN));
        m_nPanJoyState = -1;
    }
    if (m_nTiltJoyState != -1) {
        ReportLinkResult(HeadCall(PTZ_StopMotor, PTZ_AXIS_TILT));
        m_nTiltJoyState = -1;
    }
}

void CZandorDlg::RunJoystickDlg() {
    CJoystickDlg dlg(this);
    RunModal(dlg);
}

void CZandorDlg::LoadJoystickAssignments() {
    const QString file = SettingsFilePath();
    for (int slot = 0; slot < kJoyAssignmentCount; ++slot) {
        int& code = slot < kJoyFirstButtonSlot ? m_nAxisFunc[slot]
                                               : m_nButtonFunc[slot - kJoyFirstButtonSlot];
        code = ReadJoyAssignment(slot, file);
    }
}
