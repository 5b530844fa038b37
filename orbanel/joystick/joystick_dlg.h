// The JOY STICK dialog: the operator picks the function of each joystick axis and button, and the
// controller this panel reads (by the name the system gives it, or NONE). SET stores them in
// setting.ini and leaves the dialog open; EXIT closes it without storing. The panel takes the
// stored assignment and controller over once the dialog is closed.
#pragma once

#include <QDialog>

#include <array>

#include "joystick/joystick_assignment.h"

class QComboBox;

enum : int {
    IDC_JOY_X_AXIS = 1065,  // the boxes of X, Y, Z, then buttons 1 to 12: 1065 + slot
    IDC_JOY_BUTTON1 = 1068,
    IDC_JOY_SET = 1029,
    IDC_JOY_CONTROLLER = 1080,  // which controller the panel reads
};

class CJoystickDlg : public QDialog {
    Q_OBJECT

  public:
    static constexpr int IDD = 147;

    explicit CJoystickDlg(QWidget* parent);

  private:
    void CreateControls();
    void OnInitDialog();
    void OnSet();

    std::array<QComboBox*, kJoyAssignmentCount> m_pFuncBox{};
    // "NONE", then the controllers by name; no selection while nothing is stored.
    QComboBox* m_pControllerBox = nullptr;
};
