#include "app/head_state.h"

#include "common/head_call.h"

#include <velomux.h>

#include <system_error>

HeadState FetchHeadState() {
    HeadState state;
    int32_t value = 0;
    if (HeadCall(PTZ_GetMotorSpeed, PTZ_AXIS_PAN, &value) != PTZ_OK) {
        return state;
    }
    state.panLevel = value;
    if (HeadCall(PTZ_GetMotorSpeed, PTZ_AXIS_TILT, &value) != PTZ_OK) {
        return state;
    }
    state.tiltLevel = value;
    if (HeadCall(PTZ_GetPanTiltSyncMode, &value) != PTZ_OK) {
        return state;
    }
    state.syncMode = value;
    state.presetLabels = ReadRegion(kPresetLabelTable);
    return state;
}

CHeadStateReader::CHeadStateReader() {
    try {
        m_state = std::async(std::launch::async, [go = m_go.get_future()]() mutable {
            return go.get() ? FetchHeadState() : HeadState{};
        });
    } catch (const std::system_error&) {
        // No thread: Result reads on the caller's.
    }
}

CHeadStateReader::~CHeadStateReader() {
    if (!m_bStarted) {
        m_go.set_value(false);
    }
}

void CHeadStateReader::Start() {
    if (!m_bStarted) {
        m_bStarted = true;
        m_go.set_value(true);
    }
}

HeadState CHeadStateReader::Result() {
    if (m_bStarted && m_state.valid()) {
        return m_state.get();
    }
    return FetchHeadState();
}
