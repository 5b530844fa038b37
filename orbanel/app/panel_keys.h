// The panel from the keyboard. The numeric keypad holds a direction button down for as long as
// its key is held (7 8 9 / 4 6 / 1 2 3 as the pad lies, 5 is HOME); Ctrl+1 … Ctrl+9 and Ctrl+0
// recall presets 1 to 10, Ctrl+Shift+1 … Ctrl+Shift+6 presets 11 to 16. A key does what its
// button does and nothing while the button is disabled; every other key is left to the focused
// control.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class CPadHold;
class CPtButton;
class QKeyEvent;
class QWidget;

// The pad control (the eight arrows, HOME in the middle) that a key of the numeric keypad stands
// for, or 0.
int PadKeyControl(int key, Qt::KeyboardModifiers modifiers);
// The preset (1..16) that a key combination recalls, or 0. The digit is the key's place in the
// row of digits, whatever the layout prints on it: with Shift many layouts report another symbol
// (Ctrl+Shift+1 as Ctrl+Shift+!), and some need Shift for the digits themselves.
int PresetForKey(int key, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode);
// The keys as the tooltips and docs/panel.md spell them: "Keypad 7", "Ctrl+Shift+1"; empty for a
// control without a key.
QString PadKeyText(int controlId);
QString PresetKeyText(int preset);

class CPanelKeys : public QObject {
    Q_OBJECT

  public:
    // Watches the keys that reach the window `panel` (whose child it becomes) while it lives;
    // the motions of held keys go through `hold`.
    CPanelKeys(QWidget* panel, CPadHold* hold);
    ~CPanelKeys() override;

    // How long after a release of the held key a press of the same key still counts as the
    // window system's repeat, not as the operator's new press.
    static constexpr int kRepeatGapMs = 30;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool OnKeyPress(const QKeyEvent& event);
    bool OnKeyRelease(const QKeyEvent& event);
    bool IsHeldKey(const QKeyEvent& event) const;
    // Whether `event` takes the keyboard (or the pointer) from the panel while a key is held: a
    // context menu, a menu or a box that opens, the panel losing the keyboard or going away.
    bool TakesTheKeyboard(const QObject* watched, const QEvent& event) const;
    // The held key is up, or something else took the keyboard while it was down: the same
    // stops as a release of the mouse.
    void ReleaseHeldButton();
    // The key no longer holds anything (also when the panel stopped the motion elsewhere).
    void ForgetHeldButton();

    QWidget* m_pPanel;
    CPadHold* m_pHold;
    bool m_bKeyHeld = false;      // a key acted and was not yet seen released
    QPointer<CPtButton> m_pHeld;  // the direction button a held key keeps down
    int m_nHeldKey = 0;
    quint32 m_nHeldScanCode = 0;
    // Runs from a release of the held key until it counts as the operator's; a press of the
    // same key before then was the window system repeating it.
    QTimer m_releaseTimer;
};
