#include "app/panel_keys.h"

#include "app/pad_hold.h"
#include "app/panel_ids.h"
#include "app/pt_button.h"
#include "common/control_id.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <array>
#include <utility>

namespace {

// Keypad digits 1..9 as the pad lies: 7 8 9 on top, 1 2 3 at the bottom.
constexpr std::array<int, 9> kPadByDigit{IDC_PAD_DOWN_LEFT, IDC_PAD_DOWN, IDC_PAD_DOWN_RIGHT,
                                         IDC_PAD_LEFT,      IDC_HOME,     IDC_PAD_RIGHT,
                                         IDC_PAD_UP_LEFT,   IDC_PAD_UP,   IDC_PAD_UP_RIGHT};

// What a US layout gives for Shift and 1..6, for events that carry no scan code.
constexpr std::array<int, 6> kShiftedDigit{Qt::Key_Exclam, Qt::Key_At,      Qt::Key_NumberSign,
                                           Qt::Key_Dollar, Qt::Key_Percent, Qt::Key_AsciiCircum};

// The digit of the key in the row of digits, or -1.
int DigitOfKey(int key, quint32 nativeScanCode, quint32 nativeVirtualKey) {
    if (const int place = DigitRowPlace(nativeScanCode, nativeVirtualKey); place != kUnnamedKey) {
        return place;
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        return key - Qt::Key_0;
    }
    for (size_t i = 0; i < kShiftedDigit.size(); ++i) {
        if (kShiftedDigit[i] == key) {
            return static_cast<int>(i) + 1;
        }
    }
    return -1;
}

}  // namespace

int PadKeyControl(int key, Qt::KeyboardModifiers modifiers) {
    // Only digits from the keypad: without Num Lock its keys are arrows and page keys, which
    // belong to the focused control.
    if (modifiers != Qt::KeypadModifier || key < Qt::Key_1 || key > Qt::Key_9) {
        return 0;
    }
    return kPadByDigit[static_cast<size_t>(key - Qt::Key_1)];
}

int PresetForKey(int key, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode,
                 quint32 nativeVirtualKey) {
    const int digit = DigitOfKey(key, nativeScanCode, nativeVirtualKey);
    if (digit < 0) {
        return 0;
    }
    if (modifiers == Qt::ControlModifier) {
        return digit == 0 ? 10 : digit;
    }
    if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier) && digit >= 1 && digit <= 6) {
        return 10 + digit;
    }
    return 0;
}

QString PadKeyText(int controlId) {
    for (size_t i = 0; i < kPadByDigit.size(); ++i) {
        if (kPadByDigit[i] == controlId) {
            return QStringLiteral("Keypad %1").arg(i + 1);
        }
    }
    return {};
}

QString PresetKeyText(int preset) {
    if (preset >= 1 && preset <= 10) {
        return QStringLiteral("Ctrl+%1").arg(preset % 10);
    }
    if (preset >= 11 && preset <= 16) {
        return QStringLiteral("Ctrl+Shift+%1").arg(preset - 10);
    }
    return {};
}

CPanelKeys::CPanelKeys(QWidget* panel, CPadHold* hold)
    : QObject(panel), m_pPanel(panel), m_pHold(hold) {
    m_releaseTimer.setSingleShot(true);
    m_releaseTimer.setInterval(kRepeatGapMs);
    connect(&m_releaseTimer, &QTimer::timeout, this, &CPanelKeys::ReleaseHeldButton);
    // The panel stopped the key's motion (the link closed, the panel ended).
    connect(hold, &CPadHold::ended, this, [this] {
        if (m_pHeld != nullptr) {
            ForgetHeldButton();
        }
    });
    // Keys go to the focused control, so they are watched on their way there; and the release of
    // a held key may go to whatever took the keyboard since.
    QCoreApplication::instance()->installEventFilter(this);
}

CPanelKeys::~CPanelKeys() {
    QCoreApplication::instance()->removeEventFilter(this);
}

bool CPanelKeys::eventFilter(QObject* watched, QEvent* event) {
    if (m_bKeyHeld && TakesTheKeyboard(watched, *event)) {
        ReleaseHeldButton();
    }
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (!key) {
        return false;
    }
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != m_pPanel) {
        return false;
    }
    const auto& keyEvent = static_cast<const QKeyEvent&>(*event);
    return event->type() == QEvent::KeyPress ? OnKeyPress(keyEvent) : OnKeyRelease(keyEvent);
}

bool CPanelKeys::TakesTheKeyboard(const QObject* watched, const QEvent& event) const {
    const auto* widget = qobject_cast<const QWidget*>(watched);
    if (widget == nullptr) {
        return false;
    }
    switch (event.type()) {
        case QEvent::KeyRelease:
            // The release went to another window: that window has the keyboard now.
            return widget->window() != m_pPanel && IsHeldKey(static_cast<const QKeyEvent&>(event));
        case QEvent::ContextMenu:
            // Its menu takes the keyboard without the panel losing it.
            return widget->window() == m_pPanel;
        case QEvent::Show: {
            const Qt::WindowType type = widget->windowType();
            return widget != m_pPanel && widget->isWindow() &&
                   (type == Qt::Popup || type == Qt::Dialog || type == Qt::Sheet);
        }
        case QEvent::WindowDeactivate:
        case QEvent::Hide:
        case QEvent::Close:
            return widget == m_pPanel;
        default:
            return false;
    }
}

bool CPanelKeys::OnKeyPress(const QKeyEvent& event) {
    // While a pad input holds the head moving, Enter is the pad's: as the dialog's OK or a
    // focused button's click it would end the panel or drop the link under a running motion.
    const bool enter = event.key() == Qt::Key_Enter || event.key() == Qt::Key_Return;
    if (enter && m_pHold->Holder() != PadInput::None) {
        return true;
    }
    if (IsHeldKey(event)) {
        // The same key again while held, or soon after its release: the window system repeats it
        // (not always marked as a repeat), the operator pressed once.
        m_releaseTimer.stop();
        return true;
    }
    const int padId = PadKeyControl(event.key(), event.modifiers());
    const int preset = padId != 0 ? 0
                                  : PresetForKey(event.key(), event.modifiers(),
                                                 event.nativeScanCode(), event.nativeVirtualKey());
    const int id = padId != 0    ? padId
                   : preset != 0 ? kPresetButtonIds[static_cast<size_t>(preset - 1)]
                                 : 0;
    // Most keys are none of the panel's: they are let through without a search of its controls.
    if (id == 0) {
        return false;
    }
    auto* button = FindControl<QAbstractButton>(m_pPanel, id);
    if (button == nullptr || !button->isEnabled()) {
        return false;
    }
    // A held key repeats, but the operator pressed once. And one input drives the pad at a time.
    if (event.isAutoRepeat() || (padId != 0 && m_pHold->Holder() != PadInput::None)) {
        return true;
    }
    auto* direction = qobject_cast<CPtButton*>(button);
    if (direction != nullptr && !direction->Press(PadInput::Key)) {
        return true;
    }
    // Remembered until its release, so that its repeats do nothing more.
    m_bKeyHeld = true;
    m_nHeldKey = event.key();
    m_nHeldScanCode = event.nativeScanCode();
    m_releaseTimer.stop();
    if (direction != nullptr) {
        m_pHeld = direction;
        direction->setDown(true);
    } else {
        button->click();
    }
    return true;
}

bool CPanelKeys::IsHeldKey(const QKeyEvent& event) const {
    // Matched by the physical key where there is one: Num Lock may have changed meanwhile.
    return m_bKeyHeld && (event.nativeScanCode() != 0 ? event.nativeScanCode() == m_nHeldScanCode
                                                      : event.key() == m_nHeldKey);
}

bool CPanelKeys::OnKeyRelease(const QKeyEvent& event) {
    const bool enter = event.key() == Qt::Key_Enter || event.key() == Qt::Key_Return;
    if (enter && m_pHold->Holder() != PadInput::None) {
        return true;
    }
    if (!IsHeldKey(event)) {
        return false;
    }
    if (!event.isAutoRepeat()) {
        m_releaseTimer.start();
    }
    return true;
}

void CPanelKeys::ReleaseHeldButton() {
    const bool pad = m_pHeld != nullptr;
    ForgetHeldButton();
    // Sends the stops only while the key still holds the pad; a link closed meanwhile has been
    // stopped by whoever closed it.
    if (pad) {
        m_pHold->Release(PadInput::Key);
    }
}

void CPanelKeys::ForgetHeldButton() {
    m_releaseTimer.stop();
    m_bKeyHeld = false;
    if (CPtButton* button = std::exchange(m_pHeld, nullptr)) {
        button->setDown(false);
    }
}
