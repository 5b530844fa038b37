/*
 * Edits the head's auto pilot table as text in a grid and turns it back into bytes only on SET. A
 * successful LOAD fills the cells and opens SET, DELETE and typing, which stay shut until then.
 * The grid reports each newly current cell and each editing key; entering a cell records its
 * position and text, and the key handler works from that record. Preset numbers entered or typed
 * also move the head, while typed text and deleted lines stay in the grid until SET.
 */
#include "autopilot/ap_dlg.h"

#include "autopilot/ap_grid.h"
#include "autopilot/auto_pilot_line.h"
#include "common/control_id.h"
#include "common/decimal_text.h"
#include "common/dialog_units.h"
#include "common/head_call.h"
#include "common/message_box.h"
#include "common/param_memory.h"

#include <velomux.h>

#include <QPushButton>

#include <algorithm>
#include <array>
#include <optional>
#include <span>

namespace {

const QString kCaption = QStringLiteral("AUTO PILOT");

// Grid row n is program line n; column k + 1 is field k of the line.
constexpr int kGridRows = kAutoPilotLineCount + 1;
constexpr int kGridCols = kAutoPilotLineSize + 1;
constexpr int kColPreset = 1;
constexpr int kColWait = 2;
constexpr int kColSpeed = 3;

// A cell's number as "%d" reads it: blanks, an optional sign, then digits. Text that does not
// start with a number reads as nothing.
std::optional<int> ScanDecimal(const QString& text) {
    const auto number = ReadDecimal(text, DecimalForm::Scanned);
    return number ? std::optional<int>(number->Clamped32()) : std::nullopt;
}

// Keeps the low eight bits instead of clamping, so 300 would give 44 (300 - 256). Text without a
// number gives 0.
uint8_t LowByte(const QString& text) {
    const auto number = ReadDecimal(text, DecimalForm::Scanned);
    return static_cast<uint8_t>(number ? number->LowBits(8) : 0);
}

// Pads to two digits but cuts nothing: 7 shows as "07" and 255 as "255".
QString CellText(uint8_t value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

}  // namespace

// The order matters: OnInitDialog writes into the grid that CreateControls makes, and the dialog's
// height is taken from the finished grid.
CApDlg::CApDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(kCaption);
    CreateControls();
    OnInitDialog();
    // The template's size, grown if this platform's font needs a taller grid.
    setFixedSize(DluX(this, 281),
                 std::max(DluY(this, 201), m_grid->geometry().bottom() + DluY(this, 7)));
}

void CApDlg::CreateControls() {
    m_grid = new CApGrid(kGridRows, kGridCols, this);
    SetControlId(m_grid, IDC_AP_GRID);
    m_grid->move(DluX(this, 7), DluY(this, 7));

    auto addButton = [this](const QString& text, int id, int y) {
        auto* button = new QPushButton(text, this);
        SetControlId(button, id);
        PlaceControl(button, 224, y, 50, 14);
        // Keeps QDialog from choosing one of these buttons to be pressed by the Enter key.
        button->setAutoDefault(false);
        return button;
    };
    QPushButton* load = addButton(QStringLiteral("LOAD"), IDC_AP_LOAD, 7);
    m_pSet = addButton(QStringLiteral("SET"), IDC_AP_SET, 25);
    m_pDelete = addButton(QStringLiteral("DELETE"), IDC_AP_DELETE, 43);
    QPushButton* exit = addButton(QStringLiteral("EXIT"), IDC_EXIT, 180);
    m_pSet->setEnabled(false);
    m_pDelete->setEnabled(false);

    connect(load, &QPushButton::clicked, this, &CApDlg::OnLoadProgram);
    connect(m_pSet, &QPushButton::clicked, this, &CApDlg::OnSetProgram);
    connect(m_pDelete, &QPushButton::clicked, this, &CApDlg::OnDeleteLine);
    // Leaves without asking; changes not yet stored with SET are dropped.
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &CApGrid::EnterCell, this, &CApDlg::OnGridEnterCell);
    connect(m_grid, &CApGrid::KeyDown, this, &CApDlg::OnGridKeyDown);
}

// The headings go in before the widths, since SetColWidth measures them.
void CApDlg::OnInitDialog() {
    m_grid->SetTextMatrix(0, kColPreset, QStringLiteral("PRESET NO."));
    m_grid->SetTextMatrix(0, kColWait, QStringLiteral("WAIT(SEC)"));
    m_grid->SetTextMatrix(0, kColSpeed, QStringLiteral("SPEED(1-4)"));
    for (int row = 1; row < kGridRows; ++row) {
        m_grid->SetTextMatrix(row, 0, QString::asprintf("%02d", row));
    }
    for (int col = 0; col < kGridCols; ++col) {
        m_grid->SetColWidth(col, col == 0 ? 600 : 1000);
        m_grid->SetColAlignment(col, Qt::AlignCenter);
    }
}

void CApDlg::OnLoadProgram() {
    if (RefusedWhileAnotherWaits(this, kCaption)) {
        return;
    }
    const MemRead read = ReadRegion(kAutoPilotTable);
    if (!read.ok()) {
        // The grid keeps what it showed: a program that could not be read must not be offered
        // to SET as if it were the head's.
        ShowCommunicationError(this, kCaption);
        return;
    }
    for (int i = 0; i < kAutoPilotTable.length; ++i) {
        m_grid->SetTextMatrix(i / kAutoPilotLineSize + 1, i % kAutoPilotLineSize + 1,
                              CellText(read.bytes[static_cast<size_t>(i)]));
    }
    // Good for one cell entry only: the next OnGridEnterCell clears it, whether a signal or the
    // direct call below brings it about.
    m_bSuppressMove = true;
    m_bLoaded = true;
    // Column first: the cell passed on the way is never a PRESET NO. cell, so the head stays.
    m_grid->SetCol(kColWait);
    m_grid->SetRow(1);
    // Called directly because the grid raises no signal when this cell was current already. The
    // recorded text would then still be the one from before the load, and the suppress flag would
    // stay set and swallow the operator's next move.
    OnGridEnterCell();
    m_pSet->setEnabled(true);
    m_pDelete->setEnabled(true);
    m_grid->setFocus();
}

void CApDlg::OnSetProgram() {
    if (RefusedWhileAnotherWaits(this, kCaption)) {
        return;
    }
    if (ShowMessage(this, QStringLiteral("SET AUTO PILOT. ARE YOU OK?"), kCaption,
                    MsgButtons::OkCancel, MsgIcon::Question) != MsgResult::Ok) {
        return;
    }
    // All lines are checked before anything is written, so a refused program leaves the head's
    // table untouched. A line with preset 0 counts as empty and needs no speed.
    for (int line = 1; line <= kAutoPilotLineCount; ++line) {
        const int preset = ScanDecimal(m_grid->TextMatrix(line, kColPreset)).value_or(0);
        const int speed = ScanDecimal(m_grid->TextMatrix(line, kColSpeed)).value_or(0);
        if (preset != 0 && speed == 0) {
            ShowMessage(this, QString::asprintf("LINE %d: INPUT SPEED!", line), kCaption,
                        MsgButtons::Ok, MsgIcon::Information);
            return;
        }
    }
    std::array<AutoPilotLine, kAutoPilotLineCount> program{};
    for (int line = 1; line <= kAutoPilotLineCount; ++line) {
        program[static_cast<size_t>(line - 1)] = {LowByte(m_grid->TextMatrix(line, kColPreset)),
                                                  LowByte(m_grid->TextMatrix(line, kColWait)),
                                                  LowByte(m_grid->TextMatrix(line, kColSpeed))};
    }
    // The table image is the array itself: AutoPilotLine is three bytes without padding, as its
    // static_assert ensures, so sixteen lines give 48 bytes in table order.
    const auto bytes =
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(program.data()), sizeof(program));
    const int result = MemWrite().Bytes(kAutoPilotTable, bytes).Commit();
    ShowOutcome(this, result, QStringLiteral("SET AUTO PILOT COMPLETE."), kCaption);
}

// Changes the grid only; the head keeps its program until SET.
void CApDlg::OnDeleteLine() {
    if (ShowMessage(this, QStringLiteral("DELETE 1 LINE. ARE YOU OK?"), QStringLiteral("DELETE"),
                    MsgButtons::OkCancel, MsgIcon::Question) != MsgResult::Ok) {
        return;
    }
    for (int row = m_nCurRow + 1; row < kGridRows; ++row) {
        for (int col = kColPreset; col <= kColSpeed; ++col) {
            m_grid->SetTextMatrix(row - 1, col, m_grid->TextMatrix(row, col));
        }
    }
    for (int col = kColPreset; col <= kColSpeed; ++col) {
        m_grid->SetTextMatrix(kGridRows - 1, col, QStringLiteral("00"));
    }
}

// Starts a fresh edit: the old text is kept for Delete and Backspace to restore, and the empty
// edit text makes the first typed digit replace the cell's content rather than extend it.
void CApDlg::OnGridEnterCell() {
    m_nCurCol = m_grid->Col();
    m_nCurRow = m_grid->Row();
    m_bCellEntered = true;
    m_strEnteredText = m_grid->TextMatrix(m_nCurRow, m_nCurCol);
    m_strEdit.clear();
    if (m_bSuppressMove) {
        m_bSuppressMove = false;
        return;
    }
    // A cell with "00" or without a number reads as 0 and moves nothing.
    if (m_nCurCol == kColPreset) {
        const int preset = ScanDecimal(m_strEnteredText).value_or(0);
        if (preset != 0) {
            MoveToPreset(preset);
        }
    }
}

void CApDlg::OnGridKeyDown(short* keyCode, short /*shift*/) {
    if (!m_bLoaded || !m_bCellEntered) {
        return;
    }
    int key = *keyCode;
    // Keypad digits are mapped onto the main ones, for example 0x65 to 0x35, so one range check
    // serves both.
    if (key >= kKeyNumpad0 && key <= kKeyNumpad0 + 9) {
        key = kKeyDigit0 + (key - kKeyNumpad0);
    }
    // Undoes the whole edit, not one digit. The head is not sent back to the earlier preset.
    if (key == kKeyDelete || key == kKeyBackspace) {
        m_strEdit.clear();
        m_grid->SetTextMatrix(m_nCurRow, m_nCurCol, m_strEnteredText);
        return;
    }
    if (key < kKeyDigit0 || key > kKeyDigit0 + 9) {
        return;
    }
    const int digit = key - kKeyDigit0;
    bool accepted = false;
    // Digits that would leave the field's range are dropped as they are typed. A preset takes any
    // first digit, but a second only after "1" and up to 6: "16" is accepted, while "17" stays "1"
    // and "25" stays "2". Speed takes a single digit from 1 to 4, and wait takes up to two digits,
    // 0 to 99.
    switch (m_nCurCol) {
        case kColPreset:
            accepted = m_strEdit.isEmpty() || (m_strEdit == QLatin1String("1") && digit <= 6);
            break;
        case kColSpeed:
            accepted = m_strEdit.isEmpty() && digit >= 1 && digit <= 4;
            break;
        default:
            accepted = m_strEdit.size() < 2;
            break;
    }
    if (!accepted) {
        return;
    }
    m_strEdit += QChar(static_cast<char16_t>(u'0' + digit));
    m_grid->SetTextMatrix(m_nCurRow, m_nCurCol, m_strEdit);
    if (m_nCurCol == kColPreset) {
        const int preset = m_strEdit.toInt();
        // Runs after each accepted digit, so typing "16" sends the head to preset 1 first and then
        // to 16. A lone "0" moves nothing.
        if (preset != 0) {
            MoveToPreset(preset);
        }
    }
}

void CApDlg::MoveToPreset(int preset) {
    emit commandResult(HeadCall(PTZ_MovePresetPos, preset));
}
