// The panel's command buttons and the preset marker.
#include "app/preset_grid.h"
#include "app/speed_slider.h"
#include "app/zandor_dlg.h"
#include "common/control_id.h"
#include "common/head_call.h"
#include "common/message_box.h"

#include <velomux.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

void CZandorDlg::OnPanSpeedChosen() {
    ReportLinkResult(HeadCall(PTZ_SetMotorSpeed, PTZ_AXIS_PAN, m_sliderPanSpeed->value()));
}

void CZandorDlg::OnTiltSpeedChosen() {
    ReportLinkResult(HeadCall(PTZ_SetMotorSpeed, PTZ_AXIS_TILT, m_sliderTiltSpeed->value()));
}

void CZandorDlg::OnHome() {
    ReportLinkResult(HeadCall(PTZ_MoveUserHP));
    HidePresetMarker();
}

void CZandorDlg::OnPresetButton(int preset) {
    ReportLinkResult(HeadCall(PTZ_MovePresetPos, preset));
    // The marker shows what was asked for, also when the head refused it.
    ShowPresetMarker(preset);
}

void CZandorDlg::OnAutoPilotRun() {
    m_nAutoPilotMode = m_nAutoPilotMode == 2 ? 0 : 2;
    ReportLinkResult(HeadCall(PTZ_ExecAutoPan, m_nAutoPilotMode, 0, 0));
}

void CZandorDlg::OnReset() {
    if (ShowMessage(this, QStringLiteral("RESET PAN,TILT. ARE YOU OK?"), QStringLiteral("RESET"),
                    MsgButtons::OkCancel, MsgIcon::Question) != MsgResult::Ok) {
        return;
    }
    // Both axes are asked to search home even if the first did not answer.
    const int pan = HeadCall(PTZ_ExecMotorHP, PTZ_AXIS_PAN);
    const int tilt = HeadCall(PTZ_ExecMotorHP, PTZ_AXIS_TILT);
    ReportLinkResult(pan != PTZ_OK ? pan : tilt);
}

void CZandorDlg::OnSynchronize() {
    ReportLinkResult(HeadCall(PTZ_SetPanTiltSyncMode, m_pSynchronize->isChecked() ? 1 : 0));
}

void CZandorDlg::ShowPresetMarker(int preset) {
    if (preset < 1 || preset > 16) {
        return;
    }
    // The bars are moved where they stand: hiding them first ends in the same frame and only adds
    // work between the head's answer and the marker the operator waits for.
    const std::array<QRect, 4> bars = PresetMarkerBars(DialogUnits(this), preset);
    for (size_t i = 0; i < bars.size(); ++i) {
        m_pMarkerBar[i]->setGeometry(bars[i]);
    }
    // A marker already shown keeps its place above the buttons: raising it again only makes the
    // toolkit work out what it covers.
    for (QLabel* bar : m_pMarkerBar) {
        if (!bar->isVisible()) {
            bar->raise();
            bar->show();
        }
    }
}

void CZandorDlg::HidePresetMarker() {
    for (QLabel* bar : m_pMarkerBar) {
        bar->hide();
    }
}
