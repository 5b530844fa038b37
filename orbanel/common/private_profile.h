// Reading and writing INI files in the private-profile manner that setting.ini and rimso.ini
// rely on: "[section]" lines, "key=value" lines, section and key names compared without regard
// to case, surrounding blanks ignored; where a section or a key appears twice, the first one
// counts. A UTF-8 byte order mark before the first line is not part of it. A write replaces or
// adds its keys and keeps every other line of the file (and the mark) as it was.
//
// Only a regular file of at most 16 MiB is a settings file. Anything else at the path (a named
// pipe, a device, a file far too large, one that cannot be read) reads as a missing file and is
// never replaced by a write; its kind is checked before anything is opened, so a pipe or a device
// is never opened at all. A symbolic link is written through: its target takes the new contents
// and the link stays. A writer waits at most about 2 s for another one in the same folder. The
// order of a write (lock, read, change, replace) is support::ChangeFile's.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// The value of `key` in `section`, or `defaultValue` when the file, the section or the key is
// missing. With `bufferSize` > 0 the result is cut to bufferSize - 1 bytes, as a caller's
// fixed buffer would hold it.
QString GetPrivateProfileString(const QString& section, const QString& key,
                                const QString& defaultValue, const QString& filePath,
                                int bufferSize = 0);

// The leading decimal number (optional minus sign) of the value of `key`; `defaultValue` when the
// key is missing, 0 when the value does not begin with a number.
int GetPrivateProfileInt(const QString& section, const QString& key, int defaultValue,
                         const QString& filePath);

// The non-blank lines of `section`, blanks around each line removed, in file order. With
// `bufferSize` > 0 only what fits into a buffer of that many bytes is returned, counting one
// terminator per line and one for the list (the last line that does not fit whole is cut).
QList<QByteArray> GetPrivateProfileSection(const QString& section, const QString& filePath,
                                           int bufferSize = 0);
// The same for several sections, in the order asked, from one reading of the file.
QList<QList<QByteArray>> GetPrivateProfileSections(const QStringList& sections,
                                                   const QString& filePath, int bufferSize = 0);

// Sets `key` in `section` to `value`, adding the section and the key when missing. The new file
// is written beside the old one and renamed over it, so a failed or interrupted write leaves the
// old file whole. Other processes writing the same file at the same time wait for each other:
// each write starts from the version the one before it left, so no key written by one is lost
// to another. A file that already reads as the write would leave it is not written again.
// Returns false when the file could not be written; the values then hold all the same for every
// read of that file in this process, until a write of the same key succeeds.
bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& filePath);

// Keys and their values, in the order they are set.
using ProfileEntries = QList<std::pair<QString, QString>>;

// Sets every key of `entries` in `section` as WritePrivateProfileString does, all in one
// replacement of the file: a reader, or a crash, finds all of them set or none.
bool WritePrivateProfileStrings(const QString& section, const ProfileEntries& entries,
                                const QString& filePath);

// Why the calling thread's last write returned false ("Permission denied", "not a regular file",
// "another program kept its folder locked", ...).
QString ProfileWriteError();
