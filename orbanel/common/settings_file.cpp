#include "common/settings_file.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString DocumentsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

}  // namespace

QString MakerFolderPath() {
    return DocumentsFolder() + QStringLiteral("/Tessaro");
}

QString SettingsFolderPath() {
    return MakerFolderPath() + QStringLiteral("/Orbanel");
}

QString SettingsFilePath() {
    return SettingsFolderPath() + QStringLiteral("/setting.ini");
}

void EnsureSettingsFolder() {
    // Anything already at a path counts as present (also a plain file); mkdir, never mkpath, so
    // a missing documents folder is not conjured up.
    const QString maker = MakerFolderPath();
    if (!QFileInfo::exists(maker) && !QDir().mkdir(maker)) {
        return;
    }
    const QString folder = SettingsFolderPath();
    if (!QFileInfo::exists(folder)) {
        QDir().mkdir(folder);
    }
}
