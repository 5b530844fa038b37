// Replacing a whole file so that neither a reader nor a crash ever finds it half written.
#pragma once

#include <QByteArray>
#include <QString>

// Writes `contents` into a new file beside `filePath` and renames it over `filePath`, so that
// whenever the process dies, `filePath` is the old file or the new one. The new file takes the
// old one's permissions.
//
// The temporary files are named `filePath` + ".tmp-" + six letters or digits, and each is locked
// by its writer until it is renamed or removed. One that nobody holds was left by a writer that
// died; the next replace of the same file removes it, while those that live writers (in any
// process) are still filling stay alone.
//
// False when the new file could not be written; `filePath` is then untouched.
bool ReplaceFileContents(const QString& filePath, const QByteArray& contents);
