// The platform's part of file_replace.h: single steps on one file or folder, each reporting its
// failure as a FileError. The order they are taken in, and what happens when one fails, is
// file_replace.cpp's alone. One implementation per platform: file_replace_posix.cpp and
// file_replace_windows.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/file_replace.h"

namespace support::platform {

// An open file: a file descriptor, or a Windows handle. -1 when nothing is open.
using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

// A path's folder (a path that names it, "." for a bare name) and its last part.
std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);
// `name` in `folder`.
std::string Join(const std::string& folder, const std::string& name);

// Opens the regular file at `path` for reading, without blocking and without opening anything
// else: the kind is checked before the open, and again on what was opened (the path may have
// been swapped in between).
FileError OpenRegularFile(const std::string& path, FileHandle* file);
FileError SizeOf(FileHandle file, uint64_t* size);
// Reads at most `size` bytes; `*got` is 0 at the end of the file.
FileError ReadSome(FileHandle file, char* buffer, size_t size, size_t* got);
void Close(FileHandle file);

// What a replacement keeps of the file it replaces (its mode, or its attributes); opaque here.
using KeptTraits = uint32_t;

// Whether a replacement may take the place of what stands at `path` (a last link not followed):
// 0 for nothing at all (`kept` stays empty) or a regular file that may be written (`kept` is
// what the new file keeps of it); else the refusal (EISDIR, kNotRegularFile, EACCES for a file
// that is read-only, ...).
FileError CheckReplaceable(const std::string& path, std::optional<KeptTraits>* kept);

// Creates a new file at `path`, held by this writer alone until Close (a lock, or a handle that
// shares nothing), with the traits `kept`, or the defaults without them. EEXIST when the name is
// taken, also when another writer's clean-up took the file before it was held.
FileError CreateHeldFile(const std::string& path, std::optional<KeptTraits> kept, FileHandle* file);
// Writes all of `contents`.
FileError WriteAll(FileHandle file, std::string_view contents);
// On the disk before the call returns.
FileError Flush(FileHandle file);
// Renames `from` over `to`, in one step.
FileError RenameOver(const std::string& from, const std::string& to);
void Remove(const std::string& path);

// The names in `folder`; empty when it cannot be listed.
std::vector<std::string> EntryNames(const std::string& folder);
// Removes the regular file at `path` when no writer holds it (see CreateHeldFile).
void RemoveIfUnheld(const std::string& path);

enum class FolderLockAttempt { kTaken, kHeldByAnother, kNotPossible };
// One attempt, without waiting, at the exclusive lock on the folder of `filePath`. kNotPossible
// when the folder has no locks, or cannot be opened (the write that follows says why).
FolderLockAttempt TryLockFolder(const std::string& filePath, FileHandle* lock);
void Unlock(FileHandle lock);

}  // namespace support::platform
