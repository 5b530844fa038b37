#include "app/panel_keys.h"

#include "app/panel_ids.h"
#include "app/pt_button.h"
#include "common/control_id.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <array>
#include <utility>

namespace {

// Keypad digits 1..9 as the pad lies: 7 8 9 on top, 1 2 3 at the bottom.
constexpr std::array<int, 9> kPadByDigit{IDC_PAD_DOWN_LEFT, IDC_PAD_DOWN, IDC_PAD_DOWN_RIGHT,
                                         IDC_PAD_LEFT,      IDC_HOME,     IDC_PAD_RIGHT,
                                         IDC_PAD_UP_LEFT,   IDC_PAD_UP,   IDC_PAD_UP_RIGHT};

// The row of digits as the window system numbers its keys (the evdev code plus 8, as every
// Linux platform plug-in reports it): 10 is the key of 1, 18 that of 9, 19 that of 0.
constexpr quint32 kScanCodeOfDigit1 = 10;
constexpr quint32 kScanCodeOfDigit0 = 19;

// What a US layout gives for Shift and 1..6, for events that carry no scan code.
constexpr std::array<int, 6> kShiftedDigit{Qt::Key_Exclam, Qt::Key_At,      Qt::Key_NumberSign,
                                           Qt::Key_Dollar, Qt::Key_Percent, Qt::Key_AsciiCircum};

// The digit of the key in the row of digits, or -1.
int DigitOfKey(int key, quint32 nativeScanCode) {
    if (nativeScanCode >= kScanCodeOfDigit1 && nativeScanCode <= kScanCodeOfDigit0) {
        return static_cast<int>((nativeScanCode - kScanCodeOfDigit1 + 1) % 10);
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

int PresetForKey(int key, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode) {
    const int digit = DigitOfKey(key, nativeScanCode);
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

CPanelKeys::CPanelKeys(QWidget* panel) : QObject(panel), m_pPanel(panel) {
    // Keys go to the focused control, so they are watched on their way there.
    QCoreApplication::instance()->installEventFilter(this);
}

CPanelKeys::~CPanelKeys() {
    QCoreApplication::instance()->removeEventFilter(this);
}

bool CPanelKeys::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto* widget = qobject_cast<QWidget*>(watched);
            if (widget == nullptr || widget->window() != m_pPanel) {
                return false;
            }
            const auto& key = static_cast<const QKeyEvent&>(*event);
            return event->type() == QEvent::KeyPress ? OnKeyPress(key) : OnKeyRelease(key);
        }
        case QEvent::WindowDeactivate:
            // The release of a held key goes to whichever window has the keyboard now.
            if (watched == m_pPanel) {
                ReleaseHeldButton();
            }
            return false;
        default:
            return false;
    }
}

bool CPanelKeys::OnKeyPress(const QKeyEvent& event) {
    const int padId = PadKeyControl(event.key(), event.modifiers());
    const int preset =
        padId != 0 ? 0 : PresetForKey(event.key(), event.modifiers(), event.nativeScanCode());
    const int id = padId != 0    ? padId
                   : preset != 0 ? kPresetButtonIds[static_cast<size_t>(preset - 1)]
                                 : 0;
    auto* button = FindControl<QAbstractButton>(m_pPanel, id);
    if (button == nullptr || !button->isEnabled()) {
        return false;
    }
    // A held key repeats, but the operator pressed once. And as with the mouse, one button of
    // the pad is down at a time.
    if (event.isAutoRepeat() || (padId != 0 && m_pHeld != nullptr)) {
        return true;
    }
    if (auto* direction = qobject_cast<CPtButton*>(button)) {
        m_pHeld = direction;
        m_nHeldKey = event.key();
        m_nHeldScanCode = event.nativeScanCode();
        direction->setDown(true);
        direction->Press();
    } else {
        button->click();
    }
    return true;
}

bool CPanelKeys::OnKeyRelease(const QKeyEvent& event) {
    // Matched by the physical key where there is one: Num Lock may have changed meanwhile.
    const bool heldKey = m_pHeld != nullptr &&
                         (event.nativeScanCode() != 0 ? event.nativeScanCode() == m_nHeldScanCode
                                                      : event.key() == m_nHeldKey);
    if (!heldKey) {
        return false;
    }
    if (!event.isAutoRepeat()) {
        ReleaseHeldButton();
    }
    return true;
}

void CPanelKeys::ReleaseHeldButton() {
    CPtButton* button = std::exchange(m_pHeld, nullptr);
    if (button == nullptr) {
        return;
    }
    button->setDown(false);
    // A disabled button gets no release from the mouse either: the link is closed by then.
    if (button->isEnabled()) {
        button->Release();
    }
}
