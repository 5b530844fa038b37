/*
 * Stands in for the operator: queued scripts answer the panel's message boxes and modal dialogs,
 * while clicks go to its real widgets. The constructor installs both hooks before a panel exists.
 * A test must queue its answers and dialog scripts before the click that needs them, since the
 * hooks run inside that click and consume the queues in order. The frame builders give the byte
 * sequences that tests compare with the head's request log.
 */
#include "panel_driver.h"

#include "app/selport_dlg.h"
#include "common/ip_address_ctrl.h"
#include "common/modal_dialog.h"

#include <velomux.h>
#include <velomux_testing.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRadioButton>

headsim::Bytes RequestFrame(uint8_t command, const headsim::Bytes& payload) {
    return headsim::requestFrame(command, payload);
}

headsim::Bytes EepWriteFrame(uint16_t address, const headsim::Bytes& data) {
    // The address goes high byte first, then the length, then the data: two bytes at 0x7008 give
    // 70 08 02 and the bytes. The length is one byte, so `data` must not exceed 255 bytes.
    headsim::Bytes payload{static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address & 0xFF),
                           static_cast<uint8_t>(data.size())};
    for (uint8_t byte : data) {  // not insert(): GCC 12 warns falsely on it at -O2
        payload.push_back(byte);
    }
    return RequestFrame(0xF5, payload);
}

headsim::Bytes EepReadFrame(uint16_t address, uint8_t length) {
    return RequestFrame(
        0xF4, {static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address & 0xFF), length});
}

headsim::Bytes EepBurnFrame() {
    return RequestFrame(0xF6);
}

PanelDriver::PanelDriver() {
    velomux::testing::SetTransferLimitMs(200);
    SetMessageScript(
        [this](const QString& text, const QString& caption, MsgButtons buttons, MsgIcon) {
            // The cursor is sampled here, while the caller is still waiting for its answer.
            m_messages.push_back(
                {text, caption, buttons, QGuiApplication::overrideCursor() != nullptr});
            if (m_answers.empty()) {
                return MsgResult::Ok;
            }
            const MsgResult answer = m_answers.front();
            m_answers.pop_front();
            return answer;
        });
    SetModalRunner([this](QDialog& dialog) {
        if (m_modalScripts.empty()) {
            ADD_FAILURE() << "unexpected modal dialog " << dialog.windowTitle().toStdString();
            return static_cast<int>(QDialog::Rejected);
        }
        // Taken off the queue before it runs, so a dialog opened from within the script gets the
        // next one.
        auto script = m_modalScripts.front();
        m_modalScripts.pop_front();
        // Scripts need a visible dialog: PressOk reads a dialog still visible after OK as a failed
        // open.
        dialog.show();
        const int result = script(dialog);
        dialog.hide();
        return result;
    });
}

PanelDriver::~PanelDriver() {
    // The panel goes while the hooks, which capture this object, are still in place.
    endPanel();
    SetMessageScript({});
    SetModalRunner({});
    velomux::testing::ResetTransferLimit();
    EXPECT_TRUE(m_modalScripts.empty()) << "a scripted dialog was never opened";
}

CZandorDlg& PanelDriver::panel() {
    if (!m_panel) {
        m_panel = std::make_unique<CZandorDlg>();
        m_panel->show();
    }
    return *m_panel;
}

void PanelDriver::endPanel() {
    m_panel.reset();
    PTZ_DevClose();
}

void ClickButton(QAbstractButton* button) {
    const bool boxed = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
    const QPoint at = boxed ? QPoint(6, button->height() / 2) : button->rect().center();
    QTest::mouseClick(button, Qt::LeftButton, {}, at);
}

void PanelDriver::click(int id) {
    auto* button = control<QAbstractButton>(id);
    // A failed assertion leaves only this function; the calling test goes on without the click.
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled()) << "control " << id << " is disabled";
    ClickButton(button);
}

namespace {

// Clicks OK; a dialog that stays open (the open failed) is cancelled.
int PressOk(QDialog& dialog) {
    ClickButton(FindControl<QAbstractButton>(&dialog, 1));
    if (dialog.isVisible()) {
        ClickButton(FindControl<QAbstractButton>(&dialog, 2));
    }
    return dialog.result();
}

}  // namespace

void ChooseSerial(QDialog& dialog, int com) {
    ClickButton(FindControl<QRadioButton>(&dialog, IDC_SELPORT_RS232C));
    // The list counts from 0, so COM1 is index 0.
    FindControl<QComboBox>(&dialog, IDC_SELPORT_PORT)->setCurrentIndex(com - 1);
}

void PanelDriver::selectSerial(int com) {
    onModal([com](QDialog& dialog) {
        ChooseSerial(dialog, com);
        return PressOk(dialog);
    });
}

void PanelDriver::selectLan(const QString& address) {
    onModal([address](QDialog& dialog) {
        ClickButton(FindControl<QRadioButton>(&dialog, IDC_SELPORT_LAN));
        auto* ip = FindControl<CIpAddressCtrl>(&dialog, IDC_SELPORT_ADDRESS);
        const QStringList parts = address.split(QLatin1Char('.'));
        for (int i = 0; i < 4; ++i) {
            // value() gives an empty string for a missing part, so "10.0.0" leaves the fourth
            // field empty.
            ip->Field(i)->setText(parts.value(i));
        }
        return PressOk(dialog);
    });
}
