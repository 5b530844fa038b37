/*
 * Does the same file work through the Windows test helpers and the wide-character system calls,
 * turning UTF-8 paths wide first. A Folder keeps its TestFolder in remover_, which Entries() also
 * asks for the names; when none could be made, path_ and remover_ both stay empty.
 */
#include "file_test.h"

#include <windows.h>

#include <cerrno>

#include "test_folder.h"

namespace file_test {

const char kSeparator[] = "\\";

Folder::Folder() {
    auto made = std::make_shared<windows_test::TestFolder>();
    if (made->valid()) {
        path_ = made->path();
        remover_ = made;
    }
}

std::string Folder::Path(const std::string& name) const {
    return path_ + "\\" + name;
}

std::vector<std::string> Folder::Entries() const {
    // remover_ is typed void, so the cast relies on the constructor storing nothing but a
    // TestFolder there.
    return remover_ ? static_cast<windows_test::TestFolder*>(remover_.get())->Entries()
                    : std::vector<std::string>();
}

bool WriteWhole(const std::string& path, const std::string& contents) {
    return windows_test::WriteWhole(path, contents);
}

std::string ReadWhole(const std::string& path) {
    return windows_test::ReadWhole(path);
}

bool MakeFolder(const std::string& path) {
    return CreateDirectoryW(windows_test::Wide(path).c_str(), nullptr) != 0;
}

bool MakeReadOnly(const std::string& path) {
    return SetFileAttributesW(windows_test::Wide(path).c_str(), FILE_ATTRIBUTE_READONLY) != 0;
}

std::shared_ptr<void> HoldAsWriter(const std::string& path) {
    // Open, sharing only its removal, as the writer holds its partial file.
    const HANDLE writer =
        CreateFileW(windows_test::Wide(path).c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A failed open gives INVALID_HANDLE_VALUE, which is not null: unchecked, it would pass for a
    // held file.
    if (writer == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    return std::shared_ptr<void>(writer, [](HANDLE h) { CloseHandle(h); });
}

std::string SystemWording(int error) {
    // An errno value not listed below gets the general failure's text. A folder and a read-only
    // file share one: access denied.
    DWORD code = ERROR_GEN_FAILURE;
    switch (error) {
        case EACCES:
        case EISDIR:
            code = ERROR_ACCESS_DENIED;
            break;
        case ENOENT:
            code = ERROR_PATH_NOT_FOUND;
            break;
        default:
            break;
    }
    wchar_t text[512] = {};
    // No arguments are passed, so inserts such as %1 must be left as they are. On failure the
    // length is 0 and the result empty.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, text, 512, nullptr);
    std::wstring wide(text, length);
    // System messages end in a full stop and a line break: "Access is denied.\r\n" becomes "Access
    // is denied".
    while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' ' ||
                             wide.back() == L'.')) {
        wide.pop_back();
    }
    return windows_test::Narrow(wide);
}

}  // namespace file_test
