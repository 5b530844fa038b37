/*
 * Lets the operator pick a serial port or a LAN address and tries the pick before the dialog
 * closes. The constructor builds the controls and then fills them from the settings file; from
 * there the radio buttons decide whether the port list or the address field is enabled. OK turns
 * the controls into a ConnectionChoice and hands it to the opener, and only a success stores it
 * and accepts the dialog. Saving is a separate step, which the caller takes after that.
 */
#include "app/selport_dlg.h"

#include "common/address_text.h"
#include "common/control_id.h"
#include "common/dialog_units.h"
#include "common/head_call.h"
#include "common/head_name.h"
#include "common/ip_address_ctrl.h"
#include "common/message_box.h"
#include "common/private_profile.h"
#include "common/prompt_button.h"
#include "common/settings_file.h"
#include "support/port_in_use.h"

#include <velomux.h>

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include <utility>

namespace {

// Each head's panel keeps its own section; the panel without a head name the plain one.
QString Section() {
    return HeadSection(QStringLiteral("CONNECTION"));
}

}  // namespace

QString ConnectionChoice::Description() const {
    return lan ? address : QStringLiteral("COM%1").arg(port);
}

CSelportDlg::CSelportDlg(QWidget* parent, LinkOpener openLink)
    : QDialog(parent), m_openLink(std::move(openLink)) {
    setWindowTitle(QStringLiteral("CONNECTION SELECT"));
    setFixedSize(DluX(this, 186), DluY(this, 90));

    m_pRs232c = new QRadioButton(QStringLiteral("RS-232C"), this);
    SetControlId(m_pRs232c, IDC_SELPORT_RS232C);
    PlaceControl(m_pRs232c, 10, 10, 60, 10);
    m_pPortList = new QComboBox(this);
    SetControlId(m_pPortList, IDC_SELPORT_PORT);
    PlaceControl(m_pPortList, 22, 24, 70, 14);
    m_pLan = new QRadioButton(QStringLiteral("LAN"), this);
    SetControlId(m_pLan, IDC_SELPORT_LAN);
    PlaceControl(m_pLan, 10, 46, 60, 10);
    m_ipAddress = new CIpAddressCtrl(this);
    SetControlId(m_ipAddress, IDC_SELPORT_ADDRESS);
    PlaceControl(m_ipAddress, 22, 60, 100, 14);

    auto* ok = new CPromptButton(QStringLiteral("OK"), this);
    SetControlId(ok, 1);
    PlaceControl(ok, 129, 7, 50, 14);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("CANCEL"), this);
    SetControlId(cancel, 2);
    PlaceControl(cancel, 129, 25, 50, 14);

    // OK runs OnOK rather than accept(), so a line that fails to open keeps the dialog up.
    connect(ok, &QPushButton::clicked, this, &CSelportDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pRs232c, &QRadioButton::clicked, this, &CSelportDlg::OnRs232c);
    connect(m_pLan, &QRadioButton::clicked, this, &CSelportDlg::OnLan);

    // Comes last because it fills and enables the controls created above.
    OnInitDialog();
}

void CSelportDlg::OnInitDialog() {
    for (int port = 1; port <= kPortCount; ++port) {
        m_pPortList->addItem(QStringLiteral("COM%1").arg(port));
    }
    const QString file = SettingsFilePath();
    const int port = GetPrivateProfileInt(Section(), QStringLiteral("COMMPORT"), 1, file);
    // List index and port number differ by one: a stored 3 selects index 2. A number outside 1 to
    // kPortCount, such as 0 or 300, selects nothing (-1).
    m_pPortList->setCurrentIndex(port >= 1 && port <= kPortCount ? port - 1 : -1);

    // Text that is not a dotted address shows as 255.255.255.255.
    const QString address = GetPrivateProfileString(
        Section(), QStringLiteral("IPADDR"), QString::fromLatin1(kDefaultHeadAddress), file, 32);
    m_ipAddress->SetAddress(AddressFromText(address.toLatin1().constData()));

    // A missing CONN counts as 0, the serial line; any other number means LAN. setChecked() does
    // not emit clicked, so OnRs232c and OnLan do not run here and the unused control is disabled
    // by hand.
    if (GetPrivateProfileInt(Section(), QStringLiteral("CONN"), 0, file) == 0) {
        m_pRs232c->setChecked(true);
        m_ipAddress->setEnabled(false);
    } else {
        m_pLan->setChecked(true);
        m_pPortList->setEnabled(false);
    }
}

void CSelportDlg::OnRs232c() {
    m_pPortList->setEnabled(true);
    m_ipAddress->setEnabled(false);
}

void CSelportDlg::OnLan() {
    m_pPortList->setEnabled(false);
    m_ipAddress->setEnabled(true);
}

void CSelportDlg::OnOK() {
    ConnectionChoice choice;
    choice.lan = !m_pRs232c->isChecked();
    if (!choice.lan) {
        // With nothing selected the index is -1, which gives port 0, the "none" value of
        // ConnectionChoice.
        choice.port = m_pPortList->currentIndex() + 1;
    } else {
        const auto fields = m_ipAddress->Fields();
        choice.address = QStringLiteral("%1.%2.%3.%4")
                             .arg(fields[0])
                             .arg(fields[1])
                             .arg(fields[2])
                             .arg(fields[3]);
    }
    if (!m_openLink(choice)) {
        if (!choice.lan) {
            int32_t errorClass = 0;
            int32_t errorCode = 0;
            // Fetched before the message box opens, because the error decides whether the box gets
            // its second line.
            HeadCall(PTZ_GetLastError, &errorClass, &errorCode);
            // The box's own text stays; a port held elsewhere is worth the second line, since
            // the operator can do something about it.
            QString text = QStringLiteral("Can't open communication port");
            if (PortInUse(errorClass, errorCode)) {
                text += QStringLiteral("\n") + QLatin1String(kPortInUseText);
            }
            ShowMessage(this, text, QStringLiteral("open error"), MsgButtons::Ok, MsgIcon::Warning);
        } else {
            ShowMessage(this, QStringLiteral("Can't connect"), QStringLiteral("connection error"),
                        MsgButtons::Ok, MsgIcon::Warning);
        }
        // m_choice stays as it was and the dialog remains open, so the operator can change the
        // pick and press OK again.
        return;
    }
    m_choice = choice;
    accept();
}

// Meaningful only after the dialog was accepted: until then m_choice holds its defaults, serial
// with port 0. Only CONN and the chosen line's own key are passed on.
bool CSelportDlg::RememberChoice() const {
    // One replacement, so that no crash can leave the choice of one line with the port or
    // address of the other.
    return WritePrivateProfileStrings(
        Section(),
        m_choice.lan ? ProfileEntries{{QStringLiteral("CONN"), QStringLiteral("1")},
                                      {QStringLiteral("IPADDR"), m_choice.address}}
                     : ProfileEntries{{QStringLiteral("CONN"), QStringLiteral("0")},
                                      {QStringLiteral("COMMPORT"), QString::number(m_choice.port)}},
        SettingsFilePath());
}
