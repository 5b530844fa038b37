// A dialog or message box run modally blocks only the window that owns it: the PRESET dialog and
// the OTHER SETTING sheet stay usable beside AUTO PILOT, the version dialog and the panel's
// message boxes, and a message box of the PRESET dialog leaves the panel usable.
#include "panel_fixture.h"

#include "common/modal_dialog.h"
#include "presets/preset_dlg.h"
#include "settings/other_pst.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <initializer_list>

namespace {

// Presses `button` where the operator would, through the window system (so that a window that
// is blocked drops the press), and lets go away from it so that nothing is clicked. True when
// the button went down.
bool TakesPress(QAbstractButton* button) {
    QWidget* top = button->window();
    QWindow* window = top->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, button->mapTo(top, button->rect().center()));
    const bool down = button->isDown();
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(0, 0));
    return down;
}

// Every window but the three that stay open through a test: the modal one that is running.
void CloseModalWindows(const std::vector<QWidget*>& keep) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(window);
        if (dialog != nullptr && dialog->isVisible() &&
            std::find(keep.begin(), keep.end(), window) == keep.end()) {
            dialog->reject();
        }
    }
}

struct Reach {
    bool panel;
    bool preset;
    bool sheet;
    bool operator==(const Reach&) const = default;
};

void PrintTo(const Reach& r, std::ostream* out) {
    *out << "panel " << r.panel << ", PRESET " << r.preset << ", OTHER SETTING " << r.sheet;
}

}  // namespace

class ModelessBesideModalTest : public PanelTest {
  protected:
    void SetUp() override {
        connectSerial();
        click(IDC_PRESET);
        click(IDC_OTHER);
        m_pPreset = panel().findChild<CPresetDlg*>();
        m_pSheet = panel().findChild<COtherPst*>();
        ASSERT_NE(m_pPreset, nullptr);
        ASSERT_NE(m_pSheet, nullptr);
        // The window system delivers input only to windows it shows.
        for (QWidget* window : std::initializer_list<QWidget*>{&panel(), m_pPreset, m_pSheet}) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window))
                << window->windowTitle().toStdString();
        }
        for (auto* button : m_pSheet->findChildren<QPushButton*>()) {
            if (button->isVisible() && button->isEnabled()) {
                m_pSheetButton = button;
                break;
            }
        }
        ASSERT_NE(m_pSheetButton, nullptr);
        // Real modal loops and real message boxes from here on.
        SetModalRunner({});
        SetMessageScript({});
        head.clearRequests();
    }

    Reach reach() {
        return {TakesPress(control<QAbstractButton>(IDC_HOME)),
                TakesPress(FindControl<QAbstractButton>(m_pPreset, IDC_HOME_POSITION_SET)),
                TakesPress(m_pSheetButton)};
    }

    // What the operator can reach while `open` runs its modal window.
    Reach reachWhile(const std::function<void()>& open) {
        Reach seen{};
        const std::vector<QWidget*> keep{&panel(), m_pPreset, m_pSheet};
        QTimer::singleShot(0, [&] {
            seen = reach();
            CloseModalWindows(keep);
        });
        // Should the window not close, the test fails instead of waiting for ever.
        QTimer safety;
        safety.setSingleShot(true);
        QObject::connect(&safety, &QTimer::timeout, [&] {
            ADD_FAILURE() << "the modal window did not close";
            CloseModalWindows(keep);
        });
        safety.start(5000);
        open();
        return seen;
    }

    CPresetDlg* m_pPreset = nullptr;
    COtherPst* m_pSheet = nullptr;
    QPushButton* m_pSheetButton = nullptr;
};

TEST_F(ModelessBesideModalTest, OnlyTheOwnerIsBlocked) {
    ASSERT_EQ(reach(), (Reach{true, true, true})) << "the presses do not reach the windows";
    const struct {
        const char* what;
        std::function<void()> open;
        Reach expected;
    } cases[] = {
        {"AUTO PILOT", [this] { click(IDC_AUTO_PILOT); }, {false, true, true}},
        {"version dialog", [this] { panel().OnSysCommand(0x10); }, {false, true, true}},
        {"RESET confirmation", [this] { click(IDC_RESET); }, {false, true, true}},
        {"PRESET's confirmation",
         [this] { FindControl<QAbstractButton>(m_pPreset, IDC_HOME_POSITION_SET)->click(); },
         {true, false, true}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(reachWhile(c.open), c.expected) << c.what;
        EXPECT_EQ(reach(), (Reach{true, true, true})) << "after " << c.what;
    }
    // Every confirmation was cancelled: the head was sent nothing.
    EXPECT_TRUE(requests().empty());
}
