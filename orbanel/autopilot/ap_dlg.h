// The AUTO PILOT editor: loads the head's auto pilot program into a grid of sixteen lines, lets
// the operator retype presets, wait times and speed levels and delete lines, and stores the
// whole program back. Entering or typing a preset number shows that preset on the head at once.
#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class CApGrid;

enum : int {
    IDC_AP_GRID = 1027,
    IDC_AP_LOAD = 1028,
    IDC_AP_SET = 1029,
    IDC_AP_DELETE = 1030,
};

class CApDlg : public QDialog {
    Q_OBJECT

  public:
    static constexpr int IDD = 140;

    explicit CApDlg(QWidget* parent);

  signals:
    // The library's result of each preset move; no confirmation follows a move, so the owner
    // shows whether the head answered.
    void commandResult(int result);

  private:
    void CreateControls();
    void OnInitDialog();
    void OnLoadProgram();
    void OnSetProgram();
    void OnDeleteLine();
    void OnGridEnterCell();
    void OnGridKeyDown(short* keyCode, short shift);
    void MoveToPreset(int preset);

    int m_nCurCol = 0;
    int m_nCurRow = 0;
    bool m_bLoaded = false;
    bool m_bSuppressMove = false;
    bool m_bCellEntered = false;
    QString m_strEnteredText;
    QString m_strEdit;
    CApGrid* m_grid = nullptr;

    QPushButton* m_pSet = nullptr;
    QPushButton* m_pDelete = nullptr;
};
