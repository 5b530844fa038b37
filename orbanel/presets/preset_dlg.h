// The PRESET dialog: stores the head's current position as preset 1 to 16 with a label, clears
// a preset, and sets or clears the home position. Modeless; it deletes itself when its window is
// gone, and its owner learns of that from `finished`.
#pragma once

#include <QDialog>

enum : int {
    IDC_HOME_POSITION_SET = 1042,
    IDC_HOME_POSITION_CLEAR = 1043,
};

// Control identifiers of the SET and CLEAR buttons of preset n (1..16). The home position's
// pair sits between presets 8 and 9.
constexpr int PresetSetId(int preset) {
    return preset <= 8 ? 1026 + 2 * (preset - 1) : 1044 + 2 * (preset - 9);
}
constexpr int PresetClearId(int preset) {
    return PresetSetId(preset) + 1;
}

class CPresetDlg : public QDialog {
    Q_OBJECT

  public:
    static constexpr int IDD = 139;

    explicit CPresetDlg(QWidget* pParent);

  signals:
    // The library's result of each home position command; no confirmation follows them, so the
    // owner shows whether the head answered.
    void commandResult(int result);

  private:
    void CreateControls();
    void OnSetPreset(int preset);
    void OnClearPreset(int preset);
    void OnSetHomePosition();
    void OnClearHomePosition();
};
