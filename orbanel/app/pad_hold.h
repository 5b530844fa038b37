// Who drives the head's motion from the panel: one pad input at a time (the mouse on an arrow, a
// key of the numeric keypad, the joystick), and a motion never outlives the operator's hold. The
// direction buttons, the keys and the joystick start and stop their motions here; whatever
// closes the panel or takes the keyboard ends the hold here too.
#pragma once

#include <QObject>

enum class PadInput { None, Mouse, Key, Joystick };

class CPadHold : public QObject {
    Q_OBJECT

  public:
    explicit CPadHold(QObject* parent) : QObject(parent) {}

    // Starts the motion `axis`/`direction` for `input`. False, with nothing sent, while another
    // input holds the pad.
    bool Start(PadInput input, int axis, int direction);
    // Takes the pad for `input` without sending anything (the joystick sends per axis itself).
    bool Take(PadInput input);
    // The operator let go of `input`: tilt, then pan are stopped. The mouse stops also when
    // its press started nothing (the second press of a double-click); nothing is sent while
    // another input holds the pad, whose motion that would end.
    void Release(PadInput input);
    // Gives the pad back without sending (the joystick stopped its axes itself).
    void Free(PadInput input);
    // Whatever holds the pad stops now: the panel ends, the link closes.
    void StopAll();

    PadInput Holder() const { return m_holder; }

  signals:
    // The library's result of each command sent: a start, or the pair of stops.
    void commandResult(int result);
    // The hold ended, however it ended; a key or button that still looks held lets go.
    void ended();

  private:
    void SendStops();

    PadInput m_holder = PadInput::None;
};
