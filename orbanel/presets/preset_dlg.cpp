/*
 * Shows a grid of SET and CLEAR button pairs, one pair for each preset and one for the home
 * position, and turns clicks into head commands. Each handler first asks whether another dialog is
 * waiting, then has the operator confirm, and only then calls the head. Preset commands also store
 * or blank the preset's label and show their outcome here, while home position commands hand their
 * result on through the commandResult signal.
 */
#include "presets/preset_dlg.h"

#include "common/control_id.h"
#include "common/dialog_units.h"
#include "common/head_call.h"
#include "common/message_box.h"
#include "common/modal_dialog.h"
#include "common/param_memory.h"
#include "presets/preset_reg_dlg.h"

#include <velomux.h>

#include <QGroupBox>
#include <QPushButton>

namespace {

const QString kPresetCaption = QStringLiteral("PRESET");
const QString kHomeCaption = QStringLiteral("HOME POSITION");

// Template geometry in dialog units: four rows of four preset groups, the home position group
// below them, EXIT in the lower right corner.
constexpr int kGroupX = 7;
constexpr int kGroupY = 7;
constexpr int kGroupWidth = 64;
constexpr int kGroupHeight = 34;
// Each pitch is the group's size plus a gap of 4 units: 64 + 4 across, 34 + 4 down.
constexpr int kGroupPitchX = 68;
constexpr int kGroupPitchY = 38;

}  // namespace

CPresetDlg::CPresetDlg(QWidget* pParent) : QDialog(pParent) {
    // Closing deletes the dialog, so it must be created with new, and a plain pointer to it
    // dangles afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kPresetCaption);
    // 2 * 7 + 3 * 68 + 64 = 282 units wide, and 7 + 5 * 38 + 4 = 201 high, which leaves 8 units
    // below the home position group.
    setFixedSize(DluX(this, 2 * kGroupX + 3 * kGroupPitchX + kGroupWidth),
                 DluY(this, kGroupY + 5 * kGroupPitchY + 4));
    CreateControls();
}

void CPresetDlg::CreateControls() {
    // Builds one titled group and returns its SET and CLEAR buttons for the caller to connect.
    // CLEAR takes the identifier after SET's, so the identifiers passed in must leave that one
    // free.
    auto addPair = [this](const QString& title, int x, int y, int setId) {
        auto* group = new QGroupBox(title, this);
        PlaceControl(group, x, y, kGroupWidth, kGroupHeight);
        auto addButton = [this](const QString& text, int id, int bx, int by, int width) {
            auto* button = new QPushButton(text, this);
            SetControlId(button, id);
            PlaceControl(button, bx, by, width, 14);
            return button;
        };
        // CLEAR takes the group's room beside SET: in a wide font its caption needs more than
        // the 26 units SET has.
        return std::pair{addButton(QStringLiteral("SET"), setId, x + 4, y + 13, 26),
                         addButton(QStringLiteral("CLEAR"), setId + 1, x + 32, y + 13, 29)};
    };

    for (int n = 1; n <= kPresetCount; ++n) {
        // Presets fill the grid row by row: preset 6 has column 5 % 4 = 1 and row 5 / 4 = 1, so it
        // lies at x 75, y 45.
        const int x = kGroupX + kGroupPitchX * ((n - 1) % 4);
        const int y = kGroupY + kGroupPitchY * ((n - 1) / 4);
        auto [set, clear] = addPair(QStringLiteral("PRESET %1").arg(n), x, y, PresetSetId(n));
        // The number is captured by value, since the loop variable is gone when a click arrives.
        connect(set, &QPushButton::clicked, this, [this, n] { OnSetPreset(n); });
        connect(clear, &QPushButton::clicked, this, [this, n] { OnClearPreset(n); });
    }

    auto [setHome, clearHome] = addPair(QStringLiteral("HOME POSITION"), kGroupX,
                                        kGroupY + 4 * kGroupPitchY, IDC_HOME_POSITION_SET);
    connect(setHome, &QPushButton::clicked, this, &CPresetDlg::OnSetHomePosition);
    connect(clearHome, &QPushButton::clicked, this, &CPresetDlg::OnClearHomePosition);

    auto* exit = new QPushButton(QStringLiteral("EXIT"), this);
    SetControlId(exit, IDC_EXIT);
    // Lines EXIT up with the right edge of the fourth column (225 + 50 = 275) and the bottom of
    // the home position group (179 + 14 = 193).
    PlaceControl(exit, kGroupX + 3 * kGroupPitchX + kGroupWidth - 50,
                 kGroupY + 4 * kGroupPitchY + kGroupHeight - 14, 50, 14);
    connect(exit, &QPushButton::clicked, this, &CPresetDlg::reject);
}

void CPresetDlg::OnSetPreset(int preset) {
    if (RefusedWhileAnotherWaits(this, kPresetCaption)) {
        return;
    }
    // Accepting the label dialog serves as the confirmation; on any other result neither the head
    // nor the stored label is touched.
    CPresetRegDlg label(this);
    if (RunModal(label) != QDialog::Accepted) {
        return;
    }
    // HeadCall's result is MemWrite's argument, so the call is evaluated before the label is added
    // and committed. The last argument is 1 to set and 0 to clear.
    const int result = MemWrite(HeadCall(PTZ_SetPresetPos, preset, 1))
                           .Text(PresetLabelRecord(preset), label.m_strLabel)
                           .Commit();
    ShowOutcome(this, result, QStringLiteral("SET PRESET."), kPresetCaption);
}

void CPresetDlg::OnClearPreset(int preset) {
    if (RefusedWhileAnotherWaits(this, kPresetCaption)) {
        return;
    }
    if (ShowMessage(this, QStringLiteral("CLEAR PRESET POSITION. ARE YOU OK?"), kPresetCaption,
                    MsgButtons::OkCancel, MsgIcon::Question) != MsgResult::Ok) {
        return;
    }
    // Clearing writes an empty text to the same label record that setting fills.
    const int result = MemWrite(HeadCall(PTZ_SetPresetPos, preset, 0))
                           .Text(PresetLabelRecord(preset), QString())
                           .Commit();
    ShowOutcome(this, result, QStringLiteral("CLEAR PRESET."), kPresetCaption);
}

void CPresetDlg::OnSetHomePosition() {
    if (RefusedWhileAnotherWaits(this, kHomeCaption)) {
        return;
    }
    if (ShowMessage(this, QStringLiteral("SET HOME POSITION. ARE YOU OK?"), kHomeCaption,
                    MsgButtons::OkCancel, MsgIcon::Question) != MsgResult::Ok) {
        return;
    }
    // No label belongs to the home position, so nothing is stored here and the result goes
    // straight to whoever is connected to the signal.
    emit commandResult(HeadCall(PTZ_SetUserHP, 1));
}

void CPresetDlg::OnClearHomePosition() {
    if (RefusedWhileAnotherWaits(this, kHomeCaption)) {
        return;
    }
    if (ShowMessage(this, QStringLiteral("CLEAR HOME POSITION. ARE YOU OK?"), kHomeCaption,
                    MsgButtons::OkCancel, MsgIcon::Question) != MsgResult::Ok) {
        return;
    }
    emit commandResult(HeadCall(PTZ_SetUserHP, 0));
}
