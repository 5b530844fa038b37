// A panel started for a named head keeps its connection and joystick assignment in sections of
// its own in setting.ini, beside those of the panel without a name, which stay as they were.
#include "panel_fixture.h"

#include "app/selport_dlg.h"
#include "common/head_name.h"
#include "common/private_profile.h"
#include "joystick/joystick_assignment.h"

#include <QComboBox>
#include <QRadioButton>

namespace {

// setting.ini as the panel of old leaves it.
const QByteArray kOldFile =
    "[CONNECTION]\r\nCONN=0\r\nCOMMPORT=5\r\n[JOYSTICK]\r\nAXIS_X_FUNC=2\r\nAXIS_Y_FUNC=1\r\n"
    "BUTTON_1_FUNC=17\r\n";

}  // namespace

class HeadSectionsTest : public PanelTest {
  protected:
    ~HeadSectionsTest() override { SetHeadName({}); }

    // The port CONNECTION SELECT offers when it opens (index + 1), then CANCEL.
    int offeredPort() {
        int offered = -1;
        onModal([&offered](QDialog& dialog) {
            offered = FindControl<QComboBox>(&dialog, IDC_SELPORT_PORT)->currentIndex() + 1;
            dialog.reject();
            return dialog.result();
        });
        click(IDC_CONNECT);
        return offered;
    }
};

TEST_F(HeadSectionsTest, ANamedPanelConnectsInItsOwnSectionAndLeavesTheOldOnes) {
    home.writeSettings(kOldFile);
    SetHeadName(QStringLiteral("B"));
    EXPECT_EQ(panel().windowTitle(), QStringLiteral("Orbanel [B]"));
    // Nothing stored for head B yet: the defaults, not head-less panel's COM5.
    EXPECT_EQ(offeredPort(), 1);
    connectSerial();
    EXPECT_EQ(panel().windowTitle(), QStringLiteral("Orbanel-COM1 [B]"));
    const QByteArray written = home.readSettings();
    EXPECT_TRUE(written.startsWith(kOldFile)) << written.toStdString();
    const QString file = home.settingsFile();
    EXPECT_EQ(
        GetPrivateProfileInt(QStringLiteral("CONNECTION B"), QStringLiteral("COMMPORT"), -1, file),
        1);
    EXPECT_EQ(
        GetPrivateProfileInt(QStringLiteral("CONNECTION"), QStringLiteral("COMMPORT"), -1, file),
        5);
    endPanel();

    // The panel without a name reads the file as before; the named panel's next start offers
    // its own port.
    SetHeadName({});
    EXPECT_EQ(panel().windowTitle(), QStringLiteral("Orbanel"));
    EXPECT_EQ(offeredPort(), 5);
    endPanel();
    SetHeadName(QStringLiteral("B"));
    EXPECT_EQ(offeredPort(), 1);
}

TEST_F(HeadSectionsTest, JoystickAssignmentsArePerHead) {
    home.writeSettings(kOldFile);
    const QString file = home.settingsFile();
    std::array<int, kJoyAssignmentCount> codes{};
    for (int slot = 0; slot < kJoyAssignmentCount; ++slot) {
        codes[static_cast<size_t>(slot)] = slot % 3;
    }
    SetHeadName(QStringLiteral("B"));
    // Head B starts from the defaults, not from the head-less panel's assignment.
    for (int slot = 0; slot < kJoyAssignmentCount; ++slot) {
        EXPECT_EQ(ReadJoyAssignment(slot, file), JoyAssignmentDefault(slot)) << slot;
    }
    ASSERT_TRUE(WriteJoyAssignments(codes, file));
    for (int slot = 0; slot < kJoyAssignmentCount; ++slot) {
        EXPECT_EQ(ReadJoyAssignment(slot, file), slot % 3) << slot;
    }
    EXPECT_TRUE(home.readSettings().startsWith(kOldFile));
    SetHeadName({});
    EXPECT_EQ(ReadJoyAssignment(0, file), 2);
    EXPECT_EQ(ReadJoyAssignment(1, file), 1);
    EXPECT_EQ(ReadJoyAssignment(kJoyFirstButtonSlot, file), 17);
    EXPECT_EQ(ReadJoyAssignment(kJoyFirstButtonSlot + 1, file), 2) << "default of button 2";
}
