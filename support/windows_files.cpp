/*
 * Carries text, error codes and path kinds between the Windows API and the forms the callers use.
 * Failures travel as a FileError: FileErrorFromSystem folds a Windows code into an errno value or
 * shifts it above kSystemErrorBase, and SystemCodeOf leads back to a code that the system has a
 * sentence for. KindAt reads what stands at a path and leaves the verdict to EntryKind, which
 * works on the numbers alone.
 */
#include "support/windows_files.h"

#include "velomux/src/windows/device_name.h"

#include <windows.h>

#include <cerrno>
#include <climits>

namespace support {

std::optional<std::wstring> WideFromUtf8(std::string_view text) {
    // MultiByteToWideChar fails on a length of zero, which would make empty text look like invalid
    // UTF-8.
    if (text.empty()) {
        return std::wstring();
    }
    if (text.size() > INT_MAX) {
        return std::nullopt;
    }
    const int length = static_cast<int>(text.size());
    // The first call has no buffer and only counts the UTF-16 units. As the length is given
    // explicitly, the count includes no terminator.
    const int needed =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (needed <= 0) {
        return std::nullopt;
    }
    std::wstring wide(static_cast<size_t>(needed), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(), needed);
    return wide;
}

std::string Utf8FromWide(std::wstring_view text) {
    if (text.empty() || text.size() > INT_MAX) {
        return std::string();
    }
    const int length = static_cast<int>(text.size());
    const int needed =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) {
        return std::string();
    }
    std::string narrow(static_cast<size_t>(needed), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, narrow.data(), needed, nullptr, nullptr);
    return narrow;
}

std::string SystemMessage(unsigned long code) {
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address through the cast
    // pointer. IGNORE_INSERTS leaves placeholders such as %1 alone, since there are no arguments
    // to fill them.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length > 0 ? std::wstring(buffer, length) : std::wstring();
    // The text has been copied by now; after a failure the pointer is still null, which LocalFree
    // accepts.
    LocalFree(buffer);
    // Taken off in whatever order they stand: "Access is denied.\r\n" ends as "Access is denied".
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' ||
                             text.back() == L'.')) {
        text.pop_back();
    }
    if (text.empty()) {
        return "Windows error " + std::to_string(code);
    }
    return Utf8FromWide(text);
}

FileError FileErrorFromSystem(unsigned long code) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
            return EACCES;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_WRITE_PROTECT:
            return EROFS;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        case ERROR_NO_UNICODE_TRANSLATION:
            return EILSEQ;
        case ERROR_SUCCESS:
            // A call that failed without saying why.
            return EIO;
        default:
            // The bound keeps the sum below INT_MAX. ERROR_SHARING_VIOLATION, 32, becomes 0x10020.
            return code < static_cast<unsigned long>(INT_MAX - kSystemErrorBase)
                       ? kSystemErrorBase + static_cast<FileError>(code)
                       : EIO;
    }
}

unsigned long SystemCodeOf(FileError error) {
    switch (error) {
        case ENOENT:
            // A missing file is no failure to a writer, which creates it: a missing folder is.
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
            return ERROR_ACCESS_DENIED;
        case EEXIST:
            return ERROR_FILE_EXISTS;
        case ENOSPC:
            return ERROR_DISK_FULL;
        case EROFS:
            return ERROR_WRITE_PROTECT;
        case ENOTDIR:
            return ERROR_DIRECTORY;
        case EISDIR:
            // What the system itself answers when a folder is opened as a file.
            return ERROR_ACCESS_DENIED;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case EILSEQ:
            return ERROR_NO_UNICODE_TRANSLATION;
        case EIO:
            // Not an exact inverse: ERROR_SUCCESS comes in as EIO and goes out as
            // ERROR_WRITE_FAULT.
            return ERROR_WRITE_FAULT;
        default:
            // Undoes the shift, so 0x10020 gives 32 again; a value below the base with no case of
            // its own gets the general failure.
            return error >= kSystemErrorBase ? static_cast<unsigned long>(error - kSystemErrorBase)
                                             : ERROR_GEN_FAILURE;
    }
}

bool NamesDevice(std::wstring_view path) {
    return velomux::NamesDevice(path);
}

FileError EntryKind(uint32_t attributes, uint32_t reparseTag) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return EISDIR;
    }
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
        return kNotRegularFile;
    }
    // The tag counts only when the reparse attribute is set, so a caller may pass 0 otherwise, as
    // KindAt does.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsReparseTagNameSurrogate(reparseTag)) {
        return kNotRegularFile;
    }
    return 0;
}

FileError KindAt(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // Read straight after the failed call, because a later API call may overwrite the last
        // error.
        return FileErrorFromSystem(GetLastError());
    }
    DWORD tag = 0;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        // Only the directory entry holds the tag; reading it opens nothing. A name with wildcards
        // never gets here: the attributes of such a name cannot be read.
        WIN32_FIND_DATAW found{};
        const HANDLE find = FindFirstFileW(path.c_str(), &found);
        // The entry can vanish between the two calls, so this one reports its own error.
        if (find == INVALID_HANDLE_VALUE) {
            return FileErrorFromSystem(GetLastError());
        }
        FindClose(find);
        // For an entry with the reparse attribute, this field of the find data holds the tag.
        tag = found.dwReserved0;
    }
    return EntryKind(attributes, tag);
}

}  // namespace support
