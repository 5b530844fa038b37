#include "joystick/joystick_dlg.h"

#include "common/control_id.h"
#include "common/dialog_units.h"
#include "common/private_profile.h"
#include "common/settings_file.h"
#include "joystick/controller_choice.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kRowHeight = 22;

// A drop-down box with an edit field whose list keeps the code order.
QComboBox* MakeFuncBox(QWidget* parent, int id, const QStringList& texts) {
    auto* box = new QComboBox(parent);
    SetControlId(box, id);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    // Typing must not complete into a list entry, nor select the entry that the typed text
    // happens to match when editing ends: only a picked entry is a selection.
    box->setCompleter(nullptr);
    QObject::disconnect(box->lineEdit(), &QLineEdit::editingFinished, box, nullptr);
    box->addItems(texts);
    box->setMaxVisibleItems(static_cast<int>(texts.size()));
    // Text typed into the field is no list entry, so the box then has no selection; the text
    // stays as typed.
    QObject::connect(box->lineEdit(), &QLineEdit::textEdited, box, [box](const QString& text) {
        if (box->currentIndex() < 0) {
            return;
        }
        const int cursor = box->lineEdit()->cursorPosition();
        box->setCurrentIndex(-1);
        box->setEditText(text);
        box->lineEdit()->setCursorPosition(cursor);
    });
    return box;
}

}  // namespace

CJoystickDlg::CJoystickDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("JOY STICK"));
    QFont dialogFont = font();
    dialogFont.setPointSize(8);
    setFont(dialogFont);
    setFixedSize(DluX(this, 467), DluY(this, 190));
    CreateControls();
    OnInitDialog();
}

void CJoystickDlg::CreateControls() {
    auto addLabel = [this](const QString& text, int x, int y, int width) {
        auto* label = new QLabel(text, this);
        PlaceControl(label, x, y + 3, width, 8);
    };

    auto* axisGroup = new QGroupBox(QStringLiteral("AXIS FUNCTION"), this);
    PlaceControl(axisGroup, 7, 7, 134, 82);
    for (int slot = 0; slot < kJoyFirstButtonSlot; ++slot) {
        const int y = 22 + kRowHeight * slot;
        addLabel(QStringLiteral("%1 AXIS").arg(QLatin1Char("XYZ"[slot])), 16, y, 34);
        m_pFuncBox[static_cast<size_t>(slot)] =
            MakeFuncBox(this, IDC_JOY_X_AXIS + slot, AxisFuncTexts());
        PlaceControl(m_pFuncBox[static_cast<size_t>(slot)], 52, y, 80, 14);
    }

    auto* buttonGroup = new QGroupBox(QStringLiteral("BUTTON FUNCTION"), this);
    PlaceControl(buttonGroup, 149, 7, 311, 148);
    for (int button = 1; button <= kJoyAssignmentCount - kJoyFirstButtonSlot; ++button) {
        const int column = (button - 1) / 6;
        const int x = 158 + 152 * column;
        const int y = 22 + kRowHeight * ((button - 1) % 6);
        addLabel(QStringLiteral("BUTTON %1").arg(button), x, y, 40);
        const int slot = kJoyFirstButtonSlot + button - 1;
        m_pFuncBox[static_cast<size_t>(slot)] =
            MakeFuncBox(this, IDC_JOY_X_AXIS + slot, ButtonFuncTexts());
        PlaceControl(m_pFuncBox[static_cast<size_t>(slot)], x + 42, y, 96, 14);
    }

    addLabel(QStringLiteral("CONTROLLER"), 7, 97, 80);
    m_pControllerBox = new QComboBox(this);
    SetControlId(m_pControllerBox, IDC_JOY_CONTROLLER);
    PlaceControl(m_pControllerBox, 7, 110, 134, 14);

    auto* set = new QPushButton(QStringLiteral("SET"), this);
    SetControlId(set, IDC_JOY_SET);
    PlaceControl(set, 350, 165, 50, 16);
    auto* exit = new QPushButton(QStringLiteral("EXIT"), this);
    SetControlId(exit, 2);
    PlaceControl(exit, 410, 165, 50, 16);
    // Enter in a box's edit field must neither store nor close.
    for (QPushButton* button : {set, exit}) {
        button->setAutoDefault(false);
    }

    connect(set, &QPushButton::clicked, this, &CJoystickDlg::OnSet);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
}

void CJoystickDlg::OnInitDialog() {
    const QString file = SettingsFilePath();
    for (int slot = 0; slot < kJoyAssignmentCount; ++slot) {
        QComboBox* box = m_pFuncBox[static_cast<size_t>(slot)];
        const int code = ReadJoyAssignment(slot, file);
        // A stored code that names no list entry leaves the box without a selection.
        box->setCurrentIndex(code >= 0 && code < box->count() ? code : -1);
    }

    // The entry's data is the stored value: empty for NONE, else the controller's name.
    m_pControllerBox->addItem(QStringLiteral("NONE"), QString());
    for (const QString& name : AttachedControllers()) {
        // Two of the same model are one choice: the panel takes whichever of them is free.
        if (m_pControllerBox->findData(name) < 0) {
            m_pControllerBox->addItem(name, name);
        }
    }
    const ControllerChoice choice = ReadControllerChoice(file);
    switch (choice.kind) {
        case ControllerChoice::Kind::Unset:
            m_pControllerBox->setCurrentIndex(-1);
            break;
        case ControllerChoice::Kind::None:
            m_pControllerBox->setCurrentIndex(0);
            break;
        case ControllerChoice::Kind::Named:
            // A controller chosen before and unplugged now stays the choice.
            if (m_pControllerBox->findData(choice.name) < 0) {
                m_pControllerBox->addItem(choice.name, choice.name);
            }
            m_pControllerBox->setCurrentIndex(m_pControllerBox->findData(choice.name));
            break;
    }
}

void CJoystickDlg::OnSet() {
    std::array<int, kJoyAssignmentCount> codes{};
    for (size_t slot = 0; slot < codes.size(); ++slot) {
        codes[slot] = m_pFuncBox[slot]->currentIndex();
    }
    const QString file = SettingsFilePath();
    bool written = WriteJoyAssignments(codes, file);
    if (written && m_pControllerBox->currentIndex() >= 0) {
        const QString name = m_pControllerBox->currentData().toString();
        written = WriteControllerChoice(name.isEmpty()
                                            ? ControllerChoice{ControllerChoice::Kind::None, {}}
                                            : ControllerChoice{ControllerChoice::Kind::Named, name},
                                        file);
    }
    if (!written) {
        ReportSettingsWriteFailure(this, ProfileWriteError());
    }
}
