// Driving the panel as an operator would, whatever serves the head: the panel as real widgets,
// scripts in place of message boxes and modal dialogs, and the request frames the head should
// see. panel_fixture.h adds the simulated head of the Linux tests; the Windows tests reach a head
// that runs beside Wine.
#pragma once

#include "app/panel_ids.h"
#include "app/zandor_dlg.h"
#include "common/control_id.h"
#include "common/message_box.h"

#include <frame.h>

#include <QAbstractButton>
#include <QByteArray>
#include <QDialog>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QByteArray& bytes, std::ostream* out) {
    *out << '"' << bytes.toStdString() << '"';
}

// A message box that the panel showed, as the script saw it.
struct ShownMessage {
    QString text;
    QString caption;
    MsgButtons buttons;
    bool underWaitCursor = false;  // shown while the application showed the wait cursor
};

// A left click where the operator would click `button`: on the box of a check box or radio
// button (whose label may be shorter than the widget), in the middle of anything else.
void ClickButton(QAbstractButton* button);
// In CONNECTION SELECT: RS-232C with COM `com`, OK not yet pressed.
void ChooseSerial(QDialog& dialog, int com);

// A request frame as the head receives it.
headsim::Bytes RequestFrame(uint8_t command, const headsim::Bytes& payload = {});
// The direction pad's frames: the start of a motion, and the stops of tilt and of pan.
inline headsim::Bytes ActMotorFrame(uint8_t axis, uint8_t direction) {
    return RequestFrame(0x83, {axis, direction});
}
inline const headsim::Bytes kStopTiltFrame = RequestFrame(0x84, {0x00});
inline const headsim::Bytes kStopPanFrame = RequestFrame(0x84, {0x04});

// The frames of a parameter memory write, read and commit.
headsim::Bytes EepWriteFrame(uint16_t address, const headsim::Bytes& data);
headsim::Bytes EepReadFrame(uint16_t address, uint8_t length);
headsim::Bytes EepBurnFrame();

class PanelDriver : public ::testing::Test {
  protected:
    // Shortens the link's limits and puts the scripts in place.
    PanelDriver();
    ~PanelDriver() override;

    // Builds and shows the panel (not done by the fixture, so a test can prepare the settings
    // folder first).
    CZandorDlg& panel();
    // Ends the panel, as its EXIT would, and closes the link (one per process), so that the next
    // panel() starts afresh.
    void endPanel();

    template <class T = QWidget>
    T* control(int id) {
        T* found = FindControl<T>(&panel(), id);
        EXPECT_NE(found, nullptr) << "control " << id;
        return found;
    }
    // A left click in the middle of the button `id`.
    void click(int id);
    // The panel's open modeless window of type T (PRESET, OTHER SETTING), or null: a window
    // that was closed and waits for its deletion does not count.
    template <class T>
    T* openWindow() {
        for (T* window : panel().findChildren<T*>(Qt::FindDirectChildrenOnly)) {
            if (window->isVisible()) {
                return window;
            }
        }
        return nullptr;
    }

    // Scripts. A message box takes the next queued answer (OK when none is queued); a modal
    // dialog runs the next queued script (a test fails if none is queued).
    void answerMessage(MsgResult answer) { m_answers.push_back(answer); }
    void onModal(std::function<int(QDialog&)> script) { m_modalScripts.push_back(script); }
    const std::vector<ShownMessage>& messages() const { return m_messages; }

    // Queues the connection selection: serial port `com` (or LAN `address`), then OK; when the
    // open fails, CANCEL.
    void selectSerial(int com);
    void selectLan(const QString& address);

  private:
    std::vector<ShownMessage> m_messages;
    std::deque<MsgResult> m_answers;
    std::deque<std::function<int(QDialog&)>> m_modalScripts;
    std::unique_ptr<CZandorDlg> m_panel;
};
