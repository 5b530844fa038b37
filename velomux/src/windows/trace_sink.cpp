// The trace's target on Windows. A name is traced to only when it is a regular file: a disk file
// is written at once, it waits for no reader. The standard error may also be a console (which
// stops while the operator selects text) or a pipe (full while nobody reads); those offer no
// write that returns instead of waiting, so their lines go to a bounded queue that a thread of
// the trace's own writes out; what does not fit into it is handed back.
#include <windows.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "device_name.h"
#include "trace_sink.h"

namespace velomux::trace {
namespace {

constexpr const char* kDevice = "names a device, not a regular file";
constexpr const char* kFolder = "a folder, not a regular file";
constexpr const char* kLink = "a link, not a regular file";
constexpr const char* kWrongKind = "not a regular file";

// Some hundred lines: enough to ride out a slow reader, small enough to stay unnoticed.
constexpr size_t kMostQueued = 64 * 1024;

// The trace must not disturb a failure that is about to read GetLastError.
class KeepLastError {
  public:
    KeepLastError() : saved_(GetLastError()) {}
    ~KeepLastError() { SetLastError(saved_); }
    KeepLastError(const KeepLastError&) = delete;
    KeepLastError& operator=(const KeepLastError&) = delete;

  private:
    DWORD saved_;
};

class FileSink : public Sink {
  public:
    explicit FileSink(HANDLE handle) : handle_(handle) {}

    size_t Offer(const char* data, size_t size) override {
        KeepLastError keep;
        DWORD written = 0;
        if (!WriteFile(handle_, data, static_cast<DWORD>(size), &written, nullptr)) {
            return 0;
        }
        return written;
    }

  private:
    HANDLE handle_;
};

// Lives as long as the process: the writer thread is never joined, and whatever is still queued
// when the process ends is lost with it.
class QueuedSink : public Sink {
  public:
    explicit QueuedSink(HANDLE handle) : handle_(handle) {
        std::thread([this] { WriteOut(); }).detach();
    }

    size_t Offer(const char* data, size_t size) override {
        KeepLastError keep;
        std::lock_guard guard(mutex_);
        const size_t taken = std::min(size, kMostQueued - queued_.size());
        queued_.append(data, taken);
        if (taken > 0) {
            more_.notify_one();
        }
        return taken;
    }

  private:
    void WriteOut() {
        std::string writing;
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                more_.wait(lock, [this] { return !queued_.empty(); });
                writing.swap(queued_);
            }
            for (size_t at = 0; at < writing.size();) {
                DWORD written = 0;
                if (!WriteFile(handle_, writing.data() + at,
                               static_cast<DWORD>(writing.size() - at), &written, nullptr) ||
                    written == 0) {
                    break;  // gone for good: these lines are lost, later ones are tried anew
                }
                at += written;
            }
            writing.clear();
        }
    }

    HANDLE handle_;
    std::mutex mutex_;  // guards queued_
    std::condition_variable more_;
    std::string queued_;
};

std::unique_ptr<Sink> ForHandle(HANDLE handle) {
    if (GetFileType(handle) == FILE_TYPE_DISK) {
        return std::make_unique<FileSink>(handle);
    }
    try {
        return std::make_unique<QueuedSink>(handle);
    } catch (const std::system_error&) {
        return nullptr;  // no thread to write it out: no trace rather than one that waits
    }
}

// The system's sentence for an error, without its full stop and line end.
std::string SystemMessage(DWORD code) {
    char* buffer = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
    std::string text = length > 0 ? std::string(buffer, length) : std::string();
    LocalFree(buffer);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' ||
                             text.back() == '.')) {
        text.pop_back();
    }
    return text.empty() ? "Windows error " + std::to_string(code) : text;
}

// Said once. A disk file takes the line at once; a console or a pipe may not, so a thread of its
// own writes it there, and the caller does not wait for it.
void Skip(const char* name, const std::string& why) {
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (err == nullptr || err == INVALID_HANDLE_VALUE) {
        return;  // nowhere to say it
    }
    const std::string line =
        std::string("velomux: VELOMUX_TRACE ") + name + ": " + why + "; no trace\n";
    auto write = [err, line] {
        DWORD written = 0;
        WriteFile(err, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    };
    if (GetFileType(err) == FILE_TYPE_DISK) {
        write();
        return;
    }
    try {
        std::thread(write).detach();
    } catch (const std::system_error&) {
        // No thread: the line is not said rather than said with a wait.
    }
}

// Why an existing entry is no regular file, told from its attributes without opening it; null
// for a regular file. A symbolic link or a junction is not followed: it may lead to a device.
const char* NotRegular(const std::wstring& path, DWORD attributes) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return kFolder;
    }
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
        return kDevice;
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        WIN32_FIND_DATAW found{};
        const HANDLE find = FindFirstFileW(path.c_str(), &found);
        if (find == INVALID_HANDLE_VALUE) {
            return kWrongKind;
        }
        FindClose(find);
        if (IsReparseTagNameSurrogate(found.dwReserved0)) {
            return kLink;
        }
    }
    return nullptr;
}

// A regular file, appended to and created when missing. Everything else is refused, devices by
// their name before anything opens them.
std::unique_ptr<Sink> OpenNamed(const char* name) {
    // The name comes from the environment in the ANSI code page.
    const int length = MultiByteToWideChar(CP_ACP, 0, name, -1, nullptr, 0);
    std::wstring path(length > 0 ? static_cast<size_t>(length) : 0, L'\0');
    if (length <= 0 || MultiByteToWideChar(CP_ACP, 0, name, -1, path.data(), length) <= 0) {
        Skip(name, SystemMessage(GetLastError()));
        return nullptr;
    }
    path.resize(static_cast<size_t>(length) - 1);
    if (NamesDevice(path)) {
        Skip(name, kDevice);
        return nullptr;
    }
    if (const DWORD attributes = GetFileAttributesW(path.c_str());
        attributes != INVALID_FILE_ATTRIBUTES) {
        if (const char* why = NotRegular(path, attributes)) {
            Skip(name, why);
            return nullptr;
        }
    }
    // Appended, shared with readers and with other programs appending to the same file. A link
    // put there since the check is opened as itself, and then refused by its kind.
    const HANDLE file =
        CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        Skip(name, SystemMessage(GetLastError()));
        return nullptr;
    }
    FILE_ATTRIBUTE_TAG_INFO opened{};
    if (GetFileType(file) != FILE_TYPE_DISK ||
        !GetFileInformationByHandleEx(file, FileAttributeTagInfo, &opened, sizeof opened) ||
        (opened.FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0 ||
        ((opened.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
         IsReparseTagNameSurrogate(opened.ReparseTag))) {
        CloseHandle(file);
        Skip(name, kWrongKind);
        return nullptr;
    }
    return std::make_unique<FileSink>(file);
}

}  // namespace

std::unique_ptr<Sink> OpenSink(const char* name) {
    KeepLastError keep;
    if (std::strcmp(name, "stderr") == 0) {
        const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
        if (err == nullptr || err == INVALID_HANDLE_VALUE) {
            return nullptr;
        }
        return ForHandle(err);
    }
    return OpenNamed(name);
}

unsigned long ThreadId() {
    return GetCurrentThreadId();
}

}  // namespace velomux::trace
