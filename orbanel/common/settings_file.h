// Where the per-user settings live: the user's documents folder, below it Tessaro/Orbanel/
// setting.ini. The documents folder is asked for afresh on every call, so nothing is cached.
#pragma once

#include <QString>

// The maker folder, <documents>/Tessaro.
QString MakerFolderPath();
// The settings folder, <documents>/Tessaro/Orbanel.
QString SettingsFolderPath();
// The full path of setting.ini.
QString SettingsFilePath();

// Creates the maker folder and the settings folder when missing, and nothing above them. Any
// failure is silent: the settings then simply take their defaults.
void EnsureSettingsFolder();
