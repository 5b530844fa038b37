// The PAN and TILT pages against the simulated head: range conversions and limits, switches,
// speed profiles from rimso.ini, speed SET and INITIALIZE, and what a failing head leaves behind.
#include "sheet_fixture.h"

#include "settings/axis_pages.h"
#include "settings/axis_ppg.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>

#include <array>

namespace {

// What differs between the two axes: the page, the addresses in the head's memory and the ids of
// the torque-up buttons. The encoder buttons have the same ids on both pages and need no entry
// here.
struct AxisIds {
    int tab;
    uint16_t encoder;
    uint16_t torqueUp;
    int torqueUpOn;
    int torqueUpOff;
    // pps, mod and cur are each the address of a row of four bytes, one byte for each speed level.
    // The profile of a level is therefore spread over the three rows at the same offset.
    uint16_t pps;
    uint16_t mod;
    uint16_t cur;
};
// 1047 is the OFF button on the PAN page but the ON button on the TILT page, so a torque-up id is
// only meaningful together with its tab.
constexpr AxisIds kPan{kPanTab, 0x0127, 0x012E, 1046, 1047, 0x0300, 0x0310, 0x0320};
constexpr AxisIds kTilt{kTiltTab, 0x0525, 0x052B, 1047, 1048, 0x0680, 0x0690, 0x06A0};

}  // namespace

class AxisPageTest : public SheetTest {
  protected:
    // The entry selected in the list of speed level `level` (1..4), e.g. "SPEED 20".
    QString selectedSpeed(int tab, int level) {
        // Relies on the ids of the four lists being consecutive, in the order of the levels.
        return pageControl<QComboBox>(tab, IDC_AXIS_SPEED_LEVEL1 + level - 1)->currentText();
    }
    std::array<QString, 4> selectedSpeeds(int tab) {
        return {selectedSpeed(tab, 1), selectedSpeed(tab, 2), selectedSpeed(tab, 3),
                selectedSpeed(tab, 4)};
    }
    // A page takes its values from the head when it is shown in a newly opened sheet. A test that
    // has changed the head's memory calls this to see the change. A sheet must already be open,
    // since it is closed first.
    void reopenAt(int tab) {
        closeSheet();
        click(IDC_OTHER);
        showPage(tab);
    }
};

TEST_F(AxisPageTest, RangeSetConvertsDegreesAndRefusesWhatIsOutOfLimit) {
    struct Case {
        int tab;
        const char* typed;
        std::vector<MemWriteRequest> writes;
        const char* message;
    };
    // PAN has 1700/3 counts to a degree: 170 gives 96333, or 0x0001784D, sent high byte first to
    // two addresses. TILT has 90 counts to a degree, counted from -5: 88 gives (88 + 5) * 90 =
    // 8370, or 0x20B2, and 0 gives 450, or 0x01C2. 170 and 88 are the largest values accepted. The
    // 23-digit number fits no integer type and must be refused, not wrapped into range. Refused or
    // empty input sends nothing.
    const std::vector<Case> cases{
        {kPanTab,
         "170",
         {{0x0122, {0x00, 0x01, 0x78, 0x4D}}, {0x012A, {0x00, 0x01, 0x78, 0x4D}}},
         "SET PAN LIMIT."},
        {kPanTab, "0", {{0x0122, {0, 0, 0, 0}}, {0x012A, {0, 0, 0, 0}}}, "SET PAN LIMIT."},
        {kPanTab, "171", {}, "OUT OF LIMIT"},
        {kPanTab, "99999999999999999999999", {}, "OUT OF LIMIT"},
        {kPanTab, "", {}, "INPUT MAX VALUE"},
        {kTiltTab, "88", {{0x0526, {0x20, 0xB2}}}, "SET TILT LIMIT."},
        {kTiltTab, "0", {{0x0526, {0x01, 0xC2}}}, "SET TILT LIMIT."},
        {kTiltTab, "89", {}, "MAX VALUE: OUT OF LIMIT"},
        {kTiltTab, "", {}, "INPUT MAX VALUE"},
    };
    openSheet();
    // Both pages are brought up once here, since the loop uses their controls without showing them
    // again.
    showPage(kPanTab);
    showPage(kTiltTab);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tab " << c.tab << " input '" << c.typed << "'");
        type(c.tab, IDC_AXIS_RANGE, QString::fromLatin1(c.typed));
        head.clearRequests();
        // The head's count runs on from case to case, so the value before the press is needed for
        // comparison. It counts the commits carried out, whereas commits() counts the requests
        // sent.
        const int committed = head.commitCount();
        press(c.tab, IDC_AXIS_RANGE_SET);
        EXPECT_EQ(memWrites(), c.writes);
        // One commit covers both PAN writes, so the two limits are stored together.
        EXPECT_EQ(commits(), c.writes.empty() ? 0 : 1);
        EXPECT_EQ(head.commitCount(), committed + commits());
        for (const MemWriteRequest& write : c.writes) {
            // Reads the committed copy: a value that was written but not committed would not be
            // found there.
            EXPECT_EQ(head.committedMemory(write.address, write.bytes.size()), write.bytes);
        }
        ASSERT_FALSE(messages().empty());
        EXPECT_EQ(messages().back().text, c.message);
        EXPECT_EQ(messages().back().caption, "Orbanel");
    }
}

TEST_F(AxisPageTest, RangeFieldTakesDigitsOnly) {
    openSheet();
    showPage(kPanTab);
    // Unwanted characters are dropped one by one and the digits among them stay; the text isn't
    // refused as a whole.
    type(kPanTab, IDC_AXIS_RANGE, QStringLiteral("-1a7.0 "));
    EXPECT_EQ(pageControl<QLineEdit>(kPanTab, IDC_AXIS_RANGE)->text(), "170");
}

TEST_F(AxisPageTest, StoredRangeIsShownInDegrees) {
    struct Case {
        int tab;
        uint16_t address;
        headsim::Bytes stored;
        const char* shown;
    };
    // PAN is rounded to the nearest degree and read as unsigned: 0xFFFFFFFF is 4294967295 counts,
    // which gives 7579354, where a signed reading would give 0. TILT is rounded down: 449 / 90 is
    // cut to 4, and 4 - 5 shows -1, although 449 is only one count below zero degrees.
    const std::vector<Case> cases{
        {kPanTab, 0x0122, {0x00, 0x00, 0x02, 0x37}, "1"},  // 567: 1.0006°
        {kPanTab, 0x0122, {0x00, 0x00, 0x03, 0x52}, "2"},  // 850: 1.5° rounds up
        {kPanTab, 0x0122, {0x00, 0x01, 0x78, 0x4D}, "170"},
        {kPanTab, 0x0122, {0xFF, 0xFF, 0xFF, 0xFF}, "7579354"},
        {kTiltTab, 0x0526, {0x01, 0xC2}, "0"},  // 450 counts: the lower end is -5°
        {kTiltTab, 0x0526, {0x01, 0xC1}, "-1"},
        {kTiltTab, 0x0526, {0x20, 0xB2}, "88"},
        {kTiltTab, 0x0526, {0x00, 0x00}, "-5"},
    };
    openSheet();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // The memory has to be set before the sheet is reopened, because that is when the page
        // reads it.
        head.setMemory(c.address, c.stored);
        reopenAt(c.tab);
        EXPECT_EQ(pageControl<QLineEdit>(c.tab, IDC_AXIS_RANGE)->text(), c.shown);
    }

    // The TILT page's fixed lower end; an upper limit shown there goes back unchanged.
    auto* lowerEnd = pageControl<QLineEdit>(kTiltTab, IDC_AXIS_RANGE_LOWER_END);
    EXPECT_EQ(lowerEnd->text(), "-5");
    EXPECT_FALSE(lowerEnd->isEnabled());
    head.clearRequests();
    // The field still shows the -5 of the last case, so that case must stay last. SET turns it
    // back into (-5 + 5) * 90 = 0, the value that was stored.
    press(kTiltTab, IDC_AXIS_RANGE_SET);
    EXPECT_EQ(memWrites(), (std::vector<MemWriteRequest>{{0x0526, {0x00, 0x00}}}));
    EXPECT_EQ(messages().back().text, "SET TILT LIMIT.");
}

TEST_F(AxisPageTest, SwitchesShowOnlyOneAsOnAndSetWritesZeroOrOne) {
    connectSerial();
    panel().SetAppDir(programDir.path());
    // In each round one switch is on and the other off, and the next round swaps them. A page that
    // mixed up the two addresses or the two pairs of buttons would fail.
    for (const AxisIds& axis : {kPan, kTilt}) {
        // Stored encoder and torque-up bytes; anything but 1 is off.
        for (const auto& [encoder, torqueUp] : {std::pair{2, 1}, std::pair{1, 2}}) {
            SCOPED_TRACE(testing::Message() << "tab " << axis.tab << " encoder " << encoder
                                            << " torque up " << torqueUp);
            head.setMemory(axis.encoder, {static_cast<uint8_t>(encoder)});
            head.setMemory(axis.torqueUp, {static_cast<uint8_t>(torqueUp)});
            click(IDC_OTHER);
            showPage(axis.tab);
            auto* encoderOn = pageControl<QRadioButton>(axis.tab, IDC_AXIS_ENCODER_ON);
            auto* encoderOff = pageControl<QRadioButton>(axis.tab, IDC_AXIS_ENCODER_OFF);
            auto* torqueUpOn = pageControl<QRadioButton>(axis.tab, axis.torqueUpOn);
            auto* torqueUpOff = pageControl<QRadioButton>(axis.tab, axis.torqueUpOff);
            EXPECT_EQ(encoderOn->isChecked(), encoder == 1);
            EXPECT_EQ(encoderOff->isChecked(), encoder != 1);
            EXPECT_EQ(torqueUpOn->isChecked(), torqueUp == 1);
            EXPECT_EQ(torqueUpOff->isChecked(), torqueUp != 1);
            // The torque-up buttons are on the page but hidden. That is why they are switched with
            // setChecked below, while the encoder buttons get a real mouse click.
            EXPECT_FALSE(torqueUpOn->isVisible());

            // Each SET writes the other state back.
            head.clearRequests();
            // Remembers how many messages there are, so that the check below sees only the ones
            // from this round.
            const size_t shown = messages().size();
            QTest::mouseClick(encoder == 1 ? encoderOff : encoderOn, Qt::LeftButton);
            press(axis.tab, IDC_AXIS_ENCODER_SET);
            (torqueUp == 1 ? torqueUpOff : torqueUpOn)->setChecked(true);
            press(axis.tab, IDC_AXIS_TORQUE_UP_SET);
            // The stored 2 counts as off, so the other state is on and 1 is sent; from a stored 1
            // it is 0. The 2 itself is never sent back.
            const uint8_t encoderSent = encoder == 1 ? 0 : 1;
            const uint8_t torqueUpSent = torqueUp == 1 ? 0 : 1;
            EXPECT_EQ(memWrites(), (std::vector<MemWriteRequest>{{axis.encoder, {encoderSent}},
                                                                 {axis.torqueUp, {torqueUpSent}}}));
            // Each SET button commits its own write, so two presses make two commits.
            EXPECT_EQ(commits(), 2);
            EXPECT_EQ(messageTexts(shown),
                      (std::vector<QString>{"SET ROTARY ENCODER.", "SET TORQUE UP."}));
            closeSheet();
        }
    }
}

TEST_F(AxisPageTest, WithoutRimsoEveryProfileIsTheDefaultAndTheLastMatchWins) {
    struct Case {
        AxisIds axis;
        SpeedProfile defaults;
    };
    // The values are in the order pps, mod, cur.
    const std::vector<Case> cases{{kPan, {32, 3, 255}}, {kTilt, {4, 3, 128}}};
    connectSerial();
    panel().SetAppDir(programDir.path());  // holds no rimso.ini
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axis.tab);
        const auto pps = static_cast<uint8_t>(c.defaults.pps);
        const auto mod = static_cast<uint8_t>(c.defaults.mod);
        const auto cur = static_cast<uint8_t>(c.defaults.cur);
        // Only level 2 holds the default profile.
        head.setMemory(c.axis.pps, {1, pps, 1, 1});
        // MOD and CUR fit the default at all four levels, and PPS is 1 at levels 1, 3 and 4. Those
        // levels must not match, which shows that a profile counts only if all three values agree.
        head.setMemory(c.axis.mod, {mod, mod, mod, mod});
        head.setMemory(c.axis.cur, {cur, cur, cur, cur});
        click(IDC_OTHER);
        showPage(c.axis.tab);

        auto* page = static_cast<CAxisPpg*>(sheetPage(c.axis.tab));
        for (const SpeedProfile& profile : page->SpeedProfiles()) {
            EXPECT_EQ(profile.pps, c.defaults.pps);
            EXPECT_EQ(profile.mod, c.defaults.mod);
            EXPECT_EQ(profile.cur, c.defaults.cur);
        }
        auto* list = pageControl<QComboBox>(c.axis.tab, IDC_AXIS_SPEED_LEVEL1);
        ASSERT_EQ(list->count(), 20);
        EXPECT_EQ(list->itemText(0), "SPEED 1");
        EXPECT_EQ(list->itemText(19), "SPEED 20");
        // All 20 profiles are equal here, so level 2 matches each of them and ends up at the last,
        // SPEED 20. A level without a match stays at the first entry, which looks the same as a
        // match with SPEED 1.
        EXPECT_EQ(selectedSpeeds(c.axis.tab),
                  (std::array<QString, 4>{"SPEED 1", "SPEED 20", "SPEED 1", "SPEED 1"}));
        closeSheet();
    }
}

TEST_F(AxisPageTest, SpeedSetWritesTheSelectedProfilesLowBytes) {
    QByteArray rimso = "[PANPPS]\n";
    for (int line = 1; line <= 25; ++line) {
        rimso += QByteArray::number(line) + "\n";
    }
    rimso += "[PANMOD]\n7\n8\n9\n";
    // The keyed line still takes up a place: 300 goes to the third profile, not the second.
    rimso += "[PANCUR]\n200\nSPEED2=201\n300\n";
    // The file must be in place before the sheet opens, or the page would have only the defaults.
    writeRimso(rimso);
    openSheet();
    showPage(kPanTab);

    // 25 lines fill 20 profiles; 3 lines fill 3; a keyed line keeps its profile's default.
    const SpeedProfileTable& profiles = speedProfiles(kPanTab);
    EXPECT_EQ(profiles[19].pps, 20);
    EXPECT_EQ(profiles[2].mod, 9);
    EXPECT_EQ(profiles[3].mod, 3);
    EXPECT_EQ(profiles[0].cur, 200);
    EXPECT_EQ(profiles[1].cur, 255);
    EXPECT_EQ(profiles[2].cur, 300);

    const std::array<int, 4> chosen{3, 2, 20, 1};  // SPEED n for levels 1 to 4
    for (int level = 1; level <= 4; ++level) {
        // SPEED n is entry n - 1 of the list.
        pageControl<QComboBox>(kPanTab, IDC_AXIS_SPEED_LEVEL1 + level - 1)
            ->setCurrentIndex(chosen[static_cast<size_t>(level - 1)] - 1);
    }
    head.clearRequests();
    press(kPanTab, IDC_AXIS_SPEED_SET);
    // Each row holds one value of the four chosen profiles, in level order. Level 1 has SPEED 3,
    // which is pps 3, mod 9 and cur 300; only the low byte of 300 is sent, 300 - 256 = 44. Level 3
    // has SPEED 20, whose mod and cur are the defaults 3 and 255.
    EXPECT_EQ(memWrites(),
              (std::vector<MemWriteRequest>{
                  {0x0300, {3, 2, 20, 1}}, {0x0310, {9, 8, 3, 7}}, {0x0320, {44, 255, 255, 200}}}));
    EXPECT_EQ(commits(), 1);
    EXPECT_EQ(messages().back().text, "SET PAN SPEED.");
    // The lists keep the choice after SET. Matching them against the head again would already have
    // moved level 1 to SPEED 1, because 44 is not 300.
    EXPECT_EQ(selectedSpeeds(kPanTab),
              (std::array<QString, 4>{"SPEED 3", "SPEED 2", "SPEED 20", "SPEED 1"}));

    // The head now holds 44 where profile 3 says 300: level 1 matches nothing and stays at the
    // first entry.
    reopenAt(kPanTab);
    EXPECT_EQ(selectedSpeeds(kPanTab),
              (std::array<QString, 4>{"SPEED 1", "SPEED 2", "SPEED 20", "SPEED 1"}));
}

TEST_F(AxisPageTest, InitializeWritesTheFactorySpeedsAndSelectsTheShippedProfiles) {
    struct Case {
        AxisIds axis;
        std::vector<MemWriteRequest> writes;
        std::array<QString, 4> selected;
        const char* message;
    };
    // The rows are read downwards: PAN level 4 is 0x40, 0x02, 0xFF, so pps 64, mod 2 and cur 255,
    // and the shipped table has that profile as SPEED 17. The writes are the same bytes whatever
    // the lists showed before; the selected entries depend on the shipped rimso.ini and change if
    // its lines move.
    const std::vector<Case> cases{
        {kPan,
         {{0x0300, {0x02, 0x04, 0x20, 0x40}},
          {0x0310, {0x03, 0x03, 0x03, 0x02}},
          {0x0320, {0xBE, 0xBE, 0xBE, 0xFF}}},
         {"SPEED 2", "SPEED 4", "SPEED 13", "SPEED 17"},
         "INITIALIZE PAN SPEED."},
        {kTilt,
         {{0x0680, {1, 2, 4, 13}}, {0x0690, {3, 3, 3, 3}}, {0x06A0, {128, 128, 128, 170}}},
         {"SPEED 1", "SPEED 2", "SPEED 4", "SPEED 13"},
         "INITIALIZE TILT SPEED."},
    };
    // Copied before the sheet opens. QFile::copy doesn't overwrite, so it also fails if a
    // rimso.ini is already there.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORBANEL_RIMSO_INI),
                            programDir.filePath(QStringLiteral("rimso.ini"))));
    openSheet();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        showPage(c.axis.tab);
        // The head's zeros match no profile.
        EXPECT_EQ(selectedSpeeds(c.axis.tab),
                  (std::array<QString, 4>{"SPEED 1", "SPEED 1", "SPEED 1", "SPEED 1"}));
        head.clearRequests();
        const size_t shown = messages().size();
        press(c.axis.tab, IDC_AXIS_SPEED_INITIALIZE);
        EXPECT_EQ(memWrites(), c.writes);
        EXPECT_EQ(commits(), 1);
        EXPECT_EQ(messageTexts(shown), std::vector<QString>{c.message});
        EXPECT_EQ(selectedSpeeds(c.axis.tab), c.selected);
        // Written, committed, then read back: nothing between the writes and the commit.
        const std::vector<uint8_t> codes = head.commandCodes();
        // 0xF5 is a write, 0xF6 the commit and 0xF4 a read. There is one write and one read for
        // each of the three rows.
        EXPECT_EQ(codes, (std::vector<uint8_t>{0xF5, 0xF5, 0xF5, 0xF6, 0xF4, 0xF4, 0xF4}));
        EXPECT_EQ(head.committedMemory(c.axis.cur, 4), c.writes[2].bytes);
        // A new sheet has to reach the same selection from the head's memory alone, without
        // anything the old page remembered.
        reopenAt(c.axis.tab);
        EXPECT_EQ(selectedSpeeds(c.axis.tab), c.selected);
    }
}

TEST_F(AxisPageTest, AFailedCallStopsTheOperationAndIsReportedInsteadOfTheConfirmation) {
    struct Case {
        const char* operation;
        int tab;
        int button;
        int failingRequest;
        int writesSent;
        int commitsSent;
    };
    // The failing request is counted from 1 within the operation, and the request that fails is
    // itself counted as sent. The PAN range sends two writes and a commit, so failing number 3
    // leaves 2 writes and 1 commit. The speed rows go out as PPS, MOD, CUR: failing number 2
    // leaves 2 writes, and neither the CUR row nor the commit follows.
    const std::vector<Case> cases{
        {"range, first limit", kPanTab, IDC_AXIS_RANGE_SET, 1, 1, 0},
        {"range, second limit", kPanTab, IDC_AXIS_RANGE_SET, 2, 2, 0},
        {"range, commit", kPanTab, IDC_AXIS_RANGE_SET, 3, 2, 1},
        {"speed, MOD row", kTiltTab, IDC_AXIS_SPEED_SET, 2, 2, 0},
        {"initialize, commit", kPanTab, IDC_AXIS_SPEED_INITIALIZE, 4, 3, 1},
        {"encoder, write", kTiltTab, IDC_AXIS_ENCODER_SET, 1, 1, 0},
        {"torque up, commit", kPanTab, IDC_AXIS_TORQUE_UP_SET, 2, 1, 1},
    };
    openSheet();
    showPage(kPanTab);
    showPage(kTiltTab);
    // The range cases need a valid value in the field, or SET would refuse it and send nothing
    // that could fail.
    type(kPanTab, IDC_AXIS_RANGE, QStringLiteral("170"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        const auto listsBefore = selectedSpeeds(c.tab);
        const int committed = head.commitCount();
        const size_t shown = messages().size();
        head.clearRequests();
        // Set up right before the press, so that the count starts with the first request of this
        // operation.
        failRequest(c.failingRequest);
        press(c.tab, c.button);

        int writesSent = 0;
        int readsSent = 0;
        for (uint8_t code : head.commandCodes()) {
            writesSent += code == 0xF5 ? 1 : 0;
            readsSent += code == 0xF4 ? 1 : 0;
        }
        EXPECT_EQ(writesSent, c.writesSent);
        EXPECT_EQ(commits(), c.commitsSent);
        // INITIALIZE reads the rows back only after a successful commit, so even its failed commit
        // is followed by no read.
        EXPECT_EQ(readsSent, 0);
        // A commit that was sent but failed must not have taken effect in the head either.
        EXPECT_EQ(head.commitCount(), committed);
        EXPECT_EQ(messageTexts(shown), std::vector<QString>{"COMMUNICATION ERROR!"});
        EXPECT_EQ(messages().back().caption, "Orbanel");
        EXPECT_EQ(selectedSpeeds(c.tab), listsBefore);
    }
}

TEST_F(AxisPageTest, WhatTheHeadDidNotSendIsLeftBlank) {
    // The head holds a value for everything the page shows, so a blank field or an unset button
    // below can only come from the failed reads.
    head.setMemory(0x0127, {1});
    head.setMemory(0x012E, {1});
    head.setMemory(0x0122, {0x00, 0x01, 0x78, 0x4D});
    // Every level holds the default profile, so a good read selects SPEED 20 everywhere.
    head.setMemory(0x0300, {32, 32, 32, 32});
    head.setMemory(0x0310, {3, 3, 3, 3});
    head.setMemory(0x0320, {255, 255, 255, 255});
    openSheet();

    // Fails six requests from the first on, which is all the page reads: two switches, the range
    // and three speed rows.
    failRequest(1, 6);
    showPage(kPanTab);
    // Neither button of a pair is checked: an unknown state is not shown as off.
    for (int id : std::initializer_list<int>{IDC_AXIS_ENCODER_ON, IDC_AXIS_ENCODER_OFF,
                                             kPan.torqueUpOn, kPan.torqueUpOff}) {
        EXPECT_FALSE(pageControl<QRadioButton>(kPanTab, id)->isChecked()) << id;
    }
    EXPECT_EQ(pageControl<QLineEdit>(kPanTab, IDC_AXIS_RANGE)->text(), "");
    EXPECT_EQ(selectedSpeeds(kPanTab),
              (std::array<QString, 4>{"SPEED 1", "SPEED 1", "SPEED 1", "SPEED 1"}));
    // Failed reads while a page opens are not reported, unlike a failed SET.
    EXPECT_TRUE(messages().empty());

    // A speed table with a row missing is matched against nothing.
    closeSheet();
    click(IDC_OTHER);
    // Called after the sheet is open and before the page is shown, so that the count starts with
    // the page's own reads.
    failRequest(6);  // the CUR row, after the switches, the range and two rows
    showPage(kPanTab);
    EXPECT_TRUE(pageControl<QRadioButton>(kPanTab, IDC_AXIS_ENCODER_ON)->isChecked());
    EXPECT_EQ(pageControl<QLineEdit>(kPanTab, IDC_AXIS_RANGE)->text(), "170");
    // The PPS and MOD rows arrived and fit the default profile at every level. Matching on those
    // two alone would have selected SPEED 20.
    EXPECT_EQ(selectedSpeeds(kPanTab),
              (std::array<QString, 4>{"SPEED 1", "SPEED 1", "SPEED 1", "SPEED 1"}));
}
