#include "app/pad_hold.h"

#include "common/head_call.h"

#include <velomux.h>

#include <utility>

bool CPadHold::Start(PadInput input, int axis, int direction) {
    if (!Take(input)) {
        return false;
    }
    // The pad stays held when the start failed: the head may have heard it all the same, and
    // only the stops can tell it otherwise.
    emit commandResult(HeadCall(PTZ_ActMotor, axis, direction));
    return true;
}

bool CPadHold::Take(PadInput input) {
    if (m_holder != PadInput::None && m_holder != input) {
        return false;
    }
    m_holder = input;
    return true;
}

void CPadHold::Release(PadInput input) {
    const bool stray = m_holder == PadInput::None && input == PadInput::Mouse;
    if (m_holder != input && !stray) {
        return;
    }
    SendStops();
}

void CPadHold::Free(PadInput input) {
    if (m_holder == input) {
        m_holder = PadInput::None;
        emit ended();
    }
}

void CPadHold::StopAll() {
    if (m_holder != PadInput::None) {
        SendStops();
    }
}

void CPadHold::SendStops() {
    // Both axes, whatever was started: the stops leave nothing running that could go wrong.
    // The hold is over before the calls, so nothing that runs meanwhile sees it as held.
    const bool wasHeld = std::exchange(m_holder, PadInput::None) != PadInput::None;
    const int tilt = HeadCall(PTZ_StopMotor, PTZ_AXIS_TILT);
    const int pan = HeadCall(PTZ_StopMotor, PTZ_AXIS_PAN);
    emit commandResult(tilt != PTZ_OK ? tilt : pan);
    if (wasHeld) {
        emit ended();
    }
}
