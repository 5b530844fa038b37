// What the writer's tests need of the file system, done with the platform's plain calls so that
// the checks do not go through the code under test. One implementation per platform:
// file_test_posix.cpp (the Linux runner) and file_test_windows.cpp (the Wine runner).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace file_test {

// A folder of its own for each test, removed with everything in it.
class Folder {
  public:
    Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    bool valid() const { return !path_.empty(); }
    // `name` in the folder, as UTF-8 with the platform's separator; `name` may hold separators.
    std::string Path(const std::string& name) const;
    // The names in the folder, sorted.
    std::vector<std::string> Entries() const;

  private:
    std::string path_;
    // Removes the folder when it goes.
    std::shared_ptr<void> remover_;
};

// The platform's separator between a folder and a name.
extern const char kSeparator[];

// Writes `contents` to a new or truncated file; false when it cannot.
bool WriteWhole(const std::string& path, const std::string& contents);
// The whole file, or "(unreadable)".
std::string ReadWhole(const std::string& path);
bool MakeFolder(const std::string& path);
// Marks the file read-only as the platform does: no write permission, or the read-only attribute.
bool MakeReadOnly(const std::string& path);
// Holds the file at `path` as a writer at work holds its partial file, until the result goes.
std::shared_ptr<void> HoldAsWriter(const std::string& path);
// The sentence the system itself gives for the failure that the writer reports as the errno
// value `error` (the same as strerror on POSIX, the system's message text on Windows).
std::string SystemWording(int error);

}  // namespace file_test
