#include "common/settings_file.h"

#include "common/message_box.h"

#include <QDir>
#include <QVariant>
#include <QWidget>

namespace {

// `path` as the operator reads it in a message. The text layout may break a line after a colon,
// and "C:" alone at a line's end reads as a whole path: a word joiner after a drive's colon keeps
// the drive with the folders. Breaks at separators and blanks, which a long path needs, stay.
QString ShownPath(const QString& path) {
    QString shown = QDir::toNativeSeparators(path);
    for (qsizetype colon = shown.indexOf(QLatin1Char(':')); colon >= 0;
         colon = shown.indexOf(QLatin1Char(':'), colon + 1)) {
        if (colon + 1 < shown.size() &&
            (shown[colon + 1] == QLatin1Char('\\') || shown[colon + 1] == QLatin1Char('/'))) {
            shown.insert(colon + 1, QChar(0x2060));
        }
    }
    return shown;
}

}  // namespace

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
                    .arg(ShownPath(SettingsFilePath()), reason),
                AppCaption(), MsgButtons::Ok, MsgIcon::Warning);
}
