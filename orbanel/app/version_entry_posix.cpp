/*
 * Hangs the entry on the window as an action it owns, which calls `chosen` directly, so no native
 * event carries the choice.
 */
#include "app/version_entry.h"

#include <QAction>
#include <QWidget>

void AddVersionEntry(QWidget* window, const std::function<void(int command)>& chosen) {
    auto* entry = new QAction(VersionEntryText(), window);
    QObject::connect(entry, &QAction::triggered, window, [chosen] { chosen(kSysCommandAbout); });
    window->addAction(entry);
    // The default policy would not show the window's actions as a menu.
    window->setContextMenuPolicy(Qt::ActionsContextMenu);
}

int VersionEntryCommand(const QByteArray& /*eventType*/, const void* /*message*/) {
    return 0;
}
