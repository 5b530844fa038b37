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

HeadState FetchHeadState();

// FetchHeadState (or a test's stand-in) on a thread of its own. The thread is made before the link
// opens (making one takes milliseconds on some systems) and waits for Start; a reader never started
// ends it unused. The thread is not joined: the state is handed over as soon as it is read, and the
// thread's own end (slow on some systems) is nobody's wait.
class CHeadStateReader {
  public:
    using Fetch = std::function<HeadState()>;

    explicit CHeadStateReader(Fetch fetch = FetchHeadState);
    // Waits for a read that was started and whose result was not taken.
    ~CHeadStateReader();
    CHeadStateReader(const CHeadStateReader&) = delete;
    CHeadStateReader& operator=(const CHeadStateReader&) = delete;

    // The link is open: the read begins. Later calls do nothing.
    void Start();
    // What the read found, once it is done. Without a thread (none could be made, or the read
    // was never started) the state is read on the calling thread.
    HeadState Result();

  private:
    Fetch m_fetch;
    std::promise<bool> m_go;  // true: read; false: end unused
    std::future<HeadState> m_state;
    bool m_bThread = false;
    bool m_bStarted = false;
};
