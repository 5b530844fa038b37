// Questions of different windows do not nest: while one window waits for the operator's answer,
// an operation of another window that would ask too is refused with a notice. And ending the
// panel closes its dialogs and their questions first, so nothing is sent after it ended.
#include "panel_fixture.h"

#include "common/modal_dialog.h"
#include "common/pending_answer.h"
#include "presets/preset_dlg.h"

#include <velomux.h>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace {

using headsim::Bytes;

const Bytes kHomeSearchPan = RequestFrame(0x80, {0x04});
const Bytes kHomeSearchTilt = RequestFrame(0x80, {0x00});

Bytes SetPresetPos(int preset) {
    return RequestFrame(0x91, {static_cast<uint8_t>(preset), 1});
}

const QString kNotice = QString::fromLatin1(kAnswerPendingText);

}  // namespace

class NestedQuestionsTest : public PanelTest {
  protected:
    CPresetDlg* openPreset() {
        connectSerial();
        click(IDC_PRESET);
        return openWindow<CPresetDlg>();
    }
    void press(QWidget* window, int id) {
        auto* button = FindControl<QAbstractButton>(window, id);
        ASSERT_NE(button, nullptr) << "control " << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void exitWhileAsking(int id);
    int countOf(const QString& text) const {
        int n = 0;
        for (const ShownMessage& m : messages()) {
            n += m.text == text ? 1 : 0;
        }
        return n;
    }
};

TEST_F(NestedQuestionsTest, RESETIsRefusedWhilePRESETAsksForItsLabel) {
    CPresetDlg* preset = openPreset();
    ASSERT_NE(preset, nullptr);
    onModal([this](QDialog& label) {
        click(IDC_RESET);  // the operator turns to the panel meanwhile
        QTest::mouseClick(FindControl<QAbstractButton>(&label, 1), Qt::LeftButton);
        return label.result();
    });
    press(preset, PresetSetId(2));

    EXPECT_EQ(countOf(kNotice), 1);
    EXPECT_EQ(countOf("RESET PAN,TILT. ARE YOU OK?"), 0) << "RESET asked above the label";
    EXPECT_EQ(countOf("SET PRESET."), 1);
    const auto sent = requests();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), SetPresetPos(2));
    for (const Bytes& frame : sent) {
        EXPECT_NE(frame, kHomeSearchPan) << "a home search went out";
        EXPECT_NE(frame, kHomeSearchTilt) << "a home search went out";
    }
}

TEST_F(NestedQuestionsTest, PRESETIsRefusedWhileRESETWaitsAndRESETGoesOnAfterwards) {
    CPresetDlg* preset = openPreset();
    ASSERT_NE(preset, nullptr);
    const struct {
        const char* what;
        int id;
    } refused[] = {
        {"SET", PresetSetId(3)},
        {"CLEAR", PresetClearId(3)},
        {"home SET", IDC_HOME_POSITION_SET},
        {"home CLEAR", IDC_HOME_POSITION_CLEAR},
    };
    // The RESET question is answered by a script that first tries PRESET's operations.
    QStringList messagesSeen;
    SetMessageScript([&](const QString& text, const QString&, MsgButtons, MsgIcon) {
        if (text != "RESET PAN,TILT. ARE YOU OK?") {
            messagesSeen.push_back(text);
            return MsgResult::Ok;
        }
        for (const auto& r : refused) {
            press(preset, r.id);
        }
        return MsgResult::Ok;
    });
    click(IDC_RESET);

    EXPECT_EQ(messagesSeen, QStringList(std::size(refused), kNotice));
    EXPECT_EQ(requests(), (std::vector<Bytes>{kHomeSearchPan, kHomeSearchTilt}));
    // Nothing waits any more: PRESET asks again.
    messagesSeen.clear();
    press(preset, IDC_HOME_POSITION_SET);
    EXPECT_EQ(messagesSeen, QStringList{"SET HOME POSITION. ARE YOU OK?"});
}

TEST_F(NestedQuestionsTest, AWindowIsUsableAgainAsSoonAsItsOwnBoxCloses) {
    CPresetDlg* preset = openPreset();
    ASSERT_NE(preset, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preset));
    SetMessageScript({});
    SetModalRunner({});
    // PRESET's question is open; over it the panel shows a notice box of its own. PRESET's box
    // is answered first: PRESET takes input again although the panel's box still keeps PRESET's
    // loop from returning.
    bool presetUsable = false;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(50, [&] {
            QMessageBox* box = preset->findChild<QMessageBox*>();
            ASSERT_NE(box, nullptr);
            box->button(QMessageBox::Ok)->click();
            QTimer::singleShot(50, [&] {
                auto* exit = FindControl<QAbstractButton>(preset, IDC_EXIT);
                QTest::mousePress(preset->windowHandle(), Qt::LeftButton, {},
                                  exit->mapTo(preset, exit->rect().center()));
                presetUsable = exit->isDown();
                QTest::mouseRelease(preset->windowHandle(), Qt::LeftButton, {}, QPoint(0, 0));
                for (QMessageBox* notice :
                     panel().findChildren<QMessageBox*>(Qt::FindDirectChildrenOnly)) {
                    notice->reject();
                }
            });
        });
        ShowMessage(&panel(), QStringLiteral("NOTICE"));
    });
    QTimer safety;
    QObject::connect(&safety, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() &&
                                                     !qobject_cast<CZandorDlg*>(d) &&
                                                     !qobject_cast<CPresetDlg*>(d)) {
                d->reject();
            }
        }
    });
    safety.start(3000);
    press(preset, IDC_HOME_POSITION_SET);  // the question; answered above
    EXPECT_TRUE(presetUsable);
}

// While PRESET's question `id` is open the operator presses EXIT on the panel, then (were the
// box still there) answers it with OK. The panel is connected once per test: real dialogs from
// here on.
void NestedQuestionsTest::exitWhileAsking(int id) {
    QPointer<CPresetDlg> preset = openPreset();
    ASSERT_NE(preset, nullptr);
    SetMessageScript({});
    SetModalRunner({});
    head.clearRequests();
    QTimer::singleShot(50, [this] {
        ClickButton(FindControl<QAbstractButton>(&panel(), IDC_EXIT));
        QTimer::singleShot(20, [] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    ADD_FAILURE() << "a box outlived the panel";
                    box->button(QMessageBox::Ok)->click();
                }
            }
        });
    });
    press(preset, id);
    QTest::qWait(50);
    EXPECT_FALSE(panel().isVisible());
    EXPECT_TRUE(preset == nullptr || !preset->isVisible()) << "PRESET outlived the panel";
    EXPECT_TRUE(requests().empty()) << "sent after the panel ended";
    EXPECT_EQ(PTZ_DevOpen(1), PTZ_OK) << "the link outlived the panel";
}

TEST_F(NestedQuestionsTest, EndingThePanelEndsPRESETsLabelDialogUnanswered) {
    exitWhileAsking(PresetSetId(1));
}

TEST_F(NestedQuestionsTest, EndingThePanelEndsPRESETsCLEARQuestionUnanswered) {
    exitWhileAsking(PresetClearId(1));
}

TEST_F(NestedQuestionsTest, EndingThePanelEndsPRESETsHomeQuestionUnanswered) {
    exitWhileAsking(IDC_HOME_POSITION_SET);
}
