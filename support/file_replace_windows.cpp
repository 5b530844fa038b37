#include "support/file_replace.h"

#include "support/partial_names.h"

#include "support/windows_files.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <thread>

namespace support {
namespace {

// Names are drawn at random; only a folder crowded with leftovers could make this many collide.
constexpr int kCreateAttempts = 100;
constexpr std::chrono::milliseconds kLockRetry{20};
// The file a writer holds open for itself alone while the folder is its own. Nobody ever writes
// it; it goes when the last handle to it closes, also when its writer dies.
constexpr wchar_t kFolderLockName[] = L".folder-write-lock";
// The attributes a replacement carries over from the file it replaces.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
// ReadFile and WriteFile take 32-bit counts.
constexpr size_t kLargestTransfer = 1u << 30;

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

size_t LastSeparator(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos && path.size() >= 2 && path[1] == L':') {
        return 1;  // "C:name": the current folder of drive C
    }
    return slash;
}

// The folder of `path` as a path that names it; a drive's root keeps its separator.
std::wstring FolderOf(const std::wstring& path) {
    const size_t slash = LastSeparator(path);
    if (slash == std::wstring::npos) {
        return L".";
    }
    if (slash == 1 && path[1] == L':') {
        return path.substr(0, 2);
    }
    const bool root = slash == 0 || (slash == 2 && path[1] == L':');
    return path.substr(0, root ? slash + 1 : slash);
}

std::wstring NameOf(const std::wstring& path) {
    const size_t slash = LastSeparator(path);
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring Join(const std::wstring& folder, const std::wstring& name) {
    if (folder.empty() || IsSeparator(folder.back()) || folder.back() == L':') {
        return folder + name;
    }
    return folder + L'\\' + name;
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

// A writer holds its partial file open, sharing it with nobody, until it is renamed or removed,
// and the handle ends with the writer's process; so a partial file that this process can open
// for itself alone is abandoned, and it goes when that handle closes. A writer's file is never
// unheld: it is created open.
void RemoveAbandonedPartials(const std::wstring& target, std::string_view owner) {
    const std::wstring folder = FolderOf(target);
    const std::string prefix = PartialPrefix(Utf8FromWide(NameOf(target)), owner);
    WIN32_FIND_DATAW found{};
    const HANDLE find = FindFirstFileW(Join(folder, L"*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) !=
                0 ||
            !IsPartialName(Utf8FromWide(found.cFileName), prefix)) {
            continue;
        }
        const HANDLE abandoned =
            CreateFileW(Join(folder, found.cFileName).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                        FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (abandoned != INVALID_HANDLE_VALUE) {
            CloseHandle(abandoned);
        }
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

// A new partial file beside `target`, open for this writer alone (the rename and the removal of
// the writer itself aside), with `attributes`. INVALID_HANDLE_VALUE with the error when none can
// be made.
HANDLE CreateHeldPartial(const std::wstring& target, std::string_view owner, DWORD attributes,
                         std::wstring* partialPath, FileError* error) {
    const auto prefix = WideFromUtf8(PartialPrefix(Utf8FromWide(NameOf(target)), owner));
    if (!prefix) {
        *error = EILSEQ;
        return INVALID_HANDLE_VALUE;
    }
    const std::wstring stem = Join(FolderOf(target), *prefix);
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        const std::wstring path = stem + *WideFromUtf8(RandomTag());
        const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE,
                                        nullptr, CREATE_NEW, attributes, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            *partialPath = path;
            return file;
        }
        const DWORD code = GetLastError();
        if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
            *error = FileErrorFromSystem(code);
            return INVALID_HANDLE_VALUE;
        }
    }
    *error = EEXIST;
    return INVALID_HANDLE_VALUE;
}

FileError WriteAll(HANDLE file, std::string_view contents) {
    while (!contents.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min(contents.size(), kLargestTransfer));
        DWORD written = 0;
        if (!WriteFile(file, contents.data(), chunk, &written, nullptr)) {
            return LastFileError();
        }
        if (written == 0) {
            return EIO;
        }
        contents.remove_prefix(written);
    }
    return 0;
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

std::optional<std::string> ReadOpenFile(HANDLE file, size_t maxBytes, FileError* failure) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size)) {
        *failure = LastFileError();
        return std::nullopt;
    }
    if (static_cast<uint64_t>(size.QuadPart) > maxBytes) {
        *failure = kFileTooLarge;
        return std::nullopt;
    }
    // One byte more than allowed, so that a file that grew since the size was read is noticed.
    std::string buffer(static_cast<size_t>(size.QuadPart) + 1, '\0');
    size_t filled = 0;
    for (;;) {
        if (filled == buffer.size()) {
            if (buffer.size() > maxBytes) {
                *failure = kFileTooLarge;
                return std::nullopt;
            }
            buffer.resize(std::min(buffer.size() * 2, maxBytes + 1));
        }
        const DWORD chunk = static_cast<DWORD>(std::min(buffer.size() - filled, kLargestTransfer));
        DWORD got = 0;
        if (!ReadFile(file, buffer.data() + filled, chunk, &got, nullptr)) {
            *failure = LastFileError();
            return std::nullopt;
        }
        if (got == 0) {
            buffer.resize(filled);
            return buffer;
        }
        filled += got;
    }
}

}  // namespace

std::string DescribeSystemFileError(FileError error) {
    if (error >= kSystemErrorBase) {
        return SystemMessage(static_cast<unsigned long>(error - kSystemErrorBase));
    }
    return std::strerror(error);
}

std::optional<std::string> ReadRegularFile(const std::string& path, size_t maxBytes,
                                           FileError* error) {
    FileError ignored = 0;
    FileError& failure = error != nullptr ? *error : ignored;
    failure = 0;
    const auto wide = FilePath(path, &failure);
    if (!wide) {
        return std::nullopt;
    }
    if (failure = KindAt(*wide); failure != 0) {
        return std::nullopt;
    }
    // Writers replace the file while it is open here, so its removal is shared too.
    const HANDLE file = CreateFileW(wide->c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        failure = LastFileError();
        return std::nullopt;
    }
    std::optional<std::string> text;
    failure = OpenedKind(file);
    if (failure == 0) {
        text = ReadOpenFile(file, maxBytes, &failure);
    }
    CloseHandle(file);
    return text;
}

std::string ReplacementTarget(const std::string& path) {
    // Links at the path are refused, not followed (see the top of file_replace.h).
    return path;
}

FolderWriteLock::FolderWriteLock(const std::string& filePath, std::chrono::milliseconds wait) {
    // The write that follows refuses these with their own reason.
    const auto wide = WideFromUtf8(filePath);
    if (!wide || NamesDevice(*wide)) {
        return;
    }
    const std::wstring lockPath = Join(FolderOf(*wide), kFolderLockName);
    const auto end = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const HANDLE lock = CreateFileW(lockPath.c_str(), DELETE, 0, nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (lock != INVALID_HANDLE_VALUE) {
            handle_ = reinterpret_cast<std::intptr_t>(lock);
            return;
        }
        // Another writer holds the file, or it is on its way out after one let go. Anything else
        // (a missing folder, one that cannot be written) the write that follows reports.
        const DWORD code = GetLastError();
        const bool held = code == ERROR_SHARING_VIOLATION ||
                          (code == ERROR_ACCESS_DENIED &&
                           GetFileAttributesW(lockPath.c_str()) != INVALID_FILE_ATTRIBUTES);
        if (!held) {
            return;
        }
        if (std::chrono::steady_clock::now() >= end) {
            error_ = kFolderBusy;
            return;
        }
        std::this_thread::sleep_for(kLockRetry);
    }
}

FolderWriteLock::~FolderWriteLock() {
    if (handle_ != -1) {
        CloseHandle(reinterpret_cast<HANDLE>(handle_));
    }
}

FileError ReplaceFileContents(const std::string& filePath, std::string_view contents,
                              std::string_view owner) {
    FileError error = 0;
    const auto target = FilePath(filePath, &error);
    if (!target) {
        return error;
    }
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    if (const FileError kind = KindAt(*target); kind != ENOENT) {
        if (kind != 0) {
            return kind;
        }
        // Wine would replace it; Windows refuses, and so does this, on either.
        const DWORD existing = GetFileAttributesW(target->c_str());
        if ((existing & FILE_ATTRIBUTE_READONLY) != 0) {
            return EACCES;
        }
        if ((existing & kKeptAttributes) != 0) {
            attributes = existing & kKeptAttributes;
        }
    }
    RemoveAbandonedPartials(*target, owner);
    std::wstring partialPath;
    const HANDLE file = CreateHeldPartial(*target, owner, attributes, &partialPath, &error);
    if (file == INVALID_HANDLE_VALUE) {
        return error;
    }
    // On disk before it takes the old file's place, so a power cut cannot leave it empty either.
    error = WriteAll(file, contents);
    if (error == 0 && !FlushFileBuffers(file)) {
        error = LastFileError();
    }
    if (error == 0 && !MoveFileExW(partialPath.c_str(), target->c_str(),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = LastFileError();
    }
    if (error != 0) {
        DeleteFileW(partialPath.c_str());
    }
    // Only now: the handle marks the partial file as in use until it has its final name.
    CloseHandle(file);
    return error;
}

}  // namespace support
