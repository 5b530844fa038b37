// The settings file's place and its folders. Apart from the message about a failed write
// (settings_file.cpp), so that what reads and writes the file needs no widgets.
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
    // Something else than a folder in the way (a file named Tessaro) stays as it is: mkpath
    // fails there and touches nothing.
    QDir().mkpath(SettingsFolderPath());
}

void EnsureSettingsFolderBeforeWrite(const QString& filePath) {
    if (filePath == SettingsFilePath() && !QFileInfo::exists(SettingsFolderPath())) {
        EnsureSettingsFolder();
    }
}
