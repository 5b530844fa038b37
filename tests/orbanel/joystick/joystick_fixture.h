// Set-up for the joystick tests: the panel fixture with a virtual game controller attached
// before the panel starts, and the poll driven one tick at a time.
#pragma once

#include "panel_fixture.h"

#include <QString>

#include <SDL_joystick.h>

// A controller with the axes X, Y, Z and twelve buttons, all centred and released, attached
// for as long as the object lives (or until detach()).
class VirtualJoystick {
  public:
    VirtualJoystick();
    ~VirtualJoystick();
    VirtualJoystick(const VirtualJoystick&) = delete;
    VirtualJoystick& operator=(const VirtualJoystick&) = delete;

    // axis 0..2 (X, Y, Z), position 0..65535 as the panel reads it.
    void setAxis(int axis, int position);
    // button 1..12.
    void setButton(int button, bool pressed);
    // Unplugs the controller; attach() plugs the same model in again, centred and released.
    void detach();
    void attach();
    // The name the system gives it, as JOY STICK lists it.
    QString name() const;

  private:
    SDL_JoystickID m_id = -1;
    SDL_Joystick* m_pJoystick = nullptr;
};

enum : int { kAxisX = 0, kAxisY = 1, kAxisZ = 2 };
inline constexpr int kLeftOrUp = 0;         // the minimum end
inline constexpr int kRightOrDown = 65535;  // the maximum end
inline constexpr int kCentre = 32768;

// Request frames of the joystick's commands.
headsim::Bytes ActMotor(uint8_t axis, uint8_t direction);
headsim::Bytes StopMotor(uint8_t axis);
headsim::Bytes SetMotorSpeed(uint8_t axis, uint8_t level);
headsim::Bytes MoveUserHP();
headsim::Bytes MovePresetPos(uint8_t preset);

class QComboBox;
// Moves the selection of `box` to list entry `index` with the arrow keys, as an operator would.
void PickEntry(QComboBox* box, int index);

class JoystickTest : public PanelTest {
  protected:
    // CONNECT over COM1; the panel must then poll every 33 ms. From here on the test decides when
    // a tick happens (tick()), unless `realTimer` keeps the panel's own timer going.
    void connectJoystick(bool realTimer = false);
    // One timer tick of the panel, as its running poll timer delivers it.
    void tick();
    // `count` ticks; returns the requests they sent.
    std::vector<headsim::Bytes> ticks(int count);

    VirtualJoystick stick;
};
