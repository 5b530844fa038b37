// Where the per-user settings live: the user's documents folder, below it Tessaro/Orbanel/
// setting.ini. The documents folder is asked for afresh on every call, so nothing is cached.
#pragma once

#include <QString>

class QWidget;

// The maker folder, <documents>/Tessaro.
QString MakerFolderPath();
// The settings folder, <documents>/Tessaro/Orbanel.
QString SettingsFolderPath();
// The full path of setting.ini.
QString SettingsFilePath();

// Creates the settings folder and every folder above it that is missing, the documents folder
// included (a new account has none before its first desktop login). A failure here is silent:
// the settings then take their defaults, and the first write that fails says so.
void EnsureSettingsFolder();

// Before each write of `filePath`: when it is setting.ini, its folders are created again if they
// went while the panel runs (the operator or a clean-up removed them), as at start-up.
void EnsureSettingsFolderBeforeWrite(const QString& filePath);

// Tells the operator, the first time only for this panel, that a settings write failed
// and why; the panel goes on with the choice made. Later failures pass silently.
void ReportSettingsWriteFailure(QWidget* parent, const QString& reason);
