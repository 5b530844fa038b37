// The panel's joystick: the controller taken once the window is up, the poll on every timer tick
// that feeds its readings to the translator and sends the commands it returns, and the stored
// assignment.
#include "app/speed_slider.h"
#include "app/zandor_dlg.h"
#include "common/head_call.h"
#include "common/modal_dialog.h"
#include "common/settings_file.h"
#include "joystick/joy_device.h"
#include "joystick/joystick_assignment.h"
#include "joystick/joystick_dlg.h"

#include <velomux.h>

void CZandorDlg::StartJoystick() {
    if (m_bJoystickStarted) {
        return;
    }
    m_bJoystickStarted = true;
    m_joyStartTimer.stop();
    m_bJoystick = InitJoystickDevice() == 0 ? 1 : 0;
}

int CZandorDlg::InitJoystickDevice() {
    return InitJoystick();
}

void CZandorDlg::PollJoystick() {
    if (!g_pJoyDevice) {
        return;
    }
    if (g_pJoyDevice->Poll() < 0) {
        // Nobody can centre a stick that is gone, so a motion it started would run on unchecked.
        SendJoyCommands(m_joyTranslator.StopMotions());
        g_pJoyDevice->Acquire();
        return;
    }
    JoyState state;
    if (g_pJoyDevice->GetDeviceState(&state) < 0) {
        return;
    }
    SendJoyCommands(m_joyTranslator.Translate(state, m_nAxisFunc, m_nButtonFunc));
}

void CZandorDlg::SendJoyCommands(const std::vector<JoyCommand>& commands) {
    for (const JoyCommand& command : commands) {
        switch (command.kind) {
            case JoyCommand::Kind::ActMotor:
                ReportLinkResult(HeadCall(PTZ_ActMotor, command.axis, command.value));
                HidePresetMarker();
                break;
            case JoyCommand::Kind::StopMotor:
                ReportLinkResult(HeadCall(PTZ_StopMotor, command.axis));
                break;
            case JoyCommand::Kind::SetMotorSpeed:
                ReportLinkResult(HeadCall(PTZ_SetMotorSpeed, command.axis, command.value));
                (command.axis == PTZ_AXIS_PAN ? m_sliderPanSpeed : m_sliderTiltSpeed)
                    ->setValue(command.value);
                break;
            case JoyCommand::Kind::MoveUserHP:
                // The marker stays: it tells the last preset recalled, not where the head is.
                ReportLinkResult(HeadCall(PTZ_MoveUserHP));
                break;
            case JoyCommand::Kind::MovePresetPos:
                ReportLinkResult(HeadCall(PTZ_MovePresetPos, command.value));
                ShowPresetMarker(command.value);
                break;
        }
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
