/*
 * Claims a controller by locking one byte of its claim file, then writing the holder's name into
 * that file. ClaimController checks the path, opens the file, checks what was opened and tries the
 * lock; the winner writes its name, while a loser reads the name already there. The handle carries
 * the lock, so every failure path closes it, and on success WindowsClaim takes it over.
 */
#include "support/controller_claim.h"

#include "support/windows_files.h"

#include <windows.h>

#include <cerrno>

namespace support {
namespace {

// ReadHolder looks no further than this, so a name is reported only if its line end falls within
// these bytes: at most 63 bytes of name.
constexpr DWORD kMaxContents = 64;
// The lock is on one byte far past the contents, so that other panels can still read who holds
// the controller while it is locked.
constexpr DWORD kLockOffset = 0x40000000;

class WindowsClaim final : public ControllerClaim {
  public:
    explicit WindowsClaim(HANDLE file) : m_file(file) {}
    // Closing the handle ends the lock.
    ~WindowsClaim() override { CloseHandle(m_file); }
    // A copy would close the same handle a second time.
    WindowsClaim(const WindowsClaim&) = delete;
    WindowsClaim& operator=(const WindowsClaim&) = delete;

  private:
    HANDLE m_file;
};

ClaimResult Failure(const std::string& path, const std::string& why) {
    ClaimResult result;
    result.error = path + ": " + why;
    return result;
}

std::optional<std::string> ReadHolder(HANDLE file) {
    char buffer[kMaxContents];
    DWORD got = 0;
    // The zeroed offset makes the read start at the first byte, wherever the file pointer stands.
    OVERLAPPED at{};
    if (!ReadFile(file, buffer, sizeof buffer, &got, &at) || got == 0) {
        return std::nullopt;
    }
    const std::string contents(buffer, got);
    const size_t end = contents.find('\n');
    // Without the line end the name may be only partly written, so it counts as unknown.
    if (end == std::string::npos) {
        return std::nullopt;
    }
    return contents.substr(0, end);
}

bool WriteAll(HANDLE file, const std::string& text) {
    LARGE_INTEGER start{};
    // Cutting the file to nothing first keeps the tail of a longer earlier name from surviving;
    // the file itself outlives each claim.
    if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN) || !SetEndOfFile(file)) {
        return false;
    }
    DWORD wrote = 0;
    return WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &wrote, nullptr) &&
           wrote == text.size();
}

}  // namespace

ClaimResult ClaimController(const std::string& folder, const std::string& key,
                            const std::string& holder) {
    const std::string path = folder + "\\" + ClaimFileName(key);
    const std::optional<std::wstring> wide = WideFromUtf8(path);
    if (!wide || NamesDevice(*wide)) {
        return Failure(path, "not a file name");
    }
    // The kind first: a device or a link is never opened.
    const FileError kind = KindAt(*wide);
    // ENOENT is no obstacle, as OPEN_ALWAYS below creates the file.
    if (kind != 0 && kind != ENOENT) {
        return Failure(path, DescribeFileError(kind));
    }
    // Sharing for reading and writing lets a second panel open the file too, so that it fails at
    // the lock and can still read the holder. FILE_FLAG_OPEN_REPARSE_POINT opens a link itself
    // instead of its target, which the attribute check then refuses.
    const HANDLE file = CreateFileW(wide->c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return Failure(path, SystemMessage(GetLastError()));
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &information) ||
        (information.dwFileAttributes &
         (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        CloseHandle(file);
        return Failure(path, "not a regular file");
    }
    OVERLAPPED at{};
    at.Offset = kLockOffset;
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        // Saved before the calls that follow, as they can overwrite the thread's last error.
        const DWORD error = GetLastError();
        ClaimResult result;
        if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) {
            result.heldElsewhere = true;
            result.holder = ReadHolder(file);
        } else {
            result.error = path + ": " + SystemMessage(error);
        }
        CloseHandle(file);
        return result;
    }
    if (!WriteAll(file, holder + "\n")) {
        const DWORD error = GetLastError();
        CloseHandle(file);
        return Failure(path, SystemMessage(error));
    }
    ClaimResult result;
    result.claim = std::make_unique<WindowsClaim>(file);
    return result;
}

}  // namespace support
