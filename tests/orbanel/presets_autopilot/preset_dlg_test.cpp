// The PRESET dialog opened from the panel: preset SET with its label, CLEAR, the home position,
// what the head is sent and what its parameter memory holds afterwards, and the panel's PRESET
// button and captions around the dialog's life.
#include "panel_fixture.h"

#include "presets/preset_dlg.h"
#include "presets/preset_reg_dlg.h"

#include <velomux.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

using headsim::Bytes;
using headsim::FaultKind;

// SET and CLEAR button of each preset, as the dialog's template numbers them.
struct PresetIds {
    // Counts from 1. A row's place in the table must be its preset number minus 1, because SetId
    // and ClearId index the table without searching it.
    int preset;
    int set;
    int clear;
};
// The control ids come in pairs but jump from 1041 to 1044 between presets 8 and 9, so they cannot
// be computed from the preset number by one formula. Keep the rows in preset order when changing
// the table.
constexpr PresetIds kPresetIds[] = {
    {1, 1026, 1027},  {2, 1028, 1029},  {3, 1030, 1031},  {4, 1032, 1033},
    {5, 1034, 1035},  {6, 1036, 1037},  {7, 1038, 1039},  {8, 1040, 1041},
    {9, 1044, 1045},  {10, 1046, 1047}, {11, 1048, 1049}, {12, 1050, 1051},
    {13, 1052, 1053}, {14, 1054, 1055}, {15, 1056, 1057}, {16, 1058, 1059},
};

// `preset` must be 1 to 16, as it indexes the table directly: SetId(9) reads row 8 and gives 1044.
int SetId(int preset) {
    return kPresetIds[preset - 1].set;
}
int ClearId(int preset) {
    return kPresetIds[preset - 1].clear;
}

// Label records are eight bytes apart, so preset 1 is at 0x7008 and preset 16 at 0x7080. The eight
// bytes at 0x7000 belong to no preset.
uint16_t RecordAddress(int preset) {
    return static_cast<uint16_t>(0x7000 + 8 * preset);
}

// Builds the eight-byte record expected in the head: the UTF-8 bytes of the text, then zeros.
// "TOP" gives three letters and five zeros, while a text of eight bytes leaves no room for a
// terminator. The loop counts bytes and would cut a character in two, so pass text whose
// characters fit whole.
Bytes Record(const char* utf8) {
    Bytes bytes(8, 0);
    for (size_t i = 0; i < 8 && utf8[i] != '\0'; ++i) {
        bytes[i] = static_cast<uint8_t>(utf8[i]);
    }
    return bytes;
}

// The second parameter is 1 to store the head's present position under the preset and 0 to clear
// it.
Bytes SetPresetPos(int preset, int set) {
    return RequestFrame(0x91, {static_cast<uint8_t>(preset), static_cast<uint8_t>(set)});
}

Bytes EepWrite(uint16_t address, const Bytes& data) {
    return EepWriteFrame(address, data);
}

// The commit carries no parameters. It has to come last, after the record write, or the record
// would stay out of the committed memory.
const Bytes kEepBurn = RequestFrame(0xF6);
// One read of the whole label block: address 0x7000, high byte first, then the length 0x88. That
// is 136 bytes, or 17 records of eight: the one that belongs to no preset and the sixteen labels.
const Bytes kReadLabels = RequestFrame(0xF4, {0x70, 0x00, 0x88});

// Types `text` into `edit` one character at a time, as a keyboard or an input method delivers
// it (a character outside the basic plane arrives as one event of two UTF-16 units).
void TypeText(QWidget* edit, const QString& text) {
    // The loop header has no increment because a step is one or two UTF-16 units, depending on the
    // character.
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype units = text[i].isHighSurrogate() ? 2 : 1;
        // The field takes its input from the event's text, so the key code can stay unknown; that
        // also covers characters for which no key exists.
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, text.mid(i, units),
                            Qt::NoModifier);
        i += units;
    }
}

}  // namespace

class PresetDlgTest : public PanelTest {
  protected:
    // CONNECT, then PRESET.
    CPresetDlg* openPresetDlg() {
        // The panel shows labels from the head as soon as it is connected, so a test that wants a
        // label in a caption from the start must fill the head's memory before calling this.
        connectSerial();
        click(IDC_PRESET);
        CPresetDlg* dlg = openWindow<CPresetDlg>();
        // EXPECT is used because ASSERT cannot return from a function that gives back a value. The
        // next check tests the pointer again before using it for the same reason.
        EXPECT_NE(dlg, nullptr);
        EXPECT_TRUE(dlg != nullptr && dlg->isVisible());
        return dlg;
    }

    // The ASSERT leaves only this method, so the test itself runs on after a missing control. When
    // the button opens a modal dialog, the click does not return until that dialog has closed.
    void press(QWidget* dlg, int id) {
        auto* button = FindControl<QAbstractButton>(dlg, id);
        ASSERT_NE(button, nullptr) << "control " << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // The next label dialog gets `label` typed in and OK pressed.
    void confirmLabel(const QString& label) {
        // This only registers the handler, so it must be called before the press that opens the
        // dialog. The label is captured by value because the handler runs after this method has
        // returned.
        onModal([label](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "PRESET");
            auto* edit = FindControl<QLineEdit>(&dialog, IDC_PRESET_LABEL);
            EXPECT_NE(edit, nullptr);
            if (edit != nullptr) {
                TypeText(edit, label);
            }
            // Control 1 is OK and control 2 is CANCEL. The click finishes the dialog, so its
            // result can be read straight afterwards.
            QTest::mouseClick(FindControl<QAbstractButton>(&dialog, 1), Qt::LeftButton);
            return dialog.result();
        });
    }

    // Like confirmLabel, this has to be registered before SET is pressed.
    void cancelLabel() {
        onModal([](QDialog& dialog) {
            QTest::mouseClick(FindControl<QAbstractButton>(&dialog, 2), Qt::LeftButton);
            return dialog.result();
        });
    }

    // The caption is the preset number, followed by a line break and the label when there is one.
    // The button ids are indexed from 0, hence the minus 1.
    QString caption(int preset) {
        return control<QPushButton>(kPresetButtonIds[static_cast<size_t>(preset - 1)])->text();
    }
};

TEST_F(PresetDlgTest, LabelDialogAsksAndTakesTheLabel) {
    CPresetDlg* dlg = openPresetDlg();
    onModal([](QDialog& dialog) {
        const QList<QLabel*> texts = dialog.findChildren<QLabel*>();
        QStringList shown;
        // Collected in a list so that a failing check can print all the texts the dialog did show.
        for (const QLabel* text : texts) {
            shown << text->text();
        }
        EXPECT_TRUE(shown.contains("SET PRESET POSITION. ARE YOU OK?"))
            << shown.join('|').toStdString();
        EXPECT_TRUE(shown.contains("LABEL:"));
        EXPECT_EQ(FindControl<QAbstractButton>(&dialog, 1)->text(), "OK");
        EXPECT_EQ(FindControl<QAbstractButton>(&dialog, 2)->text(), "CANCEL");
        // Enter in the label field is OK.
        auto* edit = FindControl<QLineEdit>(&dialog, IDC_PRESET_LABEL);
        QTest::keyClicks(edit, "GATE");
        QTest::keyClick(edit, Qt::Key_Return);
        return dialog.result();
    });
    // The handler above runs inside this click; by the time the click returns, the label has been
    // sent and can be looked up in the head's memory.
    press(dlg, SetId(2));
    EXPECT_EQ(head.memory(RecordAddress(2), 8), Record("GATE"));
}

TEST_F(PresetDlgTest, SetStoresThePositionAndTheLabelRecordAndCommitsOnce) {
    // What counts is the length in UTF-8 bytes, not in characters. "ABCDEFG" with é would need 7 +
    // 2 = 9 bytes, so é is dropped; 日本語 needs 9, so two characters (6 bytes) stay; "AB" with two
    // emoji needs 2 + 4 + 4 = 10, so one emoji stays. "Zoom·1" takes 4 + 2 + 1 = 7 and fits whole.
    const struct {
        int preset;
        QString label;
        Bytes record;
    } cases[] = {
        // Ten letters: the first eight fill the record, with no terminator.
        {3, "ABCDEFGHIJ", Record("ABCDEFGH")},
        {9, "", Record("")},
        {16, "TOP", Record("TOP")},
        // Multi-byte characters that do not fit whole are left out, never cut.
        {1, QString::fromUtf8("ABCDEFGé"), Record("ABCDEFG")},
        {2, QString::fromUtf8("日本語"), Record("日本")},
        {4, QString::fromUtf8("ABCDEF日"), Record("ABCDEF")},
        {5, QString::fromUtf8("AB😀😀"), Record("AB😀")},
        {6, QString::fromUtf8("Zoom·1"), Record("Zoom·1")},
    };
    // A recognisable pattern in the eight bytes below preset 1. A record address that is one
    // record too low would overwrite it when preset 1 is stored.
    const Bytes reserved(8, 0xAA);
    head.setMemory(0x7000, reserved);
    CPresetDlg* dlg = openPresetDlg();

    for (const auto& c : cases) {
        SCOPED_TRACE("preset " + std::to_string(c.preset));
        // The cases share one dialog and one head, so the request log is emptied and the commit
        // count noted before each of them.
        head.clearRequests();
        const int commits = head.commitCount();
        confirmLabel(c.label);
        press(dlg, SetId(c.preset));

        // The order matters as much as the content: position first, then the label record, then a
        // single commit for both.
        EXPECT_EQ(requests(),
                  (std::vector<Bytes>{SetPresetPos(c.preset, 1),
                                      EepWrite(RecordAddress(c.preset), c.record), kEepBurn}));
        EXPECT_EQ(head.commitCount(), commits + 1);
        // The committed copy is compared, not the working memory, so a commit sent ahead of the
        // record write would fail here.
        EXPECT_EQ(head.committedMemory(RecordAddress(c.preset), 8), c.record);
        EXPECT_TRUE(head.presetStored(c.preset));
        // ASSERT, because back() on an empty list is undefined.
        ASSERT_FALSE(messages().empty());
        EXPECT_EQ(messages().back().text, "SET PRESET.");
        EXPECT_EQ(messages().back().caption, "PRESET");
        EXPECT_EQ(messages().back().buttons, MsgButtons::Ok);
    }
    EXPECT_EQ(head.memory(0x7000, 8), reserved);

    // The panel shows what was stored once the dialog is closed: whole characters only.
    press(dlg, IDC_EXIT);
    // A label of eight bytes has no terminator in its record, so the reader has to stop at the
    // record's end and not run into the next preset. The empty label of preset 9 gives the number
    // without a line break.
    EXPECT_EQ(caption(3), "3\nABCDEFGH");
    EXPECT_EQ(caption(9), "9");
    EXPECT_EQ(caption(16), "16\nTOP");
    EXPECT_EQ(caption(1), "1\nABCDEFG");
    EXPECT_EQ(caption(2), QString::fromUtf8("2\n日本"));
    EXPECT_EQ(caption(5), QString::fromUtf8("5\nAB😀"));
}

TEST_F(PresetDlgTest, ClearOfEachPresetAsksThenClearsPositionAndRecord) {
    CPresetDlg* dlg = openPresetDlg();
    for (const PresetIds& ids : kPresetIds) {
        SCOPED_TRACE("preset " + std::to_string(ids.preset));
        // The record is filled first, so that zeros found afterwards come from the clear and were
        // not there already.
        head.setMemory(RecordAddress(ids.preset), Record("OLD"));
        head.clearRequests();
        // Index of the question this press will raise; the report follows at the next index.
        const size_t shown = messages().size();
        const int commits = head.commitCount();

        // No answer is queued, and the clear still goes ahead: a question left without a queued
        // answer counts as confirmed in these tests.
        press(dlg, ids.clear);

        EXPECT_EQ(requests(),
                  (std::vector<Bytes>{SetPresetPos(ids.preset, 0),
                                      EepWrite(RecordAddress(ids.preset), Bytes(8, 0)), kEepBurn}));
        EXPECT_EQ(head.commitCount(), commits + 1);
        EXPECT_EQ(head.committedMemory(RecordAddress(ids.preset), 8), Bytes(8, 0));
        // Exactly two messages, and ASSERT because both are read by index below.
        ASSERT_EQ(messages().size(), shown + 2);
        EXPECT_EQ(messages()[shown].text, "CLEAR PRESET POSITION. ARE YOU OK?");
        EXPECT_EQ(messages()[shown].caption, "PRESET");
        EXPECT_EQ(messages()[shown].buttons, MsgButtons::OkCancel);
        EXPECT_EQ(messages()[shown + 1].text, "CLEAR PRESET.");
        EXPECT_EQ(messages()[shown + 1].caption, "PRESET");
    }
}

TEST_F(PresetDlgTest, SetButtonsStoreTheirOwnPreset) {
    CPresetDlg* dlg = openPresetDlg();
    for (const PresetIds& ids : kPresetIds) {
        head.clearRequests();
        confirmLabel("");
        press(dlg, ids.set);
        ASSERT_FALSE(requests().empty());
        // Looking at the first request is enough to tell which preset a button belongs to; the
        // full sequence is checked by the test of SET above.
        EXPECT_EQ(requests().front(), SetPresetPos(ids.preset, 1)) << "control " << ids.set;
    }
}

TEST_F(PresetDlgTest, CancelSendsNothing) {
    CPresetDlg* dlg = openPresetDlg();
    const size_t shown = messages().size();

    cancelLabel();
    press(dlg, SetId(7));
    EXPECT_EQ(messages().size(), shown) << "the label dialog is the only question of SET";

    // The casts give the list a single element type. Each of the three buttons asks one question,
    // which makes the three messages counted below.
    for (int id : {ClearId(7), int(IDC_HOME_POSITION_SET), int(IDC_HOME_POSITION_CLEAR)}) {
        answerMessage(MsgResult::Cancel);
        press(dlg, id);
    }
    // The log is not emptied in this test, so this also demands that opening the dialog sends
    // nothing.
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(messages().size(), shown + 3);
    EXPECT_EQ(head.commitCount(), 0);
}

// Enter, on the main keyboard or the keypad, presses the push button that has the focus.
TEST_F(PresetDlgTest, EnterPressesTheFocusedButton) {
    // A guarded pointer, because the dialog deletes itself at the end of the test and the pointer
    // must then read as null.
    QPointer<CPresetDlg> dlg = openPresetDlg();
    const struct {
        int id;
        const char* question;
    } cases[] = {
        {ClearId(3), "CLEAR PRESET POSITION. ARE YOU OK?"},
        {IDC_HOME_POSITION_SET, "SET HOME POSITION. ARE YOU OK?"},
        {IDC_HOME_POSITION_CLEAR, "CLEAR HOME POSITION. ARE YOU OK?"},
    };
    // Qt reports the main keyboard's key as Key_Return and the keypad's as Key_Enter, so a handler
    // for just one of them would miss the other.
    for (const Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
        for (const auto& c : cases) {
            auto* button = FindControl<QAbstractButton>(dlg, c.id);
            button->setFocus();
            // Cancelling keeps the head untouched, which lets one check after the loop cover all
            // the presses.
            answerMessage(MsgResult::Cancel);
            const size_t shown = messages().size();
            QTest::keyClick(button, enter,
                            enter == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            ASSERT_EQ(messages().size(), shown + 1) << c.question;
            EXPECT_EQ(messages().back().text, c.question);
        }
    }
    // SET asks for the label.
    cancelLabel();
    auto* set = FindControl<QAbstractButton>(dlg, SetId(5));
    set->setFocus();
    QTest::keyClick(set, Qt::Key_Return);
    EXPECT_TRUE(requests().empty());

    auto* exit = FindControl<QAbstractButton>(dlg, IDC_EXIT);
    exit->setFocus();
    QTest::keyClick(exit, Qt::Key_Return);
    // deleteLater takes effect when the event loop handles it. No loop runs here, so the pending
    // deletions are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dlg.isNull());
    EXPECT_TRUE(control(IDC_PRESET)->isEnabled());
}

TEST_F(PresetDlgTest, HomePositionIsSetAndClearedWithoutMemoryOrMessage) {
    const struct {
        int id;
        const char* question;
        uint8_t set;
    } cases[] = {
        {IDC_HOME_POSITION_SET, "SET HOME POSITION. ARE YOU OK?", 1},
        {IDC_HOME_POSITION_CLEAR, "CLEAR HOME POSITION. ARE YOU OK?", 0},
    };
    CPresetDlg* dlg = openPresetDlg();
    // SET comes before CLEAR on purpose: the stored home position goes to true and then back to
    // false, so both checks see a change.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question);
        head.clearRequests();
        const size_t shown = messages().size();

        press(dlg, c.id);

        EXPECT_EQ(requests(), (std::vector<Bytes>{RequestFrame(0x8E, {c.set})}));
        EXPECT_EQ(head.homeStored(), c.set == 1);
        ASSERT_EQ(messages().size(), shown + 1);
        EXPECT_EQ(messages()[shown].text, c.question);
        EXPECT_EQ(messages()[shown].caption, "HOME POSITION");
        EXPECT_EQ(messages()[shown].buttons, MsgButtons::OkCancel);
    }
    EXPECT_EQ(head.commitCount(), 0);

    // Without a message to carry it, a head that did not answer shows on the panel.
    head.injectFault({FaultKind::BadStatus, 1, 1});
    const size_t shown = messages().size();
    press(dlg, IDC_HOME_POSITION_SET);
    // The one new message is the question itself; the failure adds no message box.
    EXPECT_EQ(messages().size(), shown + 1);
    EXPECT_EQ(panel().LinkStatusLabel()->text(), kNoAnswerText);
    // The injected fault was spent on the previous press. This one is answered, which removes the
    // notice.
    press(dlg, IDC_HOME_POSITION_SET);
    EXPECT_EQ(panel().LinkStatusLabel()->text(), "");
}

TEST_F(PresetDlgTest, HomePositionOnADisconnectedPanelShowsNoNotice) {
    CPresetDlg* dlg = openPresetDlg();
    // The dialog stays open after DISCONNECT, so its buttons can still be pressed with no link
    // behind them.
    click(IDC_DISCONNECT);
    head.clearRequests();
    for (int id : {IDC_HOME_POSITION_SET, IDC_HOME_POSITION_CLEAR}) {
        SCOPED_TRACE(id);
        press(dlg, id);
        EXPECT_TRUE(requests().empty());
        // The head was never asked, so it did not fail to answer.
        EXPECT_EQ(panel().LinkStatusLabel()->text(), "");
    }
}

TEST_F(PresetDlgTest, HeadFailureStopsTheOperationAndIsReported) {
    // The head fails the position command, the record write or the commit; nothing after the
    // failure is sent, so nothing that was not taken is committed.
    head.setMemory(RecordAddress(12), Record("KEEP"));
    CPresetDlg* dlg = openPresetDlg();
    for (const bool clear : {false, true}) {
        // `failing` is the index of the request that goes wrong: 0 is the position command, 1 the
        // record write, 2 the commit.
        for (size_t failing = 0; failing < 3; ++failing) {
            SCOPED_TRACE((clear ? "CLEAR, failing request " : "SET, failing request ") +
                         std::to_string(failing));
            head.clearRequests();
            // Faults are used up one per request, in order. The delays stand in for the requests
            // that must succeed: with `failing` at 2, two requests are merely delayed and the
            // third gets the bad status, so three are sent in all.
            for (size_t i = 0; i < failing; ++i) {
                head.injectFault({FaultKind::Delay});
            }
            head.injectFault({FaultKind::BadStatus, 1, 1});
            if (!clear) {
                confirmLabel("NEW");
            }
            const int commits = head.commitCount();

            press(dlg, clear ? ClearId(12) : SetId(12));

            EXPECT_EQ(requests().size(), failing + 1);
            EXPECT_EQ(head.commitCount(), commits);
            // When the commit is what fails, the record write has already been accepted, so only
            // the committed copy is sure to hold the old label.
            EXPECT_EQ(head.committedMemory(RecordAddress(12), 8), Record("KEEP"));
            ASSERT_FALSE(messages().empty());
            EXPECT_EQ(messages().back().text, "COMMUNICATION ERROR!");
            EXPECT_EQ(messages().back().caption, "PRESET");
        }
    }
}

TEST_F(PresetDlgTest, PresetButtonIsDisabledWhileOpenAndCaptionsFollowOnClose) {
    const struct {
        const char* how;
        std::function<void(CPresetDlg*)> close;
    } ways[] = {
        {"EXIT",
         [](CPresetDlg* dlg) {
             QTest::mouseClick(FindControl<QAbstractButton>(dlg, IDC_EXIT), Qt::LeftButton);
         }},
        {"Escape", [](CPresetDlg* dlg) { QTest::keyClick(dlg, Qt::Key_Escape); }},
        {"close box", [](CPresetDlg* dlg) { dlg->close(); }},
    };
    // Connects once and opens the dialog by hand, as openPresetDlg would connect again on each
    // pass.
    connectSerial();
    // Each way of closing stores a different preset, P1 to P3, so the caption checked after a
    // close cannot be left over from an earlier pass.
    int preset = 1;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        click(IDC_PRESET);
        QPointer<CPresetDlg> dlg = openWindow<CPresetDlg>();
        ASSERT_TRUE(dlg);
        EXPECT_FALSE(control(IDC_PRESET)->isEnabled());

        confirmLabel(QStringLiteral("P%1").arg(preset));
        press(dlg, SetId(preset));
        // The captions wait for the dialog to close.
        EXPECT_EQ(caption(preset), QString::number(preset));
        // Drops the requests of SET, so that the log after closing holds just the label read.
        head.clearRequests();

        way.close(dlg);

        // Closing reads the whole block once and does not fetch the changed label alone.
        EXPECT_EQ(requests(), (std::vector<Bytes>{kReadLabels}));
        EXPECT_EQ(caption(preset), QStringLiteral("%1\nP%1").arg(preset));
        EXPECT_TRUE(control(IDC_PRESET)->isEnabled());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(dlg) << "the dialog deletes itself";
        ++preset;
    }
    click(IDC_PRESET);
    EXPECT_NE(openWindow<CPresetDlg>(), nullptr) << "PRESET opens the dialog again";
}

TEST_F(PresetDlgTest, ClosingAfterDisconnectGivesPresetBackAndShowsNumbersAlone) {
    head.setMemory(RecordAddress(4), Record("DOOR"));
    CPresetDlg* dlg = openPresetDlg();
    // The label was in the head before connecting, so it is on the button now; the check at the
    // end therefore sees it disappear.
    ASSERT_EQ(caption(4), "4\nDOOR");
    click(IDC_DISCONNECT);
    ASSERT_TRUE(dlg->isVisible()) << "DISCONNECT leaves the dialog open";

    press(dlg, IDC_EXIT);

    EXPECT_TRUE(control(IDC_PRESET)->isEnabled());
    EXPECT_EQ(caption(4), "4") << "labels that could not be read are not shown";
}
