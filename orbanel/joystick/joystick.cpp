#include "joystick/joystick.h"

#include "common/head_name.h"
#include "common/settings_file.h"
#include "joystick/joystick_assignment.h"
#include "joystick/joystick_module.h"

CJoystick::CJoystick(QObject* parent) : QObject(parent) {
    connect(&m_pollTimer, &QTimer::timeout, this, &CJoystick::Poll);
}

CJoystick::~CJoystick() = default;

void CJoystick::Start() {
    if (m_bStarted) {
        return;
    }
    m_bStarted = true;
    Take(ReadControllerChoice(SettingsFilePath()));
}

void CJoystick::Take(const ControllerChoice& choice) {
    m_takenChoice = choice;
    TakeResult result = TakeController(m_takenChoice, HeadName());
    m_taken = std::move(result.taken);
    m_strRefusal = result.refusal;
}

void CJoystick::Retake() {
    if (!m_bStarted) {
        return;
    }
    const ControllerChoice choice = ReadControllerChoice(SettingsFilePath());
    if (HasDevice() && choice == m_takenChoice) {
        return;
    }
    // Nobody can centre a stick the panel no longer reads.
    emit commandsDecided(m_translator.StopMotions());
    // The claim goes before the next is made, so that the same controller can be taken again.
    m_taken = {};
    Take(choice);
    if (HasDevice() && m_pollTimer.isActive()) {
        m_translator.Reset();
    } else if (!HasDevice()) {
        m_pollTimer.stop();
    }
}

bool CJoystick::AnyAttached() const {
    return m_bStarted && !AttachedControllers().isEmpty();
}

void CJoystick::Run() {
    if (!HasDevice()) {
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
    if (m_taken.device->Poll() < 0) {
        // Nobody can centre a stick that is gone, so a motion it started would run on unchecked.
        emit commandsDecided(m_translator.StopMotions());
        m_taken.device->Acquire();
        return;
    }
    JoyState state;
    if (m_taken.device->GetDeviceState(&state) < 0) {
        return;
    }
    emit commandsDecided(m_translator.Translate(state, m_nAxisFunc, m_nButtonFunc));
}
