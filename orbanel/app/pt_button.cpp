#include "app/pt_button.h"

#include "app/pad_hold.h"
#include "app/panel_ids.h"

#include <velomux.h>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

struct PadEntry {
    int id;
    int axis;
    int direction;  // axis 7: tilt in the high four bits (1 up), pan in the low four (1 right)
};

constexpr std::array<PadEntry, 8> kPadTable{{
    {IDC_PAD_UP_LEFT, PTZ_AXIS_BOTH, 0x10},
    {IDC_PAD_UP, PTZ_AXIS_TILT, 1},
    {IDC_PAD_UP_RIGHT, PTZ_AXIS_BOTH, 0x11},
    {IDC_PAD_LEFT, PTZ_AXIS_PAN, 0},
    {IDC_PAD_RIGHT, PTZ_AXIS_PAN, 1},
    {IDC_PAD_DOWN_LEFT, PTZ_AXIS_BOTH, 0x00},
    {IDC_PAD_DOWN, PTZ_AXIS_TILT, 0},
    {IDC_PAD_DOWN_RIGHT, PTZ_AXIS_BOTH, 0x01},
}};

}  // namespace

bool PadMotion(int buttonId, int* axis, int* direction) {
    for (const PadEntry& entry : kPadTable) {
        if (entry.id == buttonId) {
            *axis = entry.axis;
            *direction = entry.direction;
            return true;
        }
    }
    return false;
}

CPtButton::CPtButton(int nButtonID, CPadHold* hold, QWidget* parent)
    : QPushButton(parent), m_nButtonID(nButtonID), m_pHold(hold) {
    // However the mouse's hold ended while the button is down, the button comes up with it.
    connect(hold, &CPadHold::ended, this, [this] {
        if (std::exchange(m_bMouseHolds, false)) {
            m_bLetGo = true;
            setDown(false);
        }
    });
    window()->installEventFilter(this);
}

bool CPtButton::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    const bool lost = type == QEvent::WindowDeactivate || type == QEvent::Hide ||
                      type == QEvent::Close ||
                      (type == QEvent::WindowStateChange && window()->isMinimized());
    if (m_bMouseHolds && watched == window() && lost) {
        m_pHold->Release(PadInput::Mouse);
    }
    return QPushButton::eventFilter(watched, event);
}

bool CPtButton::IsSecondOfDoubleClick(const QMouseEvent* event) {
    const QStyleHints* hints = QGuiApplication::styleHints();
    const QPointF moved = event->position() - m_ptPress;
    const bool second =
        m_bFirstPress &&
        event->timestamp() - m_nPressTime <
            static_cast<quint64>(hints->mouseDoubleClickInterval()) &&
        std::max(std::abs(moved.x()), std::abs(moved.y())) <= hints->mouseDoubleClickDistance();
    // A third press starts a new pair, as the window system counts them.
    m_bFirstPress = !second;
    m_nPressTime = event->timestamp();
    m_ptPress = event->position();
    return second;
}

void CPtButton::mousePressEvent(QMouseEvent* event) {
    QPushButton::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) {
        return;
    }
    m_bLetGo = false;
    if (IsSecondOfDoubleClick(event)) {
        return;
    }
    if (Press()) {
        m_bMouseHolds = true;
    } else {
        // Another input drives the pad: the button does not pretend to.
        setDown(false);
    }
}

bool CPtButton::Press(PadInput input) {
    int axis = 0;
    int direction = 0;
    if (!PadMotion(m_nButtonID, &axis, &direction) || !m_pHold->Start(input, axis, direction)) {
        return false;
    }
    emit motionPressed();
    return true;
}

void CPtButton::mouseReleaseEvent(QMouseEvent* event) {
    QPushButton::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) {
        return;
    }
    m_bMouseHolds = false;
    if (std::exchange(m_bLetGo, false)) {
        return;
    }
    Release();
}

void CPtButton::Release(PadInput input) {
    // The pointer may have left the button in between: the release stops all the same.
    m_pHold->Release(input);
}

void CPtButton::mouseDoubleClickEvent(QMouseEvent* event) {
    // The press before this event has already been handled; the default would handle it again.
    event->accept();
}
