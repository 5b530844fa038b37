// The SYSTEM INFO page against the simulated head: versions, unit ID, infrared remote control and
// the return to the initial settings.
#include "sheet_fixture.h"

#include "settings/sysinfo_ppg.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {}  // namespace

// The tests open the settings sheet, bring up the page and compare what its controls show, which
// requests reached the head and which message boxes came. The unit ID lives in the head's memory
// at 0x7FED and is written and committed there, while remote control is the second setting byte
// and goes out as command 0x12 without a commit. Head values have to be in place before the page
// is shown, because that is when it reads them. The request and message logs carry over from step
// to step, hence the clearing and the noted message counts before a press.
class SysinfoPageTest : public SheetTest {
  protected:
    // A control that is not a label sends the lookup on to the line edit, so one helper reads both
    // the fixed version texts and the editable unit ID.
    QString text(int id) {
        if (auto* label = FindControl<QLabel>(sheetPage(kSysinfoTab), id)) {
            return label->text();
        }
        return pageControl<QLineEdit>(kSysinfoTab, id)->text();
    }
    bool checked(int id) { return pageControl<QRadioButton>(kSysinfoTab, id)->isChecked(); }
};

TEST_F(SysinfoPageTest, ShowsVersionsUnitIdAndRemoteControlAsTheHeadHasThem) {
    struct Case {
        uint8_t unitId;
        uint8_t irControl;
        const char* shownId;
        bool irOn;
    };
    // The remote control byte counts as on for 2 as well as for 1. The IDs 0 and 255 are shown as
    // they are, although SET ID takes only 1 to 16.
    const std::vector<Case> cases{{0, 2, "0", true}, {255, 0, "255", false}, {7, 1, "7", true}};
    head.setVersions("03.01.0007", "04.02.0011", "05.03.0013");
    openSheet();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shownId);
        head.setMemory(0x7FED, {c.unitId});
        head.setSettingBytes({0, c.irControl, 0, 0});
        // The head changed while the sheet stood open, so the sheet is closed and opened again to
        // make the page read the new values.
        closeSheet();
        click(IDC_OTHER);
        showPage(kSysinfoTab);
        EXPECT_EQ(text(IDC_SYSINFO_CONTROL_VERSION), "1.3");
        EXPECT_EQ(text(IDC_SYSINFO_MAIN_VERSION), "03.01.0007");
        EXPECT_EQ(text(IDC_SYSINFO_PAN_VERSION), "04.02.0011");
        EXPECT_EQ(text(IDC_SYSINFO_TILT_VERSION), "05.03.0013");
        EXPECT_EQ(text(IDC_SYSINFO_UNIT_ID), c.shownId);
        EXPECT_EQ(checked(IDC_SYSINFO_IR_ON), c.irOn);
        EXPECT_EQ(checked(IDC_SYSINFO_IR_OFF), !c.irOn);
    }
    EXPECT_TRUE(messages().empty());
}

TEST_F(SysinfoPageTest, WithoutSystemInfoThePageShowsNoHeadDataAndItsButtonsStillWork) {
    // With ID 5 and remote control on in the head, an empty field and two unchecked buttons below
    // can only mean that neither was taken over.
    head.setMemory(0x7FED, {5});
    head.setSettingBytes({0, 1, 0, 0});
    openSheet();
    head.clearRequests();
    // Armed once the sheet is open, so that the failure hits the page's own first request.
    failRequest(1);
    showPage(kSysinfoTab);

    EXPECT_EQ(messageTexts(), std::vector<QString>{"COMMUNICATION ERROR!"});
    EXPECT_EQ(messages().back().caption, "Orbanel");
    // After the failed command 0x00 the page asks the head for nothing more.
    EXPECT_EQ(head.commandCodes(), std::vector<uint8_t>{0x00});
    for (int id : {IDC_SYSINFO_MAIN_VERSION, IDC_SYSINFO_PAN_VERSION, IDC_SYSINFO_TILT_VERSION}) {
        EXPECT_EQ(text(id), "##.##.####") << id;
    }
    // This version does not come from the head, so a failed read leaves it in place.
    EXPECT_EQ(text(IDC_SYSINFO_CONTROL_VERSION), "1.3");
    EXPECT_EQ(text(IDC_SYSINFO_UNIT_ID), "");
    EXPECT_FALSE(checked(IDC_SYSINFO_IR_ON));
    EXPECT_FALSE(checked(IDC_SYSINFO_IR_OFF));

    press(kSysinfoTab, IDC_SYSINFO_SET_IR);
    // With neither button checked the page sends 0, as it does for OFF.
    EXPECT_EQ(requests().back(), RequestFrame(0x12, {0x00}));
    EXPECT_EQ(messages().back().text, "SET IR.");
}

TEST_F(SysinfoPageTest, SetIdAcceptsOneToSixteen) {
    struct Case {
        const char* typed;
        std::vector<MemWriteRequest> writes;
        const char* message;
    };
    // Leading zeros do not count against an entry, so the long one ending in 16 is written as
    // 0x10. The row of nines is more than 64 bits hold and must still be refused as out of range,
    // not wrapped to some small number.
    const std::vector<Case> cases{
        {"16", {{0x7FED, {0x10}}}, "SET ID."},
        {"1", {{0x7FED, {0x01}}}, "SET ID."},
        {"17", {}, "ID: OUT OF RANGE"},
        {"0", {}, "ID: OUT OF RANGE"},
        {"00000000000000000000000000016", {{0x7FED, {0x10}}}, "SET ID."},
        {"99999999999999999999999999999", {}, "ID: OUT OF RANGE"},
        {"", {}, "INPUT ID!"},
    };
    openSheet();
    showPage(kSysinfoTab);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        type(kSysinfoTab, IDC_SYSINFO_UNIT_ID, QString::fromLatin1(c.typed));
        head.clearRequests();
        const size_t shown = messages().size();
        press(kSysinfoTab, IDC_SYSINFO_SET_ID);
        EXPECT_EQ(memWrites(), c.writes);
        // An accepted ID is one write and one commit; a refused entry causes neither.
        EXPECT_EQ(commits(), c.writes.empty() ? 0 : 1);
        EXPECT_EQ(messageTexts(shown), std::vector<QString>{c.message});
    }
    // The last accepted entry was 16 with its leading zeros, and the two refused ones after it
    // must leave that value committed.
    EXPECT_EQ(head.committedMemory(0x7FED, 1), headsim::Bytes{0x10});
}

TEST_F(SysinfoPageTest, SetIrIsADirectCommandThatIsNeverCommitted) {
    openSheet();
    showPage(kSysinfoTab);
    for (const auto& [radio, sent] :
         {std::pair{IDC_SYSINFO_IR_ON, uint8_t{1}}, std::pair{IDC_SYSINFO_IR_OFF, uint8_t{0}}}) {
        SCOPED_TRACE(radio);
        QTest::mouseClick(pageControl<QRadioButton>(kSysinfoTab, radio), Qt::LeftButton);
        // Cleared after the radio button is clicked, so the exact match below covers the press
        // alone.
        head.clearRequests();
        press(kSysinfoTab, IDC_SYSINFO_SET_IR);
        EXPECT_EQ(requests(), std::vector<headsim::Bytes>{RequestFrame(0x12, {sent})});
        EXPECT_EQ(head.settingBytes()[1], sent);
        EXPECT_EQ(messages().back().text, "SET IR.");
    }
    EXPECT_EQ(head.commitCount(), 0);
}

TEST_F(SysinfoPageTest, SetInitialAsksFirstAndNeverCommits) {
    openSheet();
    showPage(kSysinfoTab);
    // Level 4 differs from the initial level 1, which makes the reset visible in the head.
    head.setSpeedLevel(headsim::kAxisPan, 4);

    head.clearRequests();
    // Serves the first question only: the second press is answered with OK.
    answerMessage(MsgResult::Cancel);
    press(kSysinfoTab, IDC_SYSINFO_SET_INITIAL);
    EXPECT_TRUE(requests().empty());
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].text, "SET INITIAL VALUE. ARE YOU OK?");
    EXPECT_EQ(messages()[0].caption, "INITIAL");
    EXPECT_EQ(messages()[0].buttons, MsgButtons::OkCancel);

    press(kSysinfoTab, IDC_SYSINFO_SET_INITIAL);
    EXPECT_EQ(requests(), std::vector<headsim::Bytes>{RequestFrame(0x19)});
    EXPECT_EQ(head.speedLevel(headsim::kAxisPan), 1);
    // Index 0 is the cancelled question, so the comparison starts at the second one.
    EXPECT_EQ(messageTexts(1),
              (std::vector<QString>{"SET INITIAL VALUE. ARE YOU OK?",
                                    "INITIALIZE SYSTEM.\nPLEASE RESTART SYSTEM."}));
    EXPECT_EQ(messages().back().caption, "Orbanel");
    EXPECT_EQ(head.commitCount(), 0);
    EXPECT_TRUE(panel().IsConnected());
}

TEST_F(SysinfoPageTest, AFailedCommandIsReportedInsteadOfTheConfirmation) {
    openSheet();
    showPage(kSysinfoTab);
    type(kSysinfoTab, IDC_SYSINFO_UNIT_ID, QStringLiteral("3"));

    const size_t shown = messages().size();
    head.clearRequests();
    failRequest(1);
    press(kSysinfoTab, IDC_SYSINFO_SET_ID);
    EXPECT_EQ(commits(), 0);
    // Each armed failure is used up by one request, so it is set again before every press.
    failRequest(1);
    press(kSysinfoTab, IDC_SYSINFO_SET_IR);
    failRequest(1);
    press(kSysinfoTab, IDC_SYSINFO_SET_INITIAL);  // OK to the question, then the head fails
    // Three presses give four messages, because the question comes before the third request is
    // sent.
    EXPECT_EQ(messageTexts(shown),
              (std::vector<QString>{"COMMUNICATION ERROR!", "COMMUNICATION ERROR!",
                                    "SET INITIAL VALUE. ARE YOU OK?", "COMMUNICATION ERROR!"}));
    EXPECT_EQ(head.commitCount(), 0);
}
