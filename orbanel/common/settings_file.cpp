#include "common/settings_file.h"

#include "common/message_box.h"

#include <QDir>
#include <QStandardPaths>
#include <QVariant>
#include <QWidget>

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

void ReportSettingsWriteFailure(QWidget* parent, const QString& reason) {
    // Once per panel: the mark is kept on the outermost window, which every dialog leads to.
    QWidget* root = parent;
    while (root != nullptr && root->parentWidget() != nullptr) {
        root = root->parentWidget();
    }
    constexpr char kReported[] = "settingsWriteFailureReported";
    if (root != nullptr) {
        if (root->property(kReported).toBool()) {
            return;
        }
        root->setProperty(kReported, true);
    }
    ShowMessage(parent,
                QStringLiteral("The settings could not be saved to %1: %2.\n"
                               "This choice holds until the panel ends.")
                    .arg(QDir::toNativeSeparators(SettingsFilePath()), reason),
                AppCaption(), MsgButtons::Ok, MsgIcon::Warning);
}
