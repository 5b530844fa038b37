/*
 * Puts a virtual SDL joystick under the panel and steps its polling by hand, so that a test
 * decides what each poll reads. A test sets axes and buttons, calls tick() or ticks(), and
 * compares the frames the simulated head received with those built by the helpers here.
 * connectJoystick() has to come first: it checks that the panel polls the stick and then slows the
 * panel's own timer, unless the test wants it real.
 */
#include "joystick_fixture.h"

#include "joystick/joystick_module.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QTest>
#include <QTimerEvent>

#include <SDL.h>

namespace {

constexpr int kAxes = 3;
constexpr int kButtons = 12;
constexpr int kPollMs = 33;
// Long enough that the panel's own timer never fires while a test steps the poll by hand.
constexpr int kManualTimerMs = 3600 * 1000;

}  // namespace

VirtualJoystick::VirtualJoystick() {
    EXPECT_EQ(StartJoystickLayer(), 0) << SDL_GetError();
    attach();
}

VirtualJoystick::~VirtualJoystick() {
    detach();
}

void VirtualJoystick::attach() {
    const int index =
        SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, kAxes, kButtons, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    // The index can shift as devices come and go; the instance id does not, so detach() searches
    // by it.
    m_id = SDL_JoystickGetDeviceInstanceID(index);
    m_pJoystick = SDL_JoystickOpen(index);
    ASSERT_NE(m_pJoystick, nullptr) << SDL_GetError();
}

void VirtualJoystick::detach() {
    // Lets the destructor detach again after a test has already unplugged the stick.
    if (m_pJoystick == nullptr) {
        return;
    }
    SDL_JoystickClose(m_pJoystick);
    m_pJoystick = nullptr;
    for (int index = 0; index < SDL_NumJoysticks(); ++index) {
        if (SDL_JoystickGetDeviceInstanceID(index) == m_id) {
            EXPECT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
            break;
        }
    }
    m_id = -1;
}

QString VirtualJoystick::name() const {
    const char* name = m_pJoystick != nullptr ? SDL_JoystickName(m_pJoystick) : nullptr;
    return QString::fromUtf8(name != nullptr ? name : "");
}

void VirtualJoystick::setAxis(int axis, int position) {
    ASSERT_NE(m_pJoystick, nullptr);
    ASSERT_TRUE(position >= 0 && position <= 65535) << position;
    // 0..65535 becomes SDL's -32768..32767, so 32768 is SDL's 0 and 65535 its 32767.
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(m_pJoystick, axis, static_cast<Sint16>(position - 32768)),
              0)
        << SDL_GetError();
}

void VirtualJoystick::setButton(int button, bool pressed) {
    ASSERT_NE(m_pJoystick, nullptr);
    ASSERT_EQ(SDL_JoystickSetVirtualButton(m_pJoystick, button - 1, pressed ? 1 : 0), 0)
        << SDL_GetError();
}

headsim::Bytes ActMotor(uint8_t axis, uint8_t direction) {
    return RequestFrame(0x83, {axis, direction});
}

headsim::Bytes StopMotor(uint8_t axis) {
    return RequestFrame(0x84, {axis});
}

headsim::Bytes SetMotorSpeed(uint8_t axis, uint8_t level) {
    return RequestFrame(0x86, {axis, level});
}

headsim::Bytes MoveUserHP() {
    return RequestFrame(0x8F);
}

headsim::Bytes MovePresetPos(uint8_t preset) {
    return RequestFrame(0x92, {preset});
}

void PickEntry(QComboBox* box, int index) {
    ASSERT_TRUE(index >= 0 && index < box->count());
    // Steps one arrow key at a time, going down from -1 when nothing is selected; the check inside
    // ends the loop if a key changes nothing.
    while (box->currentIndex() != index) {
        const int before = box->currentIndex();
        QTest::keyClick(box, before < index ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_NE(box->currentIndex(), before) << "the arrow keys do not move the selection";
    }
}

void JoystickTest::connectJoystick(bool realTimer) {
    connectSerial();
    ASSERT_TRUE(panel().HasJoystick()) << "the panel did not take the virtual joystick";
    ASSERT_TRUE(panel().JoystickPollTimer().isActive());
    ASSERT_EQ(panel().JoystickPollTimer().interval(), kPollMs);
    ASSERT_TRUE(control(IDC_JOYSTICK)->isEnabled());
    if (!realTimer) {
        panel().JoystickPollTimer().setInterval(kManualTimerMs);
    }
}

void JoystickTest::tick() {
    QTimer& timer = panel().JoystickPollTimer();
    ASSERT_TRUE(timer.isActive()) << "the poll timer is not running";
    // QTimer fires only for its own id, and setInterval() on a running timer changes that id, so
    // it is asked for on each tick.
    QTimerEvent event(timer.timerId());
    QCoreApplication::sendEvent(&timer, &event);
}

std::vector<headsim::Bytes> JoystickTest::ticks(int count) {
    // Frames from before the call are dropped, so the result holds only what these ticks sent.
    head.clearRequests();
    for (int i = 0; i < count; ++i) {
        tick();
    }
    return requests();
}
