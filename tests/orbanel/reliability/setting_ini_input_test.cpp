// setting.ini as other editors and other hands leave it: sections and keys twice, no line end
// after the last line, CR LF line ends, a UTF-8 byte order mark, values that are not numbers.
// The panel reads what the file says (the first of two alike sections or keys, as every reader of
// such files does), and a write changes the one key in place and leaves the rest as it was.
#include "panel_fixture.h"

#include "app/selport_dlg.h"
#include "common/ip_address_ctrl.h"
#include "common/settings_file.h"
#include "joystick/joystick_assignment.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <climits>
#include <ostream>
#include <vector>

namespace {

// What the connection selection shows when it opens.
struct Shown {
    bool lan = false;
    int portIndex = -2;  // -1: no port selected
    QString address;
    bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& shown) {
    return out << (shown.lan ? "LAN" : "RS-232C") << ", port index " << shown.portIndex << ", "
               << shown.address.toStdString();
}

Shown WhatItShows(QDialog& dialog) {
    Shown shown;
    shown.lan = FindControl<QRadioButton>(&dialog, IDC_SELPORT_LAN)->isChecked();
    shown.portIndex = FindControl<QComboBox>(&dialog, IDC_SELPORT_PORT)->currentIndex();
    auto* address = FindControl<CIpAddressCtrl>(&dialog, IDC_SELPORT_ADDRESS);
    QStringList fields;
    for (int i = 0; i < 4; ++i) {
        fields << address->Field(i)->text();
    }
    shown.address = fields.join(QLatin1Char('.'));
    return shown;
}

const QByteArray kBom = "\xEF\xBB\xBF";

}  // namespace

class SettingIniInputTest : public PanelTest {};

TEST_F(SettingIniInputTest, OddlyWrittenSettingsAreReadAndUpdatedInPlace) {
    struct Case {
        const char* name;
        QByteArray before;
        Shown shown;
        int axisX;         // AXIS_X_FUNC as the panel loads it (1 when missing)
        QByteArray after;  // once COM1 has been connected
    };
    const QByteArray nines(300, '9');
    const std::vector<Case> cases{
        {"sections and keys twice",
         "[CONNECTION]\nCONN=1\nconn=0\nIPADDR=10.0.0.7\n\n[JOYSTICK]\nAXIS_X_FUNC=2\n"
         "[connection]\nCONN=0\nCOMMPORT=5\nIPADDR=10.9.9.9\n[JOYSTICK]\nAXIS_X_FUNC=0\n",
         {true, 0, "10.0.0.7"},
         2,
         "[CONNECTION]\nCONN=0\nconn=0\nIPADDR=10.0.0.7\nCOMMPORT=1\n\n[JOYSTICK]\nAXIS_X_FUNC=2\n"
         "[connection]\nCONN=0\nCOMMPORT=5\nIPADDR=10.9.9.9\n[JOYSTICK]\nAXIS_X_FUNC=0\n"},
        {"no line end after the last line",
         "[JOYSTICK]\nAXIS_X_FUNC=2\n[CONNECTION]\nCONN=1\nIPADDR=10.0.0.7",
         {true, 0, "10.0.0.7"},
         2,
         "[JOYSTICK]\nAXIS_X_FUNC=2\n[CONNECTION]\nCONN=0\nIPADDR=10.0.0.7\nCOMMPORT=1\n"},
        {"CR LF line ends",
         "[JOYSTICK]\r\nAXIS_X_FUNC=2\r\n[CONNECTION]\r\nCONN=1\r\nCOMMPORT=4\r\n"
         "IPADDR=10.0.0.7\r\n",
         {true, 3, "10.0.0.7"},
         2,
         "[JOYSTICK]\r\nAXIS_X_FUNC=2\r\n[CONNECTION]\r\nCONN=0\r\nCOMMPORT=1\r\n"
         "IPADDR=10.0.0.7\r\n"},
        {"UTF-8 byte order mark",
         kBom + "[CONNECTION]\nCONN=1\nCOMMPORT=6\nIPADDR=10.0.0.8\n[JOYSTICK]\nAXIS_X_FUNC=0\n",
         {true, 5, "10.0.0.8"},
         0,
         kBom + "[CONNECTION]\nCONN=0\nCOMMPORT=1\nIPADDR=10.0.0.8\n[JOYSTICK]\nAXIS_X_FUNC=0\n"},
        {"all of these at once",
         kBom + "[JOYSTICK]\r\nAXIS_X_FUNC=2\r\n[CONNECTION]\r\nCOMMPORT=7\r\n[CONNECTION]\r\n"
                "COMMPORT=8\r\nCONN=1",
         {false, 6, "192.168.0.10"},
         2,
         kBom + "[JOYSTICK]\r\nAXIS_X_FUNC=2\r\n[CONNECTION]\r\nCOMMPORT=1\r\nCONN=0\r\n"
                "[CONNECTION]\r\nCOMMPORT=8\r\nCONN=1\r\n"},
        {"values that are not numbers",
         "[CONNECTION]\nCONN=yes\nCOMMPORT=com3\nIPADDR=10.0.0.300\n[JOYSTICK]\nAXIS_X_FUNC=x\n",
         {false, -1, "255.255.255.255"},
         0,
         "[CONNECTION]\nCONN=0\nCOMMPORT=1\nIPADDR=10.0.0.300\n[JOYSTICK]\nAXIS_X_FUNC=x\n"},
        {"values left empty",
         "[CONNECTION]\nCONN=\nCOMMPORT=\nIPADDR=\n[JOYSTICK]\nAXIS_X_FUNC=\n",
         {false, -1, "255.255.255.255"},
         0,
         "[CONNECTION]\nCONN=0\nCOMMPORT=1\nIPADDR=\n[JOYSTICK]\nAXIS_X_FUNC=\n"},
        {"numbers of 300 digits",
         "[CONNECTION]\nCONN=" + nines + "\nCOMMPORT=" + nines + "\nIPADDR=" + nines +
             "\n[JOYSTICK]\nAXIS_X_FUNC=-" + nines + "\n",
         {true, -1, "255.255.255.255"},
         INT_MIN,
         "[CONNECTION]\nCONN=0\nCOMMPORT=1\nIPADDR=" + nines + "\n[JOYSTICK]\nAXIS_X_FUNC=-" +
             nines + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        home.writeSettings(c.before);
        Shown shown;
        onModal([&shown](QDialog& dialog) {
            shown = WhatItShows(dialog);
            ClickButton(FindControl<QRadioButton>(&dialog, IDC_SELPORT_RS232C));
            FindControl<QComboBox>(&dialog, IDC_SELPORT_PORT)->setCurrentIndex(0);
            ClickButton(FindControl<QAbstractButton>(&dialog, 1));
            return dialog.result();
        });
        click(IDC_CONNECT);
        EXPECT_EQ(shown, c.shown);
        ASSERT_TRUE(panel().IsConnected());
        EXPECT_EQ(home.readSettings(), c.after);
        EXPECT_EQ(ReadJoyAssignment(0, SettingsFilePath()), c.axisX);
        click(IDC_DISCONNECT);
    }
}
