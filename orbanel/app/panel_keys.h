// The panel from the keyboard. The numeric keypad holds a direction button down for as long as
// its key is held (7 8 9 / 4 6 / 1 2 3 as the pad lies, 5 is HOME); Ctrl+1 … Ctrl+9 and Ctrl+0
// recall presets 1 to 10, Ctrl+Shift+1 … Ctrl+Shift+6 presets 11 to 16. A key does what its
// button does and nothing while the button is disabled; every other key is left to the focused
// control.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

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
// The keys as tooltips and the README spell them: "Keypad 7", "Ctrl+Shift+1"; empty for a
// control without a key.
QString PadKeyText(int controlId);
QString PresetKeyText(int preset);

class CPanelKeys : public QObject {
    Q_OBJECT

  public:
    // Watches the keys that reach the window `panel` (whose child it becomes) while it lives.
    explicit CPanelKeys(QWidget* panel);
    ~CPanelKeys() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool OnKeyPress(const QKeyEvent& event);
    bool OnKeyRelease(const QKeyEvent& event);
    // The held key is up, or the window lost the keyboard while it was down: the same stops as
    // a release of the mouse.
    void ReleaseHeldButton();

    QWidget* m_pPanel;
    QPointer<CPtButton> m_pHeld;  // the direction button a held key keeps down
    int m_nHeldKey = 0;
    quint32 m_nHeldScanCode = 0;
};
