// The ending watch on Windows.
#include "app/ending_watch.h"

#include "app/zandor_dlg.h"

struct CEndingWatch::Platform {};

CEndingWatch::CEndingWatch(CZandorDlg* panel)
    : m_pPanel(panel), m_platform(std::make_unique<Platform>()) {
    connect(panel, &CZandorDlg::linkOpened, this, &CEndingWatch::ArmExitStops);
}

CEndingWatch::~CEndingWatch() {
    DisarmExitStops();
}

void EndByCaughtSignal() {}
