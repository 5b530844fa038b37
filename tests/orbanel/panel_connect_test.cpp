// The panel's connection life cycle: start-up state, CONNECT with its head-state read, "No
// response", DISCONNECT, and what the head's state looks like on the panel.
#include "panel_fixture.h"

#include "app/speed_slider.h"

#include <velomux.h>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace {

const headsim::Bytes kGetPanSpeed = RequestFrame(0x85, {0x04});
const headsim::Bytes kGetTiltSpeed = RequestFrame(0x85, {0x00});
const headsim::Bytes kGetSyncMode = RequestFrame(0x99);
const headsim::Bytes kReadLabels = RequestFrame(0xF4, {0x70, 0x00, 0x88});

headsim::Bytes Label(const char* text) {
    headsim::Bytes bytes(8, 0);
    for (size_t i = 0; i < 8 && text[i] != '\0'; ++i) {
        bytes[i] = static_cast<uint8_t>(text[i]);
    }
    return bytes;
}

}  // namespace

class PanelConnectTest : public PanelTest {
  protected:
    // Every control that only a connected panel may use, plus JOY STICK (no joystick here).
    void expectConnectedControls(bool enabled) {
        for (int id : kConnectedControlIds) {
            EXPECT_EQ(control(id)->isEnabled(), enabled) << "control " << id;
        }
        EXPECT_FALSE(control(IDC_JOYSTICK)->isEnabled());
        EXPECT_EQ(control(IDC_CONNECT)->isEnabled(), !enabled);
        EXPECT_TRUE(control(IDC_EXIT)->isEnabled());
    }

    std::vector<QString> captions() {
        std::vector<QString> result;
        for (int id : kPresetButtonIds) {
            result.push_back(control<QPushButton>(id)->text());
        }
        return result;
    }

    bool markerVisible() { return control(IDC_MARKER_TOP)->isVisible(); }
};

TEST_F(PanelConnectTest, StartsDisconnectedWithOnlyConnectAndExit) {
    EXPECT_EQ(panel().windowTitle(), "Orbanel");
    expectConnectedControls(false);
    EXPECT_EQ(captions().front(), "1");
    EXPECT_EQ(captions().back(), "16");
    EXPECT_FALSE(markerVisible());
    EXPECT_EQ(control<QPushButton>(IDC_AUTO_PILOT_RUN)->text(), "AUTO\nPILOT");
    EXPECT_EQ(panel().size(), QSize(585, 404));
    EXPECT_TRUE(requests().empty());
}

TEST_F(PanelConnectTest, CancelledSelectionChangesNothing) {
    onModal([](QDialog& dialog) {
        QTest::mouseClick(FindControl<QAbstractButton>(&dialog, 2), Qt::LeftButton);
        return dialog.result();
    });
    click(IDC_CONNECT);
    EXPECT_EQ(panel().windowTitle(), "Orbanel");
    expectConnectedControls(false);
    EXPECT_TRUE(requests().empty());
    EXPECT_TRUE(messages().empty());
    EXPECT_FALSE(QFile::exists(home.settingsFile()));
}

TEST_F(PanelConnectTest, ConnectShowsTheHeadState) {
    head.setSpeedLevel(PTZ_AXIS_PAN, 3);
    head.setSpeedLevel(PTZ_AXIS_TILT, 2);
    head.setSyncMode(1);
    head.setMemory(0x7000, Label("RESERVED"));  // record 0 is never shown
    head.setMemory(0x7008, Label("ABCDEFGH"));  // fills the record, no terminator
    head.setMemory(0x7010, Label(""));
    head.setMemory(0x7080, Label("Zoom"));

    selectSerial(1);
    click(IDC_CONNECT);

    EXPECT_EQ(requests(), (std::vector<headsim::Bytes>{kGetPanSpeed, kGetTiltSpeed, kGetSyncMode,
                                                       kReadLabels}));
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(panel().windowTitle(), "Orbanel-COM1");
    expectConnectedControls(true);
    EXPECT_EQ(panel().PanSpeedSlider()->value(), 3);
    EXPECT_EQ(panel().TiltSpeedSlider()->value(), 2);
    EXPECT_TRUE(control<QCheckBox>(IDC_SYNCHRONIZE)->isChecked());
    const auto shown = captions();
    EXPECT_EQ(shown[0], "1\nABCDEFGH");
    EXPECT_EQ(shown[1], "2");
    EXPECT_EQ(shown[15], "16\nZoom");
    for (const QString& caption : shown) {
        EXPECT_FALSE(caption.contains("RESERVED"));
    }
    EXPECT_FALSE(panel().JoystickPollTimer().isActive());
}

TEST_F(PanelConnectTest, SpeedLevelOutsideTheRangeShowsAtTheNearerEnd) {
    const struct {
        int level;
        int shown;
    } cases[] = {{0, 1}, {5, 4}, {255, 4}, {1, 1}, {4, 4}};
    for (const auto& c : cases) {
        head.setSpeedLevel(PTZ_AXIS_PAN, c.level);
        head.setSpeedLevel(PTZ_AXIS_TILT, c.level);
        connectSerial();
        EXPECT_EQ(panel().PanSpeedSlider()->value(), c.shown) << "level " << c.level;
        EXPECT_EQ(panel().TiltSpeedSlider()->value(), c.shown) << "level " << c.level;
        EXPECT_EQ(panel().PanSpeedSlider()->minimum(), 1);
        EXPECT_EQ(panel().PanSpeedSlider()->maximum(), 4);
        click(IDC_DISCONNECT);
    }
}

TEST_F(PanelConnectTest, HeadThatDoesNotAnswerGivesNoResponseAndClosesTheLink) {
    // The head takes the first two reads and fails the third: what was read stays shown.
    head.setSpeedLevel(PTZ_AXIS_PAN, 4);
    head.setSpeedLevel(PTZ_AXIS_TILT, 2);
    head.injectFault({headsim::FaultKind::Delay});
    head.injectFault({headsim::FaultKind::Delay});
    head.injectFault({headsim::FaultKind::BadStatus, 1, 1});

    selectSerial(1);
    click(IDC_CONNECT);

    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].text, "No response");
    EXPECT_EQ(messages()[0].caption, "Orbanel");
    EXPECT_EQ(messages()[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(requests().size(), 3u);
    EXPECT_EQ(panel().windowTitle(), "Orbanel");
    expectConnectedControls(false);
    EXPECT_EQ(panel().PanSpeedSlider()->value(), 4);
    EXPECT_EQ(panel().TiltSpeedSlider()->value(), 2);
    EXPECT_EQ(PTZ_MoveUserHP(), PTZ_FAILED) << "the link must be closed";
    EXPECT_EQ(requests().size(), 3u);

    // A silent head over the same line: the read times out, same outcome, and CONNECT works again
    // once the head answers.
    head.injectFault({headsim::FaultKind::Silent, 8});
    selectSerial(1);
    click(IDC_CONNECT);
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_EQ(messages()[1].text, "No response");
    expectConnectedControls(false);
    head.clearFaults();
    connectSerial();
    expectConnectedControls(true);
}

TEST_F(PanelConnectTest, FailedLabelReadShowsNumbersAlone) {
    head.setMemory(0x7008, Label("DOOR"));
    connectSerial();
    ASSERT_EQ(captions()[0], "1\nDOOR");

    head.injectFault({headsim::FaultKind::BadStatus, 1, 1});
    panel().UpdatePresetCaptions();
    for (size_t i = 0; i < captions().size(); ++i) {
        EXPECT_EQ(captions()[i], QString::number(i + 1));
    }
}

TEST_F(PanelConnectTest, DisconnectClosesWithoutSendingAndHidesTheMarker) {
    connectSerial();
    click(kPresetButtonIds[2]);
    click(IDC_AUTO_PILOT_RUN);
    ASSERT_TRUE(markerVisible());
    head.clearRequests();

    click(IDC_DISCONNECT);

    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(panel().windowTitle(), "Orbanel");
    expectConnectedControls(false);
    EXPECT_FALSE(markerVisible());
    EXPECT_EQ(PTZ_MoveUserHP(), PTZ_FAILED) << "the link must be closed";
}

TEST_F(PanelConnectTest, VersionEntryOpensTheVersionDialog) {
    QAction* entry = nullptr;
    for (QAction* action : panel().actions()) {
        if (action->text() == QString::fromUtf8("バージョン情報 Zandor(&A)...")) {
            entry = action;
        }
    }
    ASSERT_NE(entry, nullptr);
    QString caption;
    QStringList texts;
    onModal([&](QDialog& dialog) {
        caption = dialog.windowTitle();
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            texts << label->text();
        }
        QTest::mouseClick(FindControl<QAbstractButton>(&dialog, 1), Qt::LeftButton);
        return dialog.result();
    });
    entry->trigger();
    EXPECT_EQ(caption, QString::fromUtf8("バージョン情報 Zandor"));
    EXPECT_TRUE(texts.contains("Zandor, Version 1.0"));
}

TEST_F(PanelConnectTest, LeavingThePanelSendsNothingAndLeavesTheLinkAlone) {
    connectSerial();
    const auto leave = {
        +[](CZandorDlg& dlg) { ClickButton(FindControl<QAbstractButton>(&dlg, IDC_EXIT)); },
        +[](CZandorDlg& dlg) { QTest::keyClick(&dlg, Qt::Key_Escape); },
        +[](CZandorDlg& dlg) {
            dlg.PanSpeedSlider()->setFocus();
            QTest::keyClick(dlg.PanSpeedSlider(), Qt::Key_Return);
        },
    };
    for (auto how : leave) {
        panel().show();
        ASSERT_TRUE(panel().isVisible());
        how(panel());
        EXPECT_FALSE(panel().isVisible());
    }
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(PTZ_MoveUserHP(), PTZ_OK) << "the link stays open until the process ends";
}
