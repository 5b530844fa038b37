// The part of the ending watch that every platform shares: ending the panel once, and the stops
// of a program that leaves through exit() from inside its loop.
#include "app/ending_watch.h"

#include "app/zandor_dlg.h"

#include <cstdlib>
#include <utility>

namespace {

// The panel whose motion an exit() must stop: set while a watch lives and a link has been
// opened.
CZandorDlg* g_pExitPanel = nullptr;

void StopAtExit() {
    if (CZandorDlg* panel = std::exchange(g_pExitPanel, nullptr)) {
        panel->EndAtExit();
    }
}

}  // namespace

void CEndingWatch::EndPanel() {
    if (std::exchange(m_bEnded, true)) {
        return;
    }
    // The EXIT button's own path: the stops, the dialogs closed unanswered, then the link.
    m_pPanel->reject();
}

void CEndingWatch::ArmExitStops() {
    // Registered once the link has been opened: the link library makes its state at the first
    // open, and what exit() tears down goes in the reverse order of its making, so the link is
    // still whole when the handler runs.
    static const bool registered = std::atexit(StopAtExit) == 0;
    if (registered) {
        g_pExitPanel = m_pPanel;
    }
}

void CEndingWatch::DisarmExitStops() {
    g_pExitPanel = nullptr;
}
