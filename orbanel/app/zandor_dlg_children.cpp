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
    if (m_pOtherSheet != nullptr || m_bEnding) {
        return;
    }
    PrepareOtherSheet();
    // The sheet deletes itself (and its pages) when closed, after OnOtherSheetClosed.
    m_pOtherSheet = m_pSpareSheet;
    m_pSpareSheet = nullptr;
    connect(m_pOtherSheet, &COtherPst::sheetClosed, this, &CZandorDlg::OnOtherSheetClosed);
    if (m_pOtherSheet->Create()) {
        FindControlWidget(this, IDC_OTHER)->setEnabled(false);
    }
}

void CZandorDlg::PrepareOtherSheet() {
    if (m_pSpareSheet != nullptr || m_bEnding) {
        return;
    }
    auto* sheet = new COtherPst(QStringLiteral("OTHER SETTING"), this, 0);
    const QString profileFile = m_strAppDir + QStringLiteral("/rimso.ini");
    sheet->AddPage(new CNetworkPpg());
    sheet->AddPage(new CPanPpg(profileFile));
    sheet->AddPage(new CTiltPpg(profileFile));
    sheet->AddPage(new CSysinfoPpg());
    sheet->Prepare();
    m_pSpareSheet = sheet;
}

void CZandorDlg::SetAppDir(const QString& dir) {
    m_strAppDir = dir;
    // A spare made for another folder would read the other rimso.ini.
    delete m_pSpareSheet;
}

void CZandorDlg::OnOtherSheetClosed() {
    if (QWidget* other = FindControlWidget(this, IDC_OTHER)) {
        other->setEnabled(true);
    }
    m_pOtherSheet = nullptr;
    if (!m_bEnding) {
        ReadHeadState();
        // The next sheet is made while the operator has nothing to wait for.
        QTimer::singleShot(0, this, &CZandorDlg::PrepareOtherSheet);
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
