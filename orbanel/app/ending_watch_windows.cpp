// The ending watch on Windows. The end of the session arrives as WM_QUERYENDSESSION and
// WM_ENDSESSION while the event loop runs; after WM_ENDSESSION Windows ends the process without
// letting the loop return, so the panel ends inside those messages. A menu loop (the window's
// system menu from Alt+Space or the title bar) takes the keyboard and the mouse from the panel
// until it closes, and a release in it never reaches the panel: entering one ends the hold.
// Alt+Space never reaches the window's own handling: the toolkit opens the system menu itself,
// without the menu loop's messages, so the key that opens it ends the hold.
#include "app/ending_watch.h"

#include "app/pad_hold.h"
#include "app/zandor_dlg.h"

#include <windows.h>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>

#include <functional>
#include <utility>

namespace {

class SessionFilter : public QAbstractNativeEventFilter {
  public:
    SessionFilter(std::function<void()> sessionEnds, std::function<void()> inputTaken)
        : m_sessionEnds(std::move(sessionEnds)), m_inputTaken(std::move(inputTaken)) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message,
                           qintptr* /*result*/) override {
        if (eventType != "windows_generic_MSG") {
            return false;
        }
        const auto* msg = static_cast<const MSG*>(message);
        switch (msg->message) {
            case WM_QUERYENDSESSION:
                // Before the answer: the end may follow at once, and the stops must be out by then.
                m_sessionEnds();
                break;
            case WM_ENDSESSION:
                if (msg->wParam != FALSE) {
                    m_sessionEnds();
                }
                break;
            case WM_ENTERMENULOOP:
                m_inputTaken();
                break;
            case WM_SYSKEYDOWN:
                // Before the toolkit sees the key and opens the menu, whose loop holds the
                // release of the key that holds the pad.
                if (msg->wParam == VK_SPACE) {
                    m_inputTaken();
                }
                break;
            case WM_SYSCOMMAND: {
                const WPARAM command = msg->wParam & 0xFFF0;
                if (command == SC_KEYMENU || command == SC_MOUSEMENU) {
                    m_inputTaken();
                }
                break;
            }
            default:
                break;
        }
        // The toolkit's own handling follows.
        return false;
    }

  private:
    std::function<void()> m_sessionEnds;
    std::function<void()> m_inputTaken;
};

}  // namespace

struct CEndingWatch::Platform {
    std::unique_ptr<SessionFilter> filter;
};

CEndingWatch::CEndingWatch(CZandorDlg* panel)
    : m_pPanel(panel), m_platform(std::make_unique<Platform>()) {
    connect(panel, &CZandorDlg::linkOpened, this, &CEndingWatch::ArmExitStops);
    m_platform->filter = std::make_unique<SessionFilter>(
        [this] {
            // Every window gets the messages, and the panel ends once.
            EndPanel();
        },
        [this] {
            // The keyboard's and the mouse's holds end as a release would; the joystick is not
            // taken by a menu and goes on.
            CPadHold& hold = m_pPanel->PadHold();
            if (hold.Holder() == PadInput::Mouse || hold.Holder() == PadInput::Key) {
                hold.Release(hold.Holder());
            }
        });
    QCoreApplication::instance()->installNativeEventFilter(m_platform->filter.get());
}

CEndingWatch::~CEndingWatch() {
    DisarmExitStops();
    QCoreApplication::instance()->removeNativeEventFilter(m_platform->filter.get());
}

void EndByCaughtSignal() {}
