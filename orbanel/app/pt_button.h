// A direction pad button: the head moves while the left mouse button is held on it. The press
// starts the motion of the button's axis or axes, the release stops tilt and then pan; so does
// the button's window going inactive or out of sight while the button is held. A click
// from the keyboard (Space, Enter), the right button or the second press of a double-click starts
// nothing; the numeric keypad's keys stand for the left button (CPanelKeys). The motions go
// through the panel's pad hold, so that one input drives the pad at a time.
#pragma once

#include "app/pad_hold.h"

#include <QPushButton>

class CPtButton : public QPushButton {
    Q_OBJECT

  public:
    CPtButton(int nButtonID, CPadHold* hold, QWidget* parent);

    // What a press and a release of the left button do, also for the keys that stand for it.
    // Press is false when another input holds the pad, and then nothing was sent.
    bool Press(PadInput input = PadInput::Mouse);
    void Release(PadInput input = PadInput::Mouse);

    int m_nButtonID;

  signals:
    // The operator pressed the button to move the head (also when the command failed).
    void motionPressed();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // Watches the button's window: going inactive or out of sight ends the mouse's hold, since
    // its release may then never come.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The second press of a double-click arrives as an ordinary press before the double-click
    // event, so it is recognised by its time and place relative to the previous press.
    bool IsSecondOfDoubleClick(const QMouseEvent* event);

    CPadHold* m_pHold;
    bool m_bMouseHolds = false;  // the left button's press on this button started a motion
    // The hold ended before the left button came up (the window lost the input, the panel
    // ended): the release that may still come is not the operator's letting go.
    bool m_bLetGo = false;
    bool m_bFirstPress = false;
    quint64 m_nPressTime = 0;
    QPointF m_ptPress;
};

// The motion a pad button starts: axis code and direction value. False for an identifier that
// is not a pad arrow.
bool PadMotion(int buttonId, int* axis, int* direction);
