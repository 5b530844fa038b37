// The panel's side of the joystick: taking the chosen controller, and sending the commands it
// decided on with each command's effect shown on the panel.
#include "app/pad_hold.h"
#include "app/speed_slider.h"
#include "app/zandor_dlg.h"
#include "common/head_call.h"
#include "common/message_box.h"

#include <velomux.h>

void CZandorDlg::StartJoystick() {
    m_shownTimer.stop();
    m_joystick.Start();
}

void CZandorDlg::RunJoystick(bool controllerAttached) {
    FindControlWidget(this, IDC_JOYSTICK)->setEnabled(controllerAttached);
    if (m_joystick.HasDevice()) {
        m_joystick.Run();
    } else if (!m_joystick.Refusal().isEmpty()) {
        ShowMessage(this, m_joystick.Refusal(), AppCaption(), MsgButtons::Ok, MsgIcon::Warning);
    }
}

void CZandorDlg::TakeChosenJoystick() {
    m_joystick.Retake();
    if (!m_joystick.HasDevice()) {
        if (!m_joystick.Refusal().isEmpty()) {
            ShowMessage(this, m_joystick.Refusal(), AppCaption(), MsgButtons::Ok, MsgIcon::Warning);
        }
    } else if (m_bConnected && !m_joystick.PollTimer().isActive()) {
        m_joystick.Run();
    }
}

void CZandorDlg::SendJoyCommands(const std::vector<JoyCommand>& commands) {
    for (const JoyCommand& command : commands) {
        switch (command.kind) {
            case JoyCommand::Kind::ActMotor:
                // The mouse or a key drives the pad: the stick waits for the centre.
                if (!m_pPadHold->Take(PadInput::Joystick)) {
                    break;
                }
                ReportLinkResult(HeadCall(PTZ_ActMotor, command.axis, command.value));
                HidePresetMarker();
                break;
            case JoyCommand::Kind::StopMotor:
                // A stop of a start that was not sent would end another input's motion.
                if (m_pPadHold->Holder() == PadInput::Joystick) {
                    ReportLinkResult(HeadCall(PTZ_StopMotor, command.axis));
                }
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
    if (!m_joystick.IsMoving()) {
        m_pPadHold->Free(PadInput::Joystick);
    }
}
