// The entry in the window's system menu. The toolkit opens that menu itself for Alt+Space and
// hands the chosen command to the window as WM_SYSCOMMAND, as the title bar's menu does: both
// reach the native event filter before any handling of the toolkit's.
#include "app/version_entry.h"

#include <windows.h>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QWidget>

#include <string>
#include <utility>

namespace {

class VersionEntryFilter : public QObject, public QAbstractNativeEventFilter {
  public:
    VersionEntryFilter(QWidget* window, std::function<void(int)> chosen)
        : QObject(window),
          m_window(reinterpret_cast<HWND>(window->winId())),
          m_chosen(std::move(chosen)) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~VersionEntryFilter() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    VersionEntryFilter(const VersionEntryFilter&) = delete;
    VersionEntryFilter& operator=(const VersionEntryFilter&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override {
        if (eventType != "windows_generic_MSG") {
            return false;
        }
        const auto* msg = static_cast<const MSG*>(message);
        if (msg->hwnd != m_window || msg->message != WM_SYSCOMMAND ||
            (msg->wParam & 0xFFF0) != kSysCommandAbout) {
            return false;
        }
        // The dialog runs a loop of its own: not inside the window's message handling.
        const int command = static_cast<int>(msg->wParam);
        QMetaObject::invokeMethod(
            this, [this, command] { m_chosen(command); }, Qt::QueuedConnection);
        *result = 0;
        return true;
    }

  private:
    HWND m_window;
    std::function<void(int)> m_chosen;
};

}  // namespace

void AddVersionEntry(QWidget* window, std::function<void(int command)> chosen) {
    auto* filter = new VersionEntryFilter(window, std::move(chosen));
    const HMENU menu = GetSystemMenu(reinterpret_cast<HWND>(window->winId()), FALSE);
    if (menu == nullptr) {
        // A window without a system menu has no place for the entry.
        delete filter;
        return;
    }
    const std::wstring text = VersionEntryText().toStdWString();
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kSysCommandAbout, text.c_str());
}
