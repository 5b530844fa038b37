// Connection selection: the operator picks a serial port or the head's LAN address. The panel
// owns the link: the dialog hands each choice to the panel's opener and stays open with a message
// when it fails; the panel has a choice that opened remembered in setting.ini.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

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

// The line the operator chose.
struct ConnectionChoice {
    bool lan = false;
    int port = 0;     // the serial port's number; 0 when none is selected
    QString address;  // the dotted LAN address

    // "COM" and the port number, or the dotted LAN address.
    QString Description() const;
};

// Opens the chosen line: true when it is open.
using LinkOpener = std::function<bool(const ConnectionChoice&)>;

class CSelportDlg : public QDialog {
    Q_OBJECT

  public:
    CSelportDlg(QWidget* parent, LinkOpener openLink);

    // After OK: the choice, whose line is open.
    const ConnectionChoice& Choice() const { return m_choice; }
    // Writes the choice to setting.ini, where the dialog finds it next time. False when the
    // write failed (ProfileWriteError says why); the choice then holds until the panel ends.
    bool RememberChoice() const;

  private:
    void OnInitDialog();
    void OnOK();
    void OnRs232c();
    void OnLan();

    QRadioButton* m_pRs232c = nullptr;
    QComboBox* m_pPortList = nullptr;
    QRadioButton* m_pLan = nullptr;
    CIpAddressCtrl* m_ipAddress = nullptr;
    LinkOpener m_openLink;
    ConnectionChoice m_choice;
};
