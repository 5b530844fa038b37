/*
 * Builds a fixed-size form with one label field and two buttons. OK copies the field into
 * m_strLabel before closing with accept, while CANCEL goes straight to reject and leaves
 * m_strLabel as it was.
 */
#include "presets/preset_reg_dlg.h"

#include "common/control_id.h"
#include "common/dialog_units.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CPresetRegDlg::CPresetRegDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("PRESET"));
    setFixedSize(DluX(this, 186), DluY(this, 62));

    auto* question = new QLabel(QStringLiteral("SET PRESET POSITION. ARE YOU OK?"), this);
    PlaceControl(question, 10, 10, 166, 9);
    auto* caption = new QLabel(QStringLiteral("LABEL:"), this);
    PlaceControl(caption, 10, 26, 28, 9);
    m_pLabelEdit = new QLineEdit(this);
    SetControlId(m_pLabelEdit, IDC_PRESET_LABEL);
    PlaceControl(m_pLabelEdit, 40, 24, 80, 13);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    SetControlId(ok, 1);
    PlaceControl(ok, 72, 42, 50, 14);
    // As the default button, OK also answers the Enter key, so the operator can type a label and
    // confirm without the mouse.
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("CANCEL"), this);
    SetControlId(cancel, 2);
    PlaceControl(cancel, 128, 42, 50, 14);

    connect(ok, &QPushButton::clicked, this, &CPresetRegDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_pLabelEdit->setFocus();
}

void CPresetRegDlg::OnOK() {
    m_strLabel = m_pLabelEdit->text();
    accept();
}
