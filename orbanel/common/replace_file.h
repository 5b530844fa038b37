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
// `filePath` is taken as it is: a caller that wants a symbolic link kept passes its target (see
// ReplacementTarget). False when the new file could not be written; `filePath` is then
// untouched.
bool ReplaceFileContents(const QString& filePath, const QByteArray& contents);

// The file that a replacement of `filePath` must take the place of: `filePath` itself, or where
// its symbolic links lead (a settings file kept in another folder and linked into this one), so
// that the link stays and its target takes the new contents. A link to nowhere leads to the
// file it names, which the replacement then creates.
QString ReplacementTarget(const QString& filePath);

// An exclusive lock on the folder of a file, held from before the file is read until after its
// replacement is renamed into place, so that two processes changing different parts of the same
// file never base their new contents on the same old one. A lock on the folder, because the file
// itself is a different one after every replacement. Where the folder cannot be locked (a file
// system without locks), writers go on unlocked, as they would have without it.
class FolderWriteLock {
  public:
    explicit FolderWriteLock(const QString& filePath);
    ~FolderWriteLock();
    FolderWriteLock(const FolderWriteLock&) = delete;
    FolderWriteLock& operator=(const FolderWriteLock&) = delete;

  private:
    int m_fd = -1;
};
