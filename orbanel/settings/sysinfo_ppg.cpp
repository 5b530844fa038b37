/*
 * Builds the page's four groups and exchanges their values with the head. CreateControls only
 * places widgets and connects the buttons; OnInitDialog later fills them from the head and relies
 * on the member pointers being set by then. Each button's handler follows the same pattern: stop
 * if RefusedWhileAnotherWaits says so, check or confirm where needed, send the change, and report
 * the result through ShowOutcome. The handlers do not read the head again, so the controls keep
 * what the operator entered.
 */
#include "settings/sysinfo_ppg.h"

#include "common/control_id.h"
#include "common/decimal_text.h"
#include "common/dialog_units.h"
#include "common/head_call.h"
#include "common/message_box.h"
#include "common/param_memory.h"
#include "settings/digit_edit.h"

#include <velomux.h>

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstring>

namespace {

// Both limits are themselves accepted by OnSetId.
constexpr int kUnitIdMin = 1;
constexpr int kUnitIdMax = 16;

QLabel* AddVersion(QGroupBox* group, QGridLayout* grid, const QString& name, int id,
                   const QString& text) {
    // An empty QGridLayout already counts one row, so the first entry lands in row 1 and each
    // later one goes below the last.
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(name, group), row, 0);
    auto* value = new QLabel(text, group);
    SetControlId(value, id);
    grid->addWidget(value, row, 1);
    return value;
}

// A version field of the head's record: text up to its terminator, never past the field.
template <size_t N>
QString VersionText(const char (&field)[N]) {
    return QString::fromLatin1(field, static_cast<qsizetype>(strnlen(field, N)));
}

}  // namespace

CSysinfoPpg::CSysinfoPpg() : CPropertyPage(145, QStringLiteral("SYSTEM INFO")) {}

void CSysinfoPpg::CreateControls() {
    auto* layout = new QVBoxLayout(this);
    // Stays in the three head version labels until OnInitDialog has read the system information,
    // and remains there if that read fails.
    const QString unknown = QStringLiteral("##.##.####");

    auto* version = new QGroupBox(QStringLiteral("VERSION"), this);
    auto* versionGrid = new QGridLayout(version);
    versionGrid->setColumnStretch(1, 1);
    AddVersion(version, versionGrid, QStringLiteral("CONTROL"), IDC_SYSINFO_CONTROL_VERSION,
               QString::fromLatin1(kControlVersion));
    m_pMainVersion =
        AddVersion(version, versionGrid, QStringLiteral("MAIN"), IDC_SYSINFO_MAIN_VERSION, unknown);
    m_pPanVersion =
        AddVersion(version, versionGrid, QStringLiteral("PAN"), IDC_SYSINFO_PAN_VERSION, unknown);
    m_pTiltVersion =
        AddVersion(version, versionGrid, QStringLiteral("TILT"), IDC_SYSINFO_TILT_VERSION, unknown);
    layout->addWidget(version);

    auto* id = new QGroupBox(QStringLiteral("ID"), this);
    auto* idRow = new QHBoxLayout(id);
    m_pUnitId = CreateDigitEdit(id, IDC_SYSINFO_UNIT_ID);
    m_pUnitId->setFixedWidth(DluX(this, 32));
    m_pUnitId->setAlignment(Qt::AlignRight);
    idRow->addWidget(m_pUnitId);
    idRow->addStretch();
    auto* setId = AddPushButton(id, IDC_SYSINFO_SET_ID, QStringLiteral("SET ID"));
    idRow->addWidget(setId);
    layout->addWidget(id);

    auto* ir = new QGroupBox(QStringLiteral("IR REMOCON"), this);
    auto* irRow = new QHBoxLayout(ir);
    // The two radio buttons exclude each other because they share the group box as parent. Neither
    // is checked here, so the page claims no state before the head has been asked.
    m_pIrOn = new QRadioButton(QStringLiteral("ON"), ir);
    SetControlId(m_pIrOn, IDC_SYSINFO_IR_ON);
    m_pIrOff = new QRadioButton(QStringLiteral("OFF"), ir);
    SetControlId(m_pIrOff, IDC_SYSINFO_IR_OFF);
    irRow->addWidget(m_pIrOn);
    irRow->addWidget(m_pIrOff);
    irRow->addStretch();
    auto* setIr = AddPushButton(ir, IDC_SYSINFO_SET_IR, QStringLiteral("SET IR"));
    irRow->addWidget(setIr);
    layout->addWidget(ir);

    auto* initialize = new QGroupBox(QStringLiteral("INITIALIZE"), this);
    auto* initializeRow = new QHBoxLayout(initialize);
    initializeRow->addStretch();
    auto* setInitial =
        AddPushButton(initialize, IDC_SYSINFO_SET_INITIAL, QStringLiteral("SET INITIAL"));
    initializeRow->addWidget(setInitial);
    layout->addWidget(initialize);
    layout->addStretch();

    connect(setId, &QPushButton::clicked, this, &CSysinfoPpg::OnSetId);
    connect(setIr, &QPushButton::clicked, this, &CSysinfoPpg::OnSetIr);
    connect(setInitial, &QPushButton::clicked, this, &CSysinfoPpg::OnSetInitial);
}

void CSysinfoPpg::OnInitDialog() {
    PtzSystemInfo info{};
    // A failure here also skips the unit ID and infrared reads, so the operator sees a single
    // error. Activate has already marked the page initialised, so returning to the tab does not
    // try again; a new sheet does.
    if (HeadCall(PTZ_GetSystemInfo, &info) != PTZ_OK) {
        ShowCommunicationError(this);
        return;
    }
    m_pMainVersion->setText(VersionText(info.mainVersion));
    m_pPanVersion->setText(VersionText(info.panVersion));
    m_pTiltVersion->setText(VersionText(info.tiltVersion));

    // What the head did not send stays empty or unselected: nothing here is guessed.
    if (const MemRead unitId = ReadRegion(kUnitId); unitId.ok()) {
        m_pUnitId->setText(QString::number(DecodeUnsigned(unitId.bytes)));
    }
    // This read and the unit ID's are independent of each other, and a failure of either shows no
    // message: its control is just left as it was.
    PtzSystemSettingInfo setting{};
    if (HeadCall(PTZ_GetSystemSettingInfo, &setting) == PTZ_OK) {
        (setting.irControl != 0 ? m_pIrOn : m_pIrOff)->setChecked(true);
    }
}

void CSysinfoPpg::OnSetId() {
    if (RefusedWhileAnotherWaits(this)) {
        return;
    }
    // Only the first 255 characters are considered. Empty input gets its own message, apart from
    // the range error below.
    const QString text = m_pUnitId->text().left(255);
    if (text.isEmpty()) {
        ShowMessage(this, QStringLiteral("INPUT ID!"));
        return;
    }
    const auto number = ReadDecimal(text, DecimalForm::Whole);
    const int64_t unitId = number ? number->Clamped64() : 0;
    // The range is checked on the 64-bit value, before the cast to uint32_t. Narrowed first,
    // 4294967297 would turn into 1 and be accepted; here it is refused, as are 0, 17 and text that
    // is not a number.
    if (!number || unitId < kUnitIdMin || unitId > kUnitIdMax) {
        ShowMessage(this, QStringLiteral("ID: OUT OF RANGE"));
        return;
    }
    const int result = MemWrite().Unsigned(kUnitId, static_cast<uint32_t>(unitId)).Commit();
    ShowOutcome(this, result, QStringLiteral("SET ID."));
}

// Sends 1 when ON is checked and 0 otherwise, so with neither button selected the head receives
// the same value as for OFF.
void CSysinfoPpg::OnSetIr() {
    if (RefusedWhileAnotherWaits(this)) {
        return;
    }
    // A direct command: the head keeps it without a commit.
    const int result = HeadCall(PTZ_SetIrControl, m_pIrOn->isChecked() ? 1 : 0);
    ShowOutcome(this, result, QStringLiteral("SET IR."));
}

void CSysinfoPpg::OnSetInitial() {
    if (RefusedWhileAnotherWaits(this, QStringLiteral("INITIAL"))) {
        return;
    }
    // Any answer other than Ok returns before the command is sent.
    if (ShowMessage(this, QStringLiteral("SET INITIAL VALUE. ARE YOU OK?"),
                    QStringLiteral("INITIAL"), MsgButtons::OkCancel,
                    MsgIcon::Question) != MsgResult::Ok) {
        return;
    }
    // The request to restart is the confirmation text, so it appears only when the command
    // returned 0.
    ShowOutcome(this, HeadCall(PTZ_ExecInitialize),
                QStringLiteral("INITIALIZE SYSTEM.\nPLEASE RESTART SYSTEM."));
}
