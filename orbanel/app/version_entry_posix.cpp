#include "app/version_entry.h"

#include <QAction>
#include <QWidget>

#include <utility>

void AddVersionEntry(QWidget* window, std::function<void(int command)> chosen) {
    auto* entry = new QAction(VersionEntryText(), window);
    QObject::connect(entry, &QAction::triggered, window,
                     [chosen = std::move(chosen)] { chosen(kSysCommandAbout); });
    window->addAction(entry);
    window->setContextMenuPolicy(Qt::ActionsContextMenu);
}
