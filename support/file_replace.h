// Files that the panel's settings and the tool's saved programs live in, handled so that nothing
// at the path is ever lost or mistaken for a file: only regular files are read or replaced, a
// replacement is atomic (a reader, or a crash, finds the old file or the new one, never a part),
// a symbolic link is written through to its target and stays, and the file keeps its mode.
// On Windows paths are UTF-8; device names (NUL, COM1, \\.\...) are refused like devices, a
// symbolic link or junction at the path is refused rather than followed (it may lead to a
// device), and the file keeps its hidden and system attributes.
//
// Failures are reported as a FileError: an errno value, or one of the values below for what the
// system has no number for (on Windows also a system error code without an errno counterpart,
// kept above the errno values). DescribeFileError gives the sentence for a message: on Windows
// the system's own wording, also for the errno values.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace support {

using FileError = int;  // 0: none
// Something other than a regular file (a named pipe, a device, a socket) stands at the path.
inline constexpr FileError kNotRegularFile = -1;
// Another writer held the folder for the whole of the wait.
inline constexpr FileError kFolderBusy = -2;
// More bytes than the caller allows.
inline constexpr FileError kFileTooLarge = -3;

std::string DescribeFileError(FileError error);
// The system's sentence for an error number of its own (the platform's part of the above).
std::string DescribeSystemFileError(FileError error);

// The whole contents of the regular file at `path` (symbolic links followed), at most `maxBytes`.
// The kind is checked before the file is opened, so a named pipe or a device is never opened,
// not even briefly. A missing file is nullopt with ENOENT (or ENOTDIR) in `error`.
std::optional<std::string> ReadRegularFile(const std::string& path, size_t maxBytes,
                                           FileError* error);

// The file that a replacement of `path` takes the place of: `path` itself, or where its symbolic
// links lead. A link to nowhere leads to the file it names, which the replacement then creates.
std::string ReplacementTarget(const std::string& path);

// How long a writer waits for another one that holds the folder.
inline constexpr std::chrono::milliseconds kFolderLockWait{2000};

// An exclusive lock on the folder of a file, held from before the file is read until after its
// replacement is in place, so that two writers changing different parts of one file never start
// from the same old contents. A folder whose file system has no locks is written unlocked.
class FolderWriteLock {
  public:
    explicit FolderWriteLock(const std::string& filePath,
                             std::chrono::milliseconds wait = kFolderLockWait);
    ~FolderWriteLock();
    FolderWriteLock(const FolderWriteLock&) = delete;
    FolderWriteLock& operator=(const FolderWriteLock&) = delete;

    // kFolderBusy when another writer kept the folder for the whole wait; the caller must not
    // write then.
    FileError error() const { return error_; }

  private:
    // What holds the lock: the folder's file descriptor, or on Windows the handle of the lock
    // file in it; -1 when nothing does.
    std::intptr_t handle_ = -1;
    FileError error_ = 0;
};

// Writes `contents` to a new file beside `filePath` (taken as it is: see ReplacementTarget) and
// renames it over `filePath`. Refuses, untouched, anything at `filePath` that is not a regular
// file (EISDIR for a folder), and a file that is read-only (EACCES): one without any write
// permission, or one the process may not write, as Windows refuses to replace a file marked
// read-only. The new file takes the old one's mode, or the process's default.
//
// The temporary files are named "." + the file's name + "." + `owner` + "-partial-" + ten
// letters and digits, and each is locked by its writer until it is renamed or removed. One that
// nobody holds was left by a writer of `owner` that died; the next replacement of the same file
// removes it. No other name is ever removed.
FileError ReplaceFileContents(const std::string& filePath, std::string_view contents,
                              std::string_view owner);

// What a change makes of a file's contents: the new contents, or nullopt to leave the file as it
// is.
using ChangeContents = std::function<std::optional<std::string>(const std::string& current)>;

// The whole of a change to a file, in this order: ReplacementTarget, FolderWriteLock, the file
// read (at most `maxBytes`; a missing file reads as empty, anything else that cannot be read is
// refused untouched with its reason), `change`, ReplaceFileContents, the lock let go. Two
// writers that change different parts of one file so never start from the same old contents.
FileError ChangeFile(const std::string& path, size_t maxBytes, const ChangeContents& change,
                     std::string_view owner);

// The same with `contents` in place of whatever the file holds, which is not read.
FileError SaveFile(const std::string& path, std::string_view contents, std::string_view owner);

}  // namespace support
