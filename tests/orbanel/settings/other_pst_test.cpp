// The OTHER SETTING sheet as the panel opens and closes it: its pages, when each first reads the
// head, and the panel's refresh once the sheet is gone.
#include "sheet_fixture.h"

#include "settings/axis_pages.h"
#include "settings/network_ppg.h"
#include "settings/sysinfo_ppg.h"

#include <velomux.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

#include <functional>

namespace {

headsim::Bytes Read(uint16_t address, uint8_t length) {
    return RequestFrame(
        0xF4, {static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address & 0xFF), length});
}

}  // namespace

class OtherSheetTest : public SheetTest {};

TEST_F(OtherSheetTest, OpensModelessWithFourPagesAndReadsOnlyTheNetworkBlock) {
    COtherPst* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowTitle(), "OTHER SETTING");
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(sheet->isModal());
    EXPECT_FALSE(control(IDC_OTHER)->isEnabled());

    QTabWidget* tabs = sheet->TabControl();
    ASSERT_EQ(tabs->count(), 4);
    const std::vector<QString> captions{"NETWORK", "PAN", "TILT", "SYSTEM INFO"};
    for (int i = 0; i < tabs->count(); ++i) {
        EXPECT_EQ(tabs->tabText(i), captions[static_cast<size_t>(i)]);
    }
    EXPECT_NE(dynamic_cast<CNetworkPpg*>(tabs->widget(kNetworkTab)), nullptr);
    EXPECT_NE(dynamic_cast<CPanPpg*>(tabs->widget(kPanTab)), nullptr);
    EXPECT_NE(dynamic_cast<CTiltPpg*>(tabs->widget(kTiltTab)), nullptr);
    EXPECT_NE(dynamic_cast<CSysinfoPpg*>(tabs->widget(kSysinfoTab)), nullptr);
    EXPECT_EQ(tabs->currentIndex(), kNetworkTab);

    // Each page applies its own settings: the sheet has no buttons of its own.
    EXPECT_TRUE(sheet->findChildren<QDialogButtonBox*>().isEmpty());
    for (const QPushButton* button : sheet->findChildren<QPushButton*>()) {
        EXPECT_TRUE(button->text() != "OK" && button->text() != "Cancel" &&
                    button->text() != "Apply")
            << button->text().toStdString();
    }
    EXPECT_EQ(requests(), std::vector<headsim::Bytes>{Read(0x7F00, 12)});
}

TEST_F(OtherSheetTest, APageReadsTheHeadOnlyWhenFirstBroughtToTheFront) {
    openSheet();
    head.clearRequests();

    showPage(kTiltTab);
    EXPECT_EQ(requests(),
              (std::vector<headsim::Bytes>{Read(0x0525, 1), Read(0x052B, 1), Read(0x0526, 2),
                                           Read(0x0680, 4), Read(0x0690, 4), Read(0x06A0, 4)}));
    head.clearRequests();
    showPage(kNetworkTab);
    showPage(kTiltTab);
    EXPECT_TRUE(requests().empty());

    showPage(kPanTab);
    EXPECT_EQ(requests(),
              (std::vector<headsim::Bytes>{Read(0x0127, 1), Read(0x012E, 1), Read(0x0122, 4),
                                           Read(0x0300, 4), Read(0x0310, 4), Read(0x0320, 4)}));
}

// The pages behind the first are built after the window shows, and a page's controls may come
// only when it is first shown: the window must not change its size as they come, nor may building
// them ask the head anything.
TEST_F(OtherSheetTest, TheWindowKeepsItsSizeAsThePagesAreBuiltAndShown) {
    COtherPst* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    const QSize opened = sheet->size();
    head.clearRequests();
    for (int turn = 0; turn < 8; ++turn) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(sheet->size(), opened);
    EXPECT_TRUE(requests().empty());
    for (int page : {kPanTab, kTiltTab, kSysinfoTab, kNetworkTab}) {
        showPage(page);
        QCoreApplication::processEvents();
        EXPECT_EQ(sheet->size(), opened) << "page " << page;
        QWidget* shown = sheetPage(page);
        ASSERT_NE(shown, nullptr);
        // Every page fits the window as it opened.
        EXPECT_LE(shown->sizeHint().width(), shown->width()) << "page " << page;
        EXPECT_LE(shown->sizeHint().height(), shown->height()) << "page " << page;
    }
}

TEST_F(OtherSheetTest, ClosingGivesOtherBackAndRefreshesThePanelFromTheHead) {
    const std::vector<std::pair<const char*, std::function<void(COtherPst*)>>> closings{
        {"close box", [](COtherPst* sheet) { sheet->close(); }},
        {"Escape", [](COtherPst* sheet) { QTest::keyClick(sheet, Qt::Key_Escape); }},
    };
    connectSerial();
    panel().SetAppDir(programDir.path());
    for (const auto& [way, closeIt] : closings) {
        SCOPED_TRACE(way);
        head.setSpeedLevel(PTZ_AXIS_PAN, 1);
        head.setSpeedLevel(PTZ_AXIS_TILT, 1);
        head.setSyncMode(0);
        head.setMemory(0x7008, {'D', 'O', 'O', 'R', 0, 0, 0, 0});
        click(IDC_OTHER);
        QPointer<COtherPst> sheet = openWindow<COtherPst>();
        ASSERT_FALSE(sheet.isNull());

        // What the pages may change in the head shows on the panel only after the sheet closes.
        head.setSpeedLevel(PTZ_AXIS_PAN, 3);
        head.setSpeedLevel(PTZ_AXIS_TILT, 2);
        head.setSyncMode(1);
        head.setMemory(0x7008, {'G', 'A', 'T', 'E', 0, 0, 0, 0});
        head.clearRequests();
        closeIt(sheet);

        EXPECT_TRUE(control(IDC_OTHER)->isEnabled());
        EXPECT_EQ(panel().PanSpeedSlider()->value(), 3);
        EXPECT_EQ(panel().TiltSpeedSlider()->value(), 2);
        EXPECT_TRUE(control<QCheckBox>(IDC_SYNCHRONIZE)->isChecked());
        EXPECT_EQ(control<QPushButton>(kPresetButtonIds[0])->text(), "1\nGATE");
        EXPECT_EQ(requests(), (std::vector<headsim::Bytes>{RequestFrame(0x85, {0x04}),
                                                           RequestFrame(0x85, {0x00}),
                                                           RequestFrame(0x99), Read(0x7000, 136)}));

        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(sheet.isNull());
    }
}

TEST_F(OtherSheetTest, OpeningAgainReadsRimsoAndTheHeadAfresh) {
    writeRimso("[PANPPS]\n10\n");
    head.setMemory(0x0122, {0x00, 0x00, 0x00, 0x00});
    openSheet();
    showPage(kPanTab);
    EXPECT_EQ(pageControl<QLineEdit>(kPanTab, 1045)->text(), "0");
    EXPECT_EQ(speedProfiles(kPanTab)[0].pps, 10);
    closeSheet();
    // The panel makes the next sheet while it waits; what changes after that still shows.
    QCoreApplication::processEvents();

    writeRimso("[PANPPS]\n11\n");
    head.setMemory(0x0122, {0x00, 0x01, 0x78, 0x4D});
    click(IDC_OTHER);
    showPage(kPanTab);
    EXPECT_EQ(pageControl<QLineEdit>(kPanTab, 1045)->text(), "170");
    EXPECT_EQ(speedProfiles(kPanTab)[0].pps, 11);
}

TEST_F(OtherSheetTest, TheNextSheetIsMadeWhileThePanelWaitsAndReadsTheHeadOnlyWhenOpened) {
    // The sheet waiting hidden beside the panel, or null.
    const auto spare = [this]() -> COtherPst* {
        const QList<COtherPst*> sheets = panel().findChildren<COtherPst*>();
        for (COtherPst* sheet : sheets) {
            if (!sheet->isVisible()) {
                return sheet;
            }
        }
        return nullptr;
    };
    connectSerial();
    head.clearRequests();
    QCoreApplication::processEvents();
    QPointer<COtherPst> waiting = spare();
    ASSERT_FALSE(waiting.isNull()) << "no sheet made after CONNECT";
    EXPECT_TRUE(waiting->GetPage(kNetworkTab)->HasControls());
    EXPECT_TRUE(requests().empty());

    // A program folder set now is the one the next sheet reads rimso.ini from.
    panel().SetAppDir(programDir.path());
    writeRimso("[PANPPS]\n12\n");
    click(IDC_OTHER);
    showPage(kPanTab);
    EXPECT_EQ(speedProfiles(kPanTab)[0].pps, 12);

    // Closed, the next one is made once the panel is idle again, and OTHER shows it.
    closeSheet();
    EXPECT_EQ(spare(), nullptr);
    head.clearRequests();
    QCoreApplication::processEvents();
    waiting = spare();
    ASSERT_FALSE(waiting.isNull());
    EXPECT_TRUE(requests().empty());
    click(IDC_OTHER);
    EXPECT_EQ(openWindow<COtherPst>(), waiting.data());
    EXPECT_EQ(requests(), std::vector<headsim::Bytes>{Read(0x7F00, 12)});
}
