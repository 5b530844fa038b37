// The JOY STICK dialog: what it shows from setting.ini, what SET stores, that EXIT stores
// nothing, and that the panel takes the stored assignment over when the dialog closes.
#include "joystick_fixture.h"
#include "settings_versions.h"

#include "app/preset_grid.h"
#include "joystick/joystick_dlg.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTest>

using Frames = std::vector<headsim::Bytes>;

namespace {

// An entry's position is the code stored for it, so the order of both lists is fixed: PAN CONTROL
// is 1, and PRESET8 below is 17.
const QStringList kAxisTexts{"NONE", "PAN CONTROL", "TILT CONTROL"};
const QStringList kButtonTexts{
    "NONE",        "PAN SPEED1",  "PAN SPEED2",  "PAN SPEED3",    "PAN SPEED4", "TILT SPEED1",
    "TILT SPEED2", "TILT SPEED3", "TILT SPEED4", "HOME POSITION", "PRESET1",    "PRESET2",
    "PRESET3",     "PRESET4",     "PRESET5",     "PRESET6",       "PRESET7",    "PRESET8"};

// The fifteen boxes in storage order: X, Y, Z, buttons 1 to 12.
std::vector<QComboBox*> Boxes(QDialog& dialog) {
    // Relies on the fifteen control ids being consecutive. Button n ends up at index n + 2, so
    // boxes[3] is button 1 and boxes[8] is button 6. A box not found is reported but still pushed,
    // which keeps the later indexes right.
    std::vector<QComboBox*> boxes;
    for (int id = IDC_JOY_X_AXIS; id < IDC_JOY_X_AXIS + kJoyAssignmentCount; ++id) {
        boxes.push_back(FindControl<QComboBox>(&dialog, id));
        EXPECT_NE(boxes.back(), nullptr) << "box " << id;
    }
    return boxes;
}

std::vector<QString> Shown(QDialog& dialog) {
    std::vector<QString> texts;
    for (QComboBox* box : Boxes(dialog)) {
        texts.push_back(box->currentText());
    }
    return texts;
}

void Press(QDialog& dialog, int id) {
    QTest::mouseClick(FindControl<QAbstractButton>(&dialog, id), Qt::LeftButton);
}

}  // namespace

class JoystickDlgTest : public JoystickTest {
  protected:
    // Opens JOY STICK from the panel and runs `script` in it.
    void openDialog(std::function<void(QDialog&)> script) {
        // The script is handed over before the click, because the click opens a modal dialog and
        // the script has to run while that is up. Each script ends by pressing id 2, EXIT, so the
        // lines after openDialog() run with the dialog closed.
        onModal([script](QDialog& dialog) {
            script(dialog);
            return dialog.result();
        });
        click(IDC_JOYSTICK);
    }
};

TEST_F(JoystickDlgTest, WithoutSettingsFileShowsTheDefaultsAndExitStoresNothing) {
    connectJoystick();
    ASSERT_TRUE(QFile::remove(home.settingsFile()));
    openDialog([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "JOY STICK");
        const auto boxes = Boxes(dialog);
        for (size_t i = 0; i < boxes.size(); ++i) {
            QStringList items;
            for (int n = 0; n < boxes[i]->count(); ++n) {
                items << boxes[i]->itemText(n);
            }
            EXPECT_EQ(items, i < 3 ? kAxisTexts : kButtonTexts) << "box " << 1065 + i;
            EXPECT_TRUE(boxes[i]->isEditable());
        }
        EXPECT_EQ(Shown(dialog),
                  (std::vector<QString>{"PAN CONTROL", "TILT CONTROL", "NONE", "PAN SPEED1",
                                        "PAN SPEED2", "PAN SPEED3", "PAN SPEED4", "TILT SPEED1",
                                        "TILT SPEED2", "TILT SPEED3", "TILT SPEED4",
                                        "HOME POSITION", "PRESET1", "PRESET2", "PRESET3"}));
        // A changed box that is never stored: button 1 on HOME POSITION must not bring the file
        // back.
        PickEntry(boxes[3], 9);
        Press(dialog, 2);
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_FALSE(QFile::exists(home.settingsFile()));
    // The joystick goes on with the defaults: button 10 recalls preset 1, X pans.
    stick.setButton(10, true);
    stick.setAxis(kAxisX, kLeftOrUp);
    // The pan start comes first although the button was pressed first, as axes are translated
    // before buttons.
    EXPECT_EQ(ticks(1), (Frames{ActMotor(4, 0), MovePresetPos(1)}));
}

TEST_F(JoystickDlgTest, SetStoresAllFifteenAndTheClosedDialogApplies) {
    connectJoystick();
    ASSERT_TRUE(QFile::remove(home.settingsFile()));
    openDialog([this](QDialog& dialog) {
        const auto boxes = Boxes(dialog);
        PickEntry(boxes[0], 0);   // X: NONE
        PickEntry(boxes[2], 2);   // Z: TILT CONTROL
        PickEntry(boxes[3], 17);  // button 1: PRESET8
        // Has to be created before SET is pressed, so that it sees each version of the file SET
        // writes.
        SettingsVersions versions(home.settingsFile());
        Press(dialog, IDC_JOY_SET);
        EXPECT_EQ(versions.stop().size(), 1u) << "all fifteen are stored together, never a part";
        EXPECT_TRUE(dialog.isVisible()) << "SET must leave the dialog open";
        // Boxes nobody touched are written with the defaults they show, so the removed file comes
        // back complete.
        EXPECT_EQ(home.readSettings(),
                  "[JOYSTICK]\nAXIS_X_FUNC=0\nAXIS_Y_FUNC=2\nAXIS_Z_FUNC=2\nBUTTON_1_FUNC=17\n"
                  "BUTTON_2_FUNC=2\nBUTTON_3_FUNC=3\nBUTTON_4_FUNC=4\nBUTTON_5_FUNC=5\n"
                  "BUTTON_6_FUNC=6\nBUTTON_7_FUNC=7\nBUTTON_8_FUNC=8\nBUTTON_9_FUNC=9\n"
                  "BUTTON_10_FUNC=10\nBUTTON_11_FUNC=11\nBUTTON_12_FUNC=12\n");
        Press(dialog, 2);
    });
    stick.setAxis(kAxisX, kLeftOrUp);
    stick.setAxis(kAxisZ, kLeftOrUp);
    stick.setButton(1, true);
    // X at its end sends nothing as NONE. Y and Z both drive tilt now: Y rests at the centre and
    // has nothing to stop on this tick, then Z at 0 starts tilt. A second tick would add a stop
    // from Y and a new start from Z.
    EXPECT_EQ(ticks(1), (Frames{ActMotor(0, 1), MovePresetPos(8)}));
    EXPECT_EQ(control(IDC_MARKER_TOP)->pos(), PresetCell(DialogUnits(&panel()), 8).topLeft());
}

TEST_F(JoystickDlgTest, CodeOutsideTheListShowsEmptyAndIsStoredAsMinusOne) {
    // Lower-case names, CRLF line ends and a second section check that reading and storing cope
    // with such a file. X, button 3 and button 4 hold codes outside their lists, and 2x is read as
    // its leading 2.
    home.writeSettings(
        "[CONNECTION]\r\nCONN=0\r\nCOMMPORT=1\r\n\r\n[joystick]\r\naxis_x_func=7\r\nAXIS_Y_FUNC="
        "0\r\n"
        "BUTTON_3_FUNC=-4\r\nBUTTON_4_FUNC=18\r\nBUTTON_5_FUNC=2x\r\n");
    connectJoystick();
    // X with code 7 drives tilt (Y, off, leaves the tilt state to X).
    stick.setAxis(kAxisX, kRightOrDown);
    EXPECT_EQ(ticks(1), Frames{ActMotor(0, 0)});

    openDialog([this](QDialog& dialog) {
        const auto boxes = Boxes(dialog);
        for (size_t i : {0u, 5u, 6u}) {
            EXPECT_EQ(boxes[i]->currentIndex(), -1) << "box " << 1065 + i;
            EXPECT_EQ(boxes[i]->currentText(), "") << "box " << 1065 + i;
        }
        EXPECT_EQ(boxes[7]->currentText(), "PAN SPEED2");
        // Typed text is no list entry either.
        QTest::keyClicks(boxes[8]->lineEdit(), "FAST");
        // The typed letters are added to the default text of button 6, and the result matches no
        // entry.
        EXPECT_EQ(boxes[8]->currentText(), "TILT SPEED2FAST");
        EXPECT_EQ(boxes[8]->currentIndex(), -1);
        Press(dialog, IDC_JOY_SET);
        const QByteArray text = home.readSettings();
        // Z was not in the file and is stored with its default 0, while COMMPORT=1 belongs to the
        // other section and has to survive. Line ends stay CRLF.
        for (const char* line :
             {"AXIS_X_FUNC=-1", "BUTTON_3_FUNC=-1", "BUTTON_4_FUNC=-1", "BUTTON_5_FUNC=2",
              "BUTTON_6_FUNC=-1", "AXIS_Z_FUNC=0", "COMMPORT=1"}) {
            EXPECT_TRUE(text.contains(QByteArray(line) + "\r\n")) << line << "\n"
                                                                  << text.toStdString();
        }
        Press(dialog, 2);
    });
    // -1 keeps X on tilt and silences button 6; the tilt motion X started runs on.
    stick.setButton(6, true);
    // X is still held at its end and tilt already runs that way, and button 6 with -1 only
    // latches.
    EXPECT_TRUE(ticks(1).empty());
    stick.setAxis(kAxisX, kCentre);
    EXPECT_EQ(ticks(1), Frames{StopMotor(0)});

    openDialog([](QDialog& dialog) {
        EXPECT_EQ(Boxes(dialog)[0]->currentText(), "");
        EXPECT_EQ(Boxes(dialog)[8]->currentText(), "");
        Press(dialog, 2);
    });
}

// Text typed into a box is no pick, also when it spells an entry and editing ends with Enter.
TEST_F(JoystickDlgTest, TypedEntryTextIsStoredAsMinusOne) {
    connectJoystick();
    openDialog([this](QDialog& dialog) {
        const auto boxes = Boxes(dialog);
        for (size_t i : {0u, 8u}) {
            QLineEdit* edit = boxes[i]->lineEdit();
            // Makes the typing replace the shown text; without it the letters would be appended,
            // as in TILT SPEED2FAST above.
            edit->selectAll();
            QTest::keyClicks(edit, i == 0 ? "NONE" : "PAN SPEED1");
            QTest::keyClick(edit, Qt::Key_Return);
            EXPECT_EQ(boxes[i]->currentIndex(), -1) << "box " << 1065 + i;
        }
        Press(dialog, IDC_JOY_SET);
        const QByteArray text = home.readSettings();
        for (const char* line : {"AXIS_X_FUNC=-1\n", "BUTTON_6_FUNC=-1\n", "AXIS_Y_FUNC=2\n"}) {
            EXPECT_TRUE(text.contains(line)) << line << text.toStdString();
        }
        EXPECT_TRUE(dialog.isVisible());
        Press(dialog, 2);
    });
}

TEST_F(JoystickDlgTest, ExitAfterChangesLeavesFileAndJoystickAsBefore) {
    const QByteArray stored = "[JOYSTICK]\nAXIS_X_FUNC=2\nAXIS_Y_FUNC=0\nBUTTON_1_FUNC=9\n";
    home.writeSettings(stored);
    connectJoystick();
    // Read back after connecting, so the comparison covers only what the dialog does.
    const QByteArray before = home.readSettings();
    openDialog([](QDialog& dialog) {
        const auto boxes = Boxes(dialog);
        PickEntry(boxes[0], 1);
        PickEntry(boxes[3], 4);
        Press(dialog, 2);
    });
    EXPECT_EQ(home.readSettings(), before);
    stick.setAxis(kAxisX, kLeftOrUp);
    stick.setButton(1, true);
    // Had the picks taken effect, X at 0 would start pan with ActMotor(4, 0) and button 1 would
    // send SetMotorSpeed(4, 4).
    EXPECT_EQ(ticks(1), (Frames{ActMotor(0, 1), MoveUserHP()}));
}

TEST_F(JoystickDlgTest, JoystickKeepsDrivingWithTheOldAssignmentWhileTheDialogIsOpen) {
    // Runs on the panel's own timer, as the poll has to go on by itself while the dialog is open.
    connectJoystick(/*realTimer=*/true);
    openDialog([this](QDialog& dialog) {
        PickEntry(Boxes(dialog)[0], 0);  // X: NONE, stored but not yet in force
        Press(dialog, IDC_JOY_SET);
        head.clearRequests();
        stick.setAxis(kAxisX, kRightOrDown);
        EXPECT_TRUE(QTest::qWaitFor([this] { return !requests().empty(); }, 2000));
        EXPECT_EQ(requests(), Frames{ActMotor(4, 1)});
        Press(dialog, 2);
    });
    // In force now: X no longer feeds the pan state, so centring it stops nothing.
    head.clearRequests();
    stick.setAxis(kAxisX, kCentre);
    // The absence of a frame cannot be waited for, so this gives the 33 ms poll about three
    // chances to send StopMotor(4), which the old assignment would have caused.
    QTest::qWait(100);
    EXPECT_TRUE(requests().empty());
}
