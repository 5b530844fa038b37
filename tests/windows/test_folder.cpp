/*
 * Gives tests a temporary folder, a named pipe that can stand behind a device name, whole-file
 * reads and writes, and a time limit for work that may block. The folder and the pipe are made in
 * constructors and taken away in destructors; a failed start leaves an empty path or an invalid
 * handle. Paths are kept as UTF-8, and Wide and Narrow convert them for the wide Windows
 * functions.
 */
#include "test_folder.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>

namespace windows_test {
std::wstring Wide(const std::string& text) {
    // UTF-16 never needs more units than UTF-8 has bytes: a three-byte kana is one unit, a
    // four-byte character two. The final resize trims the surplus.
    std::wstring wide(text.size(), L'\0');
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           wide.data(), static_cast<int>(wide.size()));
    wide.resize(static_cast<size_t>(std::max(length, 0)));
    return wide;
}

std::string Narrow(const std::wstring& text) {
    // One UTF-16 unit takes at most three bytes, and a surrogate pair four for its two units.
    std::string narrow(text.size() * 3, '\0');
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(),
                            static_cast<int>(narrow.size()), nullptr, nullptr);
    narrow.resize(static_cast<size_t>(std::max(length, 0)));
    return narrow;
}

namespace {

// Works depth first, because RemoveDirectoryW takes only an empty folder.
void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW found{};
    const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            // Following "." would recurse without end, and ".." would climb out of the folder.
            if (name == L"." || name == L"..") {
                continue;
            }
            const std::wstring path = folder + L"\\" + name;
            // DeleteFileW refuses a read-only file, so the attribute goes first.
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                RemoveTree(path);
            } else {
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(find, &found));
        FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
}

}  // namespace

TestFolder::TestFolder() {
    wchar_t temporary[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, temporary);
    // A length above MAX_PATH is the size the buffer should have had, with no path written.
    if (length == 0 || length > MAX_PATH) {
        return;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring folder =
            std::wstring(temporary) + L"orbanel-test-" + std::to_wstring(GetCurrentProcessId()) +
            L"-" + std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(attempt);
        // Creation fails if the name exists, so the folder taken is always a new one.
        if (CreateDirectoryW(folder.c_str(), nullptr)) {
            path_ = Narrow(folder);
            return;
        }
    }
}

TestFolder::~TestFolder() {
    // With an empty path RemoveTree would search "\*", the root of the current drive.
    if (valid()) {
        RemoveTree(Wide(path_));
    }
}

std::vector<std::string> TestFolder::Entries() const {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    const HANDLE find = FindFirstFileW((Wide(path_) + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") {
            names.push_back(Narrow(name));
        }
    } while (FindNextFileW(find, &found));
    FindClose(find);
    // The order of enumeration depends on the file system; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

// The handle is made from path_, so path_ must be declared before handle_. PIPE_NOWAIT lets Opened
// ask without blocking.
ListeningPipe::ListeningPipe(const std::string& name, const std::string& device)
    : path_("\\\\.\\pipe\\" + name),
      handle_(CreateNamedPipeW(Wide(path_).c_str(), PIPE_ACCESS_DUPLEX,
                               PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_NOWAIT, 1, 4096, 4096, 0,
                               nullptr)) {
    if (!device.empty() && DefineDosDeviceW(DDD_RAW_TARGET_PATH, Wide(device).c_str(),
                                            Wide("\\??\\pipe\\" + name).c_str())) {
        device_ = device;
    }
    // Without its device name the pipe is of no use, so the whole object becomes invalid.
    if (!device.empty() && device_.empty()) {
        CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }
}

ListeningPipe::~ListeningPipe() {
    if (!device_.empty()) {
        DefineDosDeviceW(DDD_REMOVE_DEFINITION | DDD_RAW_TARGET_PATH, Wide(device_).c_str(),
                         nullptr);
    }
    if (valid()) {
        CloseHandle(handle_);
    }
}

bool ListeningPipe::valid() const {
    return handle_ != INVALID_HANDLE_VALUE;
}

bool ListeningPipe::Opened() const {
    // Without blocking: "listening" while nobody came, "connected" or "no data" once someone did.
    if (ConnectNamedPipe(handle_, nullptr)) {
        return true;
    }
    const DWORD code = GetLastError();
    // ERROR_NO_DATA means the client has closed its end again, so an open that is already over
    // still counts.
    return code == ERROR_PIPE_CONNECTED || code == ERROR_NO_DATA;
}

bool WriteWhole(const std::string& path, const std::string& contents) {
    const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    const bool ok =
        WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr) &&
        written == contents.size();
    CloseHandle(file);
    return ok;
}

std::string ReadWhole(const std::string& path) {
    const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // The marker tells a file that could not be opened from an empty one, which gives "".
    if (file == INVALID_HANDLE_VALUE) {
        return "(unreadable)";
    }
    std::string contents;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        contents.append(buffer, got);
    }
    CloseHandle(file);
    return contents;
}

void MustEndWithin(int seconds, const std::string& what, const std::function<void()>& work) {
    auto running = std::async(std::launch::async, work);
    // The future's destructor would wait for the work, so a plain return or exception would hang
    // too; _Exit runs no destructors and need not flush, hence the fflush before it.
    if (running.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready) {
        std::fprintf(stderr, "FAILED: %s still waits after %d s\n", what.c_str(), seconds);
        std::fflush(stderr);
        std::_Exit(1);
    }
    // Rethrows in the caller whatever the work threw.
    running.get();
}

}  // namespace windows_test
