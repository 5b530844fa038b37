// The label confirmation of a preset SET: asks whether to store the head's position and takes
// the label that the panel's preset button will show.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

enum : int {
    IDC_PRESET_LABEL = 1064,
};

class CPresetRegDlg : public QDialog {
    Q_OBJECT

  public:
    explicit CPresetRegDlg(QWidget* parent);

    // The label as the operator confirmed it with OK; empty until then. Its length is not limited
    // here: the label record keeps what fits.
    QString m_strLabel;

  private:
    void OnOK();

    QLineEdit* m_pLabelEdit = nullptr;
};
