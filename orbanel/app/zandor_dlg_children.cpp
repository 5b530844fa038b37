// The setting dialogs the panel opens: PRESET and OTHER SETTING (modeless, at most one of each),
// AUTO PILOT and JOY STICK (modal). The dialogs tell what happened by signals; the panel keeps
// the books on its own buttons, fields and notice.
#include "app/zandor_dlg.h"
#include "autopilot/ap_dlg.h"
#include "common/control_id.h"
#include "common/modal_dialog.h"
#include "joystick/joystick_dlg.h"
#include "presets/preset_dlg.h"
#include "settings/axis_pages.h"
#include "settings/network_ppg.h"
#include "settings/other_pst.h"
#include "settings/sysinfo_ppg.h"

void CZandorDlg::OnPreset() {
    if (m_pPresetDlg != nullptr) {
        return;
    }
    // The dialog deletes itself once closed, right after `finished`.
    auto* dlg = new CPresetDlg(this);
    m_pPresetDlg = dlg;
    connect(dlg, &CPresetDlg::commandResult, this, &CZandorDlg::ReportLinkResult);
    connect(dlg, &QDialog::finished, this, &CZandorDlg::OnPresetDlgClosed);
    dlg->show();
    FindControlWidget(this, IDC_PRESET)->setEnabled(false);
}

void CZandorDlg::OnPresetDlgClosed() {
    if (QWidget* preset = FindControlWidget(this, IDC_PRESET)) {
        preset->setEnabled(true);
    }
    m_pPresetDlg = nullptr;
    // Closed because the panel ends: nobody is left to read the labels for.
    if (!m_bEnding) {
        UpdatePresetCaptions();
    }
}

void CZandorDlg::OnAutoPilot() {
    CApDlg editor(this);
    connect(&editor, &CApDlg::commandResult, this, &CZandorDlg::ReportLinkResult);
    RunModal(editor);
}

void CZandorDlg::OnOther() {
    if (m_pOtherSheet != nullptr) {
        return;
    }
    // The sheet owns its pages and deletes itself when closed, after OnOtherSheetClosed.
    auto* sheet = new COtherPst(QStringLiteral("OTHER SETTING"), this, 0);
    m_pOtherSheet = sheet;
    connect(sheet, &COtherPst::sheetClosed, this, &CZandorDlg::OnOtherSheetClosed);
    const QString profileFile = m_strAppDir + QStringLiteral("/rimso.ini");
    m_pNetworkPage = new CNetworkPpg();
    m_pPanPage = new CPanPpg(profileFile);
    m_pTiltPage = new CTiltPpg(profileFile);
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
    if (!m_bEnding) {
        ReadHeadState();
    }
}

void CZandorDlg::OnJoystick() {
    // However the dialog was left, the joystick goes on with what is stored now; its motion
    // states and button latches carry over.
    CJoystickDlg dlg(this);
    RunModal(dlg);
    m_joystick.LoadAssignment();
    TakeChosenJoystick();
}
