#include "app/head_state.h"

#include "common/head_call.h"

#include <velomux.h>

#include <system_error>
#include <thread>
#include <utility>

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

CHeadStateReader::CHeadStateReader(Fetch fetch) : m_fetch(std::move(fetch)) {
    std::promise<HeadState> state;
    m_state = state.get_future();
    try {
        std::thread([fetch = m_fetch, go = m_go.get_future(), state = std::move(state)]() mutable {
            if (go.get()) {
                state.set_value(fetch());
            }
        }).detach();
        m_bThread = true;
    } catch (const std::system_error&) {
        // No thread: Result reads on the caller's.
    }
}

CHeadStateReader::~CHeadStateReader() {
    if (!m_bStarted) {
        m_go.set_value(false);
    } else if (m_bThread && m_state.valid()) {
        // No call of the read's may overlap what the caller does next with the link.
        m_state.wait();
    }
}

void CHeadStateReader::Start() {
    if (!m_bStarted) {
        m_bStarted = true;
        m_go.set_value(true);
    }
}

HeadState CHeadStateReader::Result() {
    if (m_bStarted && m_bThread && m_state.valid()) {
        return m_state.get();
    }
    return m_fetch();
}
