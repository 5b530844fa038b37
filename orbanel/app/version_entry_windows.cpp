// The entry in the window's system menu. The toolkit opens that menu itself for Alt+Space and
// hands the chosen command straight to its window procedure as WM_SYSCOMMAND, past the
// application's native event filters and any subclassing of the window: only the window's own
// native events see it, as they see the choice from the title bar's menu.
#include "app/version_entry.h"

#include <windows.h>

#include <QWidget>

#include <string>

void AddVersionEntry(QWidget* window, const std::function<void(int command)>& /*chosen*/) {
    const HMENU menu = GetSystemMenu(reinterpret_cast<HWND>(window->winId()), FALSE);
    if (menu == nullptr) {
        return;  // a window without a system menu has no place for the entry
    }
    const std::wstring text = VersionEntryText().toStdWString();
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kSysCommandAbout, text.c_str());
}

int VersionEntryCommand(const QByteArray& eventType, const void* message) {
    if (eventType != "windows_generic_MSG") {
        return 0;
    }
    const auto* msg = static_cast<const MSG*>(message);
    if (msg->message != WM_SYSCOMMAND || (msg->wParam & 0xFFF0) != kSysCommandAbout) {
        return 0;
    }
    return static_cast<int>(msg->wParam);
}
