// A folder of its own for each test, in the Wine prefix's temporary folder, and the plain system
// calls the tests use to look at what is in it, so that the checks do not go through the code
// under test.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace windows_test {

class TestFolder {
  public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    bool valid() const { return !path_.empty(); }
    // The folder, and `name` in it, as UTF-8 with backslashes.
    const std::string& path() const { return path_; }
    std::string Path(const std::string& name) const { return path_ + "\\" + name; }
    // The names in the folder, sorted.
    std::vector<std::string> Entries() const;

  private:
    std::string path_;
};

// A named pipe that listens without blocking, to tell whether anything opened it: a reader that
// opened it would wait for data that never comes. `device`, when given, is a DOS device name
// (COM9) defined for the test's run to lead to the pipe, as a serial port's name leads to the
// port: the system then reports "C:\\folder\\COM9" as an existing file, and opening that opens
// the pipe.
class ListeningPipe {
  public:
    explicit ListeningPipe(const std::string& name, const std::string& device = "");
    ~ListeningPipe();
    ListeningPipe(const ListeningPipe&) = delete;
    ListeningPipe& operator=(const ListeningPipe&) = delete;

    // Whether the pipe, and the device name when asked for, are there.
    bool valid() const;
    // \\.\pipe\ and the name.
    const std::string& path() const { return path_; }
    // Whether a client has opened it (whether or not it is still open).
    bool Opened() const;

  private:
    std::string path_;
    std::string device_;
    void* handle_;
};

// UTF-8 text as the W functions take it, and back.
std::wstring Wide(const std::string& text);
std::string Narrow(const std::wstring& text);

// Writes `contents` to a new or truncated file; false when it cannot.
bool WriteWhole(const std::string& path, const std::string& contents);
// The whole file, or "(unreadable)".
std::string ReadWhole(const std::string& path);
// Runs `work`, and ends the test program with a failure when it has not ended after `seconds`: a
// call that waits on a device or a pipe must fail the run, not hold it.
void MustEndWithin(int seconds, const std::string& what, const std::function<void()>& work);

}  // namespace windows_test
