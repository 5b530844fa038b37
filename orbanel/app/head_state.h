// The head's state as the panel shows it: both speed levels, the synchronisation mode and the
// preset label table. Reading it touches no widget, so CONNECT reads it on a thread of its own
// while the panel's thread takes the connection dialog down.
#pragma once

#include "common/param_memory.h"

#include <cstdint>
#include <functional>
#include <future>
#include <optional>

struct HeadState {
    // Read in this order; the reads stop at the first that fails, and what was read stays.
    std::optional<int32_t> panLevel;
    std::optional<int32_t> tiltLevel;
    std::optional<int32_t> syncMode;
    // Read once the three above were; a failed read leaves the buttons with their numbers alone.
    MemRead presetLabels;

    // Whether the head answered the reads that make a connection: the levels and the mode.
    bool Answered() const { return syncMode.has_value(); }
};

// The reads that make a connection: the levels and the mode, without the label table.
HeadState FetchConnectionState();
MemRead FetchPresetLabels();
// All of it: the label table is read once the head answered the rest.
HeadState FetchHeadState();

// What CHeadStateReader's thread reads; a test gives stand-ins.
struct HeadStateReads {
    std::function<HeadState()> connection = FetchConnectionState;
    std::function<MemRead()> presetLabels = FetchPresetLabels;
};

// The head's state read on a thread of its own, in two parts: the reads that make a connection,
// then the label table, which is by far the longest answer. The caller can show the connection
// while the table is still on its way. The thread is made before the link opens (making one takes
// milliseconds on some systems) and waits for Start; a reader never started ends it unused. The
// thread is not joined: each part is handed over as soon as it is read, and the thread ends once
// the reader has gone and the event loop is back, so that its end (slow on some systems) is
// nobody's wait and takes no time from the showing of the state.
class CHeadStateReader {
  public:
    explicit CHeadStateReader(HeadStateReads reads = {});
    // Waits for a read that was started, down to its last part; the thread itself ends once the
    // event loop is back (at once without an application object).
    ~CHeadStateReader();
    CHeadStateReader(const CHeadStateReader&) = delete;
    CHeadStateReader& operator=(const CHeadStateReader&) = delete;

    // The link is open: the reads begin. Later calls do nothing.
    void Start();
    // The levels and the mode, once read. Without a thread (none could be made, or the reads were
    // never started) they are read on the calling thread.
    HeadState ConnectionState();
    // The label table, once read, after ConnectionState found the head answering (as
    // ConnectionState, on the calling thread when there is no thread).
    MemRead PresetLabels();

  private:
    HeadStateReads m_reads;
    std::promise<bool> m_go;    // true: read; false: end unused
    std::promise<void> m_gone;  // set as the reader goes: the thread may end
    std::future<HeadState> m_connection;
    std::future<MemRead> m_presetLabels;
    bool m_bThread = false;
    bool m_bStarted = false;
};
