// The Windows steps of a save: UTF-8 paths to the W functions, handles that share nothing with
// other writers, a lock file per folder, MoveFileEx.
#include "support/file_replace_platform.h"

#include "support/windows_files.h"

#include <windows.h>

#include <cerrno>

namespace support {
namespace {

// The file a writer holds open for itself alone while the folder is its own. Nobody ever writes
// it; it goes when the last handle to it closes, also when its writer dies.
constexpr char kFolderLockName[] = ".folder-write-lock";
// The attributes a replacement carries over from the file it replaces.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

size_t LastSeparator(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    if (slash == std::string::npos && path.size() >= 2 && path[1] == ':') {
        return 1;  // "C:name": the current folder of drive C
    }
    return slash;
}

HANDLE Handle(platform::FileHandle file) {
    return reinterpret_cast<HANDLE>(file);
}

FileError LastFileError() {
    return FileErrorFromSystem(GetLastError());
}

// `path` for the W functions. nullopt, with the error, for what is no file's name: text that is
// not UTF-8, and the names of devices, which the system reports as existing files.
std::optional<std::wstring> FilePath(const std::string& path, FileError* error) {
    auto wide = WideFromUtf8(path);
    if (!wide) {
        *error = EILSEQ;
        return std::nullopt;
    }
    if (wide->empty()) {
        *error = ENOENT;
        return std::nullopt;
    }
    if (NamesDevice(*wide)) {
        *error = kNotRegularFile;
        return std::nullopt;
    }
    return wide;
}

// Whether what `file` was opened as is a regular file: the path may have been swapped since its
// kind was checked.
FileError OpenedKind(HANDLE file) {
    if (GetFileType(file) != FILE_TYPE_DISK) {
        return kNotRegularFile;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file, &information)) {
        return LastFileError();
    }
    return (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EISDIR : 0;
}

}  // namespace

std::string DescribeSystemFileError(FileError error) {
    return SystemMessage(SystemCodeOf(error));
}

std::string ReplacementTarget(const std::string& path) {
    // Links at the path are refused, not followed (see the top of file_replace.h).
    return path;
}

namespace platform {

// The folder of `path` as a path that names it; a drive's root keeps its separator.
std::string FolderOf(const std::string& path) {
    const size_t slash = LastSeparator(path);
    if (slash == std::string::npos) {
        return ".";
    }
    if (slash == 1 && path[1] == ':') {
        return path.substr(0, 2);
    }
    const bool root = slash == 0 || (slash == 2 && path[1] == ':');
    return path.substr(0, root ? slash + 1 : slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = LastSeparator(path);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty() || IsSeparator(folder.back()) || folder.back() == ':') {
        return folder + name;
    }
    return folder + '\\' + name;
}

FileError OpenRegularFile(const std::string& path, FileHandle* file) {
    FileError error = 0;
    const auto wide = FilePath(path, &error);
    if (!wide) {
        return error;
    }
    if (error = KindAt(*wide); error != 0) {
        return error;
    }
    // Writers replace the file while it is open here, so its removal is shared too.
    const HANDLE opened = CreateFileW(wide->c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        return LastFileError();
    }
    if (error = OpenedKind(opened); error != 0) {
        CloseHandle(opened);
        return error;
    }
    *file = reinterpret_cast<FileHandle>(opened);
    return 0;
}

FileError SizeOf(FileHandle file, uint64_t* size) {
    LARGE_INTEGER length{};
    if (!GetFileSizeEx(Handle(file), &length)) {
        return LastFileError();
    }
    *size = static_cast<uint64_t>(length.QuadPart);
    return 0;
}

FileError ReadSome(FileHandle file, char* buffer, size_t size, size_t* got) {
    DWORD read = 0;
    if (!ReadFile(Handle(file), buffer, static_cast<DWORD>(size), &read, nullptr)) {
        return LastFileError();
    }
    *got = read;
    return 0;
}

void Close(FileHandle file) {
    CloseHandle(Handle(file));
}

FileError CheckReplaceable(const std::string& path, std::optional<KeptTraits>* kept) {
    FileError error = 0;
    const auto target = FilePath(path, &error);
    if (!target) {
        return error;
    }
    if (const FileError kind = KindAt(*target); kind != 0) {
        return kind == ENOENT ? 0 : kind;
    }
    // Wine would replace it; Windows refuses, and so does this, on either.
    const DWORD existing = GetFileAttributesW(target->c_str());
    if ((existing & FILE_ATTRIBUTE_READONLY) != 0) {
        return EACCES;
    }
    *kept = existing & kKeptAttributes;
    return 0;
}

FileError CreateHeldFile(const std::string& path, std::optional<KeptTraits> kept,
                         FileHandle* file) {
    const auto wide = WideFromUtf8(path);
    if (!wide) {
        return EILSEQ;
    }
    // Shared with nobody: only the writer itself renames or removes it.
    const HANDLE created =
        CreateFileW(wide->c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                    kept && *kept != 0 ? *kept : FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE) {
        return LastFileError();
    }
    *file = reinterpret_cast<FileHandle>(created);
    return 0;
}

FileError WriteAll(FileHandle file, std::string_view contents) {
    while (!contents.empty()) {
        DWORD written = 0;
        if (!WriteFile(Handle(file), contents.data(), static_cast<DWORD>(contents.size()), &written,
                       nullptr)) {
            return LastFileError();
        }
        if (written == 0) {
            return EIO;
        }
        contents.remove_prefix(written);
    }
    return 0;
}

FileError Flush(FileHandle file) {
    return FlushFileBuffers(Handle(file)) ? 0 : LastFileError();
}

FileError RenameOver(const std::string& from, const std::string& to) {
    const auto wideFrom = WideFromUtf8(from);
    const auto wideTo = WideFromUtf8(to);
    if (!wideFrom || !wideTo) {
        return EILSEQ;
    }
    return MoveFileExW(wideFrom->c_str(), wideTo->c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? 0
               : LastFileError();
}

void Remove(const std::string& path) {
    if (const auto wide = WideFromUtf8(path)) {
        DeleteFileW(wide->c_str());
    }
}

std::vector<std::string> EntryNames(const std::string& folder) {
    std::vector<std::string> names;
    const auto pattern = WideFromUtf8(Join(folder, "*"));
    if (!pattern) {
        return names;
    }
    WIN32_FIND_DATAW found{};
    const HANDLE find = FindFirstFileW(pattern->c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        names.push_back(Utf8FromWide(found.cFileName));
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return names;
}

// A partial file that this process can open for itself alone is held by no writer, and it goes
// when that handle closes.
void RemoveIfUnheld(const std::string& path) {
    const auto wide = WideFromUtf8(path);
    if (!wide) {
        return;
    }
    const DWORD attributes = GetFileAttributesW(wide->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        return;
    }
    const HANDLE abandoned =
        CreateFileW(wide->c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                    FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (abandoned != INVALID_HANDLE_VALUE) {
        CloseHandle(abandoned);
    }
}

FolderLockAttempt TryLockFolder(const std::string& filePath, FileHandle* lock) {
    // The write that follows refuses these with their own reason.
    const auto wide = WideFromUtf8(filePath);
    if (!wide || NamesDevice(*wide)) {
        return FolderLockAttempt::kNotPossible;
    }
    const auto lockPath = WideFromUtf8(Join(FolderOf(filePath), kFolderLockName));
    const HANDLE held = CreateFileW(lockPath->c_str(), DELETE, 0, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (held != INVALID_HANDLE_VALUE) {
        *lock = reinterpret_cast<FileHandle>(held);
        return FolderLockAttempt::kTaken;
    }
    // Another writer holds the file, or it is on its way out after one let go. Anything else (a
    // missing folder, one that cannot be written) the write that follows reports.
    const DWORD code = GetLastError();
    const bool another = code == ERROR_SHARING_VIOLATION ||
                         (code == ERROR_ACCESS_DENIED &&
                          GetFileAttributesW(lockPath->c_str()) != INVALID_FILE_ATTRIBUTES);
    return another ? FolderLockAttempt::kHeldByAnother : FolderLockAttempt::kNotPossible;
}

void Unlock(FileHandle lock) {
    CloseHandle(Handle(lock));
}

}  // namespace platform
}  // namespace support
