// The panel's connection life cycle: start-up state, CONNECT with its head-state read, "No
// response", DISCONNECT, and what the head's state looks like on the panel.
#include "panel_fixture.h"

#include "app/about_dlg.h"
#include "app/preset_grid.h"

#include "common/dialog_units.h"

#include "app/speed_slider.h"

#include <velomux.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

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
    // The template's 334 × 269 units in the panel's font.
    EXPECT_EQ(panel().size(), QSize(DluX(&panel(), 334), DluY(&panel(), 269)));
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

// The head's state is asked for as soon as the link is open: the panel does not wait for the
// connection dialog to be taken down first.
TEST_F(PanelConnectTest, TheHeadIsAskedForItsStateWhileTheConnectionDialogCloses) {
    size_t askedBeforeTheDialogReturned = 0;
    onModal([&](QDialog& dialog) {
        ChooseSerial(dialog, 1);
        ClickButton(FindControl<QAbstractButton>(&dialog, 1));
        askedBeforeTheDialogReturned = head.waitForRequests(1, 2s);
        return dialog.result();
    });
    click(IDC_CONNECT);

    EXPECT_GE(askedBeforeTheDialogReturned, 1u);
    EXPECT_TRUE(panel().IsConnected());
    EXPECT_EQ(requests(), (std::vector<headsim::Bytes>{kGetPanSpeed, kGetTiltSpeed, kGetSyncMode,
                                                       kReadLabels}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The choice is written once the head has answered the levels and the mode, while the label table
// is on its way: the file's work does not compete with the short answers before it.
TEST_F(PanelConnectTest, TheChoiceIsWrittenWhileTheLabelTableIsOnItsWay) {
    const QByteArray before = "[CONNECTION]\nCONN=0\nCOMMPORT=2\n";
    home.writeSettings(before);
    head.injectFault({headsim::FaultKind::Delay, 1, 0, 0, 150ms});
    QByteArray whileTheFirstAnswerWaits;
    std::thread watcher([&] {
        if (head.waitForRequests(1, 2s) >= 1) {
            std::this_thread::sleep_for(75ms);
            whileTheFirstAnswerWaits = home.readSettings();
        }
    });
    selectSerial(1);
    click(IDC_CONNECT);
    watcher.join();

    EXPECT_TRUE(panel().IsConnected());
    EXPECT_EQ(whileTheFirstAnswerWaits, before);
    EXPECT_EQ(home.readSettings(), "[CONNECTION]\nCONN=0\nCOMMPORT=1\n");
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
    EXPECT_FALSE(messages()[0].underWaitCursor);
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

// A label of the full eight bytes is shown whole on its button, which keeps its size, in a
// smaller font where needed; only a label that even the smallest readable font cannot hold (the
// widest letters, in some fonts) ends in an ellipsis, while screen readers still get it whole.
// A short label after a long one is shown at full size again.
TEST_F(PanelConnectTest, EightByteLabelsFitTheirButtons) {
    const QString kanji = QString::fromUtf8(
        "\xE3\x83\x89\xE3\x82\xA2"
        "12");  // 8 bytes
    const struct {
        int preset;
        QByteArray bytes;
        bool mustBeWhole;
    } cases[] = {
        {1, "ABCDEFGH", true}, {2, "MMMMMMMM", false},    {3, "WWWWWWWW", false},
        {4, "Zoom", true},     {5, kanji.toUtf8(), true}, {6, "12345678", true},
    };
    for (const auto& c : cases) {
        head.setMemory(static_cast<uint16_t>(0x7000 + 8 * c.preset), Label(c.bytes.constData()));
    }
    connectSerial();
    const QFont panelFont = panel().font();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        const QString label = QString::fromUtf8(c.bytes);
        auto* button = control<QPushButton>(kPresetButtonIds[static_cast<size_t>(c.preset - 1)]);
        EXPECT_EQ(button->size(), PresetButtonRect(DialogUnits(&panel()), c.preset).size());
        const QStringList lines = button->text().split('\n');
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[0], QString::number(c.preset));
        QStyleOptionButton option;
        option.initFrom(button);
        const QRect room =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        const QFontMetrics metrics(button->font());
        EXPECT_LE(metrics.horizontalAdvance(lines[1]), room.width());
        EXPECT_LE(2 * metrics.lineSpacing(), button->height());
        EXPECT_GE(button->font().pointSizeF(), 6.0);
        if (lines[1] != label) {
            EXPECT_FALSE(c.mustBeWhole);
            EXPECT_TRUE(lines[1].endsWith(QChar(0x2026)));
            EXPECT_TRUE(button->accessibleName().endsWith(label));
            EXPECT_EQ(button->font().pointSizeF(), 6.0);
        }
        if (c.bytes == "Zoom") {
            EXPECT_EQ(button->font(), panelFont);
        }
    }

    head.setMemory(0x7000 + 8 * 3, Label("CAM"));
    panel().UpdatePresetCaptions();
    auto* third = control<QPushButton>(kPresetButtonIds[2]);
    EXPECT_EQ(third->text(), "3\nCAM");
    EXPECT_EQ(third->font(), panelFont);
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

// The version dialog's icon is 32 pixels for a font of base 7 × 12 and grows with the dialog's, as
// Windows grows its icons with the DPI.
TEST_F(PanelConnectTest, TheVersionIconGrowsWithTheFont) {
    const QFont before = QApplication::font();
    QFont large = before;
    large.setPointSize(12);
    QApplication::setFont(large);
    {
        const CAboutDlg dialog(&panel());
        const DialogUnits units(&dialog);
        const int side = std::min(units.PixelX(32), units.PixelY(32));
        EXPECT_GT(side, 32);
        QSize shown;
        for (const QLabel* label : dialog.findChildren<QLabel*>()) {
            if (!label->pixmap().isNull()) {
                shown = label->pixmap().size();
            }
        }
        EXPECT_EQ(shown, QSize(side, side));
    }
    QApplication::setFont(before);
}

TEST_F(PanelConnectTest, LeavingThePanelSendsNothingAndClosesTheLink) {
    const struct {
        const char* how;
        void (*leave)(CZandorDlg&);
    } cases[] = {
        {"EXIT",
         [](CZandorDlg& dlg) { ClickButton(FindControl<QAbstractButton>(&dlg, IDC_EXIT)); }},
        {"Escape", [](CZandorDlg& dlg) { QTest::keyClick(&dlg, Qt::Key_Escape); }},
        {"Enter",
         [](CZandorDlg& dlg) {
             dlg.PanSpeedSlider()->setFocus();
             QTest::keyClick(dlg.PanSpeedSlider(), Qt::Key_Return);
         }},
        {"the window's close", [](CZandorDlg& dlg) { dlg.close(); }},
        {"the session's end", [](CZandorDlg&) { QApplication::closeAllWindows(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        panel().show();
        connectSerial();
        c.leave(panel());
        EXPECT_FALSE(panel().isVisible());
        EXPECT_TRUE(requests().empty());
        // Closed, so the line is free for the next program (and for this one).
        EXPECT_EQ(PTZ_DevOpen(1), PTZ_OK);
        PTZ_DevClose();
    }
}
