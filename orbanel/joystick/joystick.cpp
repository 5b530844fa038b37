#include "joystick/joystick.h"

#include "common/settings_file.h"
#include "joystick/joy_device.h"
#include "joystick/joystick_assignment.h"

CJoystick::CJoystick(QObject* parent) : QObject(parent) {
    connect(&m_pollTimer, &QTimer::timeout, this, &CJoystick::Poll);
}

CJoystick::~CJoystick() = default;

void CJoystick::Start() {
    if (m_bStarted) {
        return;
    }
    m_bStarted = true;
    m_pDevice = OpenFirstJoystick();
}

void CJoystick::Run() {
    if (!m_pDevice) {
        return;
    }
    m_translator.Reset();
    LoadAssignment();
    m_pollTimer.start(kPollMs);
}

void CJoystick::Halt() {
    m_pollTimer.stop();
}

void CJoystick::LoadAssignment() {
    const QString file = SettingsFilePath();
    for (int slot = 0; slot < kJoyAssignmentCount; ++slot) {
        int& code = slot < kJoyFirstButtonSlot
                        ? m_nAxisFunc[static_cast<size_t>(slot)]
                        : m_nButtonFunc[static_cast<size_t>(slot - kJoyFirstButtonSlot)];
        code = ReadJoyAssignment(slot, file);
    }
}

void CJoystick::Poll() {
    if (m_pDevice->Poll() < 0) {
        // Nobody can centre a stick that is gone, so a motion it started would run on unchecked.
        emit commandsDecided(m_translator.StopMotions());
        m_pDevice->Acquire();
        return;
    }
    JoyState state;
    if (m_pDevice->GetDeviceState(&state) < 0) {
        return;
    }
    emit commandsDecided(m_translator.Translate(state, m_nAxisFunc, m_nButtonFunc));
}
