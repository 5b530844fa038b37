// Connection selection: the operator picks a serial port or the head's LAN address; the dialog
// opens the link itself and remembers a successful choice in setting.ini.
#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QRadioButton;
class CIpAddressCtrl;

// Shown until the first LAN connection has been stored. A private-range address, as a head
// fresh from the factory would have.
inline constexpr char kDefaultHeadAddress[] = "192.168.0.10";
inline constexpr int kPortCount = 256;

enum : int {
    IDC_SELPORT_RS232C = 1036,
    IDC_SELPORT_PORT = 1025,
    IDC_SELPORT_LAN = 1037,
    IDC_SELPORT_ADDRESS = 1038,
};

class CSelportDlg : public QDialog {
    Q_OBJECT

  public:
    explicit CSelportDlg(QWidget* parent);

    // After OK: "COM" and the port number, or the dotted LAN address.
    const QString& ConnectionDescription() const { return m_strConnection; }

  private:
    void OnInitDialog();
    void OnOK();
    void OnRs232c();
    void OnLan();

    QRadioButton* m_pRs232c = nullptr;
    QComboBox* m_pPortList = nullptr;
    QRadioButton* m_pLan = nullptr;
    CIpAddressCtrl* m_ipAddress = nullptr;
    QString m_strConnection;
};
