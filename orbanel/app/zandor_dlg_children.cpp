// The setting dialogs the panel opens: PRESET and OTHER SETTING (modeless, at most one of each),
// AUTO PILOT and JOY STICK (modal).
#include "app/zandor_dlg.h"
#include "autopilot/ap_dlg.h"
#include "common/control_id.h"
#include "common/modal_dialog.h"
#include "presets/preset_dlg.h"
#include "settings/axis_pages.h"
#include "settings/network_ppg.h"
#include "settings/other_pst.h"
#include "settings/sysinfo_ppg.h"

void CZandorDlg::OnPreset() {
    if (m_pPresetDlg != nullptr) {
        return;
    }
    // The dialog deletes itself when closed, after giving PRESET back (CPresetDlg::reject).
    m_pPresetDlg = new CPresetDlg(this);
    m_pPresetDlg->show();
    FindControlWidget(this, IDC_PRESET)->setEnabled(false);
}

void CZandorDlg::OnAutoPilot() {
    CApDlg editor(this);
    RunModal(editor);
}

void CZandorDlg::OnOther() {
    if (m_pOtherSheet != nullptr) {
        return;
    }
    // The sheet owns its pages and deletes itself when closed, after OnOtherSheetClosed.
    m_pOtherSheet = new COtherPst(QStringLiteral("OTHER SETTING"), this, 0);
    m_pNetworkPage = new CNetworkPpg(this);
    m_pPanPage = new CPanPpg(this);
    m_pTiltPage = new CTiltPpg(this);
    m_pSysinfoPage = new CSysinfoPpg();
    m_pOtherSheet->AddPage(m_pNetworkPage);
    m_pOtherSheet->AddPage(m_pPanPage);
    m_pOtherSheet->AddPage(m_pTiltPage);
    m_pOtherSheet->AddPage(m_pSysinfoPage);
    if (m_pOtherSheet->Create()) {
        FindControlWidget(this, IDC_OTHER)->setEnabled(false);
    }
}

void CZandorDlg::OnOtherSheetClosed() {
    if (QWidget* other = FindControlWidget(this, IDC_OTHER)) {
        other->setEnabled(true);
    }
    m_pOtherSheet = nullptr;
    m_pNetworkPage = nullptr;
    m_pPanPage = nullptr;
    m_pTiltPage = nullptr;
    m_pSysinfoPage = nullptr;
    ReadHeadState();
}

void CZandorDlg::OnJoystick() {
    // However the dialog was left, the joystick goes on with what is stored now; its motion
    // states and button latches carry over.
    RunJoystickDlg();
    LoadJoystickAssignments();
}
