// The trace's target on Windows. A disk file is written at once: it waits for no reader. A
// console (which stops while the operator selects text) and a pipe (full while nobody reads)
// offer no write that returns instead of waiting, so their lines go to a bounded queue that a
// thread of the trace's own writes out; what does not fit into it is handed back.
#include <windows.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "trace_sink.h"

namespace velomux::trace {
namespace {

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
    // Appended, shared with readers and with other programs appending to the same file.
    const HANDLE file = CreateFileA(name, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    return ForHandle(file);
}

unsigned long ThreadId() {
    return GetCurrentThreadId();
}

}  // namespace velomux::trace
