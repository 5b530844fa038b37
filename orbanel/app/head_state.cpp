#include "app/head_state.h"

#include "common/head_call.h"

#include <velomux.h>

#include <QCoreApplication>
#include <QTimer>

#include <memory>
#include <system_error>
#include <thread>
#include <utility>

HeadState FetchConnectionState() {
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
    return state;
}

MemRead FetchPresetLabels() {
    return ReadRegion(kPresetLabelTable);
}

HeadState FetchHeadState() {
    HeadState state = FetchConnectionState();
    if (state.Answered()) {
        state.presetLabels = FetchPresetLabels();
    }
    return state;
}

CHeadStateReader::CHeadStateReader(HeadStateReads reads) : m_reads(std::move(reads)) {
    std::promise<HeadState> connection;
    std::promise<MemRead> presetLabels;
    m_connection = connection.get_future();
    m_presetLabels = presetLabels.get_future();
    try {
        std::thread([reads = m_reads, go = m_go.get_future(), readerGone = m_gone.get_future(),
                     connection = std::move(connection),
                     presetLabels = std::move(presetLabels)]() mutable {
            if (!go.get()) {
                return;
            }
            const HeadState state = reads.connection();
            const bool answered = state.Answered();
            connection.set_value(state);
            presetLabels.set_value(answered ? reads.presetLabels() : MemRead{});
            // The thread's end (on some systems every loaded library is told of it) waits until
            // the caller is done showing what was read.
            readerGone.wait();
        }).detach();
        m_bThread = true;
    } catch (const std::system_error&) {
        // No thread: the parts are read on the caller's.
    }
}

CHeadStateReader::~CHeadStateReader() {
    if (!m_bStarted) {
        m_go.set_value(false);
    } else if (m_bThread && m_presetLabels.valid()) {
        // No call of the read's may overlap what the caller does next with the link.
        m_presetLabels.wait();
    }
    // The thread's end waits for the event loop too: it costs the caller's thread something even
    // then (on some systems every loaded library is told of it, one after the other), and CONNECT
    // is not over until its caller has returned. A call never made (the application ends first)
    // lets the thread go all the same, as the promise is destroyed.
    if (QCoreApplication::instance() != nullptr) {
        QTimer::singleShot(0, QCoreApplication::instance(),
                           [gone = std::make_shared<std::promise<void>>(std::move(m_gone))] {
                               gone->set_value();
                           });
    } else {
        m_gone.set_value();
    }
}

void CHeadStateReader::Start() {
    if (!m_bStarted) {
        m_bStarted = true;
        m_go.set_value(true);
    }
}

HeadState CHeadStateReader::ConnectionState() {
    if (m_bStarted && m_bThread && m_connection.valid()) {
        return m_connection.get();
    }
    return m_reads.connection();
}

MemRead CHeadStateReader::PresetLabels() {
    if (m_bStarted && m_bThread && m_presetLabels.valid()) {
        return m_presetLabels.get();
    }
    return m_reads.presetLabels();
}
