// The settings writer's cases that only Windows has, against the file system of the Wine prefix:
// UTF-8 paths with either separator, device names (whatever folder they are in) that never reach
// the system as a file to open, a file another program holds open, the hidden attribute. The
// cases every platform shares are tests/support/file_replace_cases.cpp, built into this runner
// too.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/file_replace.h"
#include "test_folder.h"

namespace {

using namespace std::chrono_literals;
using support::FileError;
using windows_test::MustEndWithin;
using windows_test::ReadWhole;
using windows_test::TestFolder;
using windows_test::Wide;
using windows_test::WriteWhole;

constexpr char kOwner[] = "orbanel";
constexpr char kOld[] = "[CONNECT]\r\nPORT=3\r\n";
constexpr char kNew[] = "[CONNECT]\r\nPORT=5\r\n";

TEST(FileReplace, PathsAreUtf8WithEitherSeparator) {
    TestFolder folder;
    ASSERT_TRUE(folder.valid());
    // Not in any ANSI code page at once: Japanese, and the wave dash.
    const std::string name = "\xE8\xA8\xAD\xE5\xAE\x9A\xE3\x80\x9C.ini";  // 設定〜.ini
    std::string forward = folder.path() + "/" + name;

    EXPECT_EQ(support::SaveFile(forward, kNew, kOwner), 0);
    EXPECT_EQ(GetFileAttributesW((Wide(folder.path()) + L"\\\u8A2D\u5B9A\u301C.ini").c_str()) &
                  FILE_ATTRIBUTE_DIRECTORY,
              0u)
        << "the file has its name in UTF-16";
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{name});
    EXPECT_EQ(support::ReadRegularFile(folder.Path(name), 1024, nullptr), std::string(kNew));
}

struct RefusedCase {
    const char* what;
    // The path in `folder`; it may put something there first.
    std::function<std::string(const TestFolder& folder)> path;
    FileError error;
};

const RefusedCase kRefused[] = {
    {"NUL in a folder", [](const TestFolder& f) { return f.Path("NUL"); },
     support::kNotRegularFile},
    {"nul with an extension", [](const TestFolder& f) { return f.Path("nul.ini"); },
     support::kNotRegularFile},
    {"CON", [](const TestFolder& f) { return f.Path("CON"); }, support::kNotRegularFile},
    {"COM1 with an extension", [](const TestFolder& f) { return f.Path("Com1.ini"); },
     support::kNotRegularFile},
    {"a COM port with a colon", [](const TestFolder& f) { return f.Path("COM5:"); },
     support::kNotRegularFile},
    {"LPT1", [](const TestFolder& f) { return f.Path("LPT1"); }, support::kNotRegularFile},
    {"the device namespace", [](const TestFolder&) { return std::string("\\\\.\\NUL"); },
     support::kNotRegularFile},
    {"a COM port in the device namespace, forward slashes",
     [](const TestFolder&) { return std::string("//./COM5"); }, support::kNotRegularFile},
};

TEST(FileReplace, DevicesAreRefusedUntouched) {
    for (const RefusedCase& c : kRefused) {
        TestFolder folder;
        ASSERT_TRUE(folder.valid());
        const std::string path = c.path(folder);
        const std::vector<std::string> before = folder.Entries();
        MustEndWithin(10, c.what, [&] {
            FileError error = 0;
            EXPECT_FALSE(support::ReadRegularFile(path, 1024, &error)) << c.what;
            EXPECT_EQ(error, c.error) << c.what;
            EXPECT_EQ(support::SaveFile(path, kNew, kOwner), c.error) << c.what;
            EXPECT_EQ(support::ReplaceFileContents(path, kNew, kOwner), c.error) << c.what;
        });
        EXPECT_EQ(folder.Entries(), before) << c.what << ": nothing made beside it";
    }
}

// What a device is opened for, a pipe shows: a serial port would be taken from whoever uses it.
TEST(FileReplace, ADeviceIsNeverOpened) {
    TestFolder folder;
    ASSERT_TRUE(folder.valid());
    windows_test::ListeningPipe pipe("orbanel-settings-test", "COM9");
    ASSERT_TRUE(pipe.valid());
    for (const std::string& path :
         {pipe.path(), folder.Path("COM9"), folder.Path("com9.ini"), std::string("//./COM9")}) {
        MustEndWithin(10, path, [&] {
            FileError error = 0;
            EXPECT_FALSE(support::ReadRegularFile(path, 1024, &error)) << path;
            EXPECT_EQ(error, support::kNotRegularFile) << path;
            EXPECT_EQ(support::SaveFile(path, kNew, kOwner), support::kNotRegularFile) << path;
        });
        EXPECT_FALSE(pipe.Opened()) << path;
    }
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{});

    // What the pipe would have seen.
    const HANDLE client = CreateFileW(Wide(folder.Path("COM9")).c_str(), GENERIC_READ, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(client, INVALID_HANDLE_VALUE);
    CloseHandle(client);
    EXPECT_TRUE(pipe.Opened());
}

struct FailedWriteCase {
    const char* what;
    // Makes the replacement of `path` fail; the result is undone when it goes.
    std::function<std::shared_ptr<void>(const std::string& path)> provoke;
    FileError error;  // 0: whichever the system gives
};

const FailedWriteCase kFailedWrites[] = {
    // As an editor or a virus scanner may: open, without sharing its removal. The replacement is
    // written in full and only its rename fails.
    {"a file another program holds open",
     [](const std::string& path) {
         const HANDLE held =
             CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
         EXPECT_NE(held, INVALID_HANDLE_VALUE);
         return std::shared_ptr<void>(held, [](HANDLE h) { CloseHandle(h); });
     },
     0},
};

TEST(FileReplace, AFailedReplacementLeavesTheOldFileAndSaysWhy) {
    for (const FailedWriteCase& c : kFailedWrites) {
        TestFolder folder;
        ASSERT_TRUE(folder.valid());
        const std::string path = folder.Path("setting.ini");
        ASSERT_TRUE(WriteWhole(path, kOld));
        {
            const auto provoked = c.provoke(path);
            const FileError error = support::SaveFile(path, kNew, kOwner);
            EXPECT_NE(error, 0) << c.what;
            if (c.error != 0) {
                EXPECT_EQ(error, c.error) << c.what;
            }
            const std::string reason = support::DescribeFileError(error);
            EXPECT_FALSE(reason.empty()) << c.what;
            EXPECT_EQ(reason.find("Unknown"), std::string::npos) << c.what << ": " << reason;
            // The system's own words, not the C library's.
            EXPECT_NE(reason, std::strerror(error)) << c.what;
            EXPECT_NE(reason.back(), '\n') << c.what;
        }
        EXPECT_EQ(ReadWhole(path), kOld) << c.what;
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{"setting.ini"})
            << c.what << ": no partial file left";
    }
}

TEST(FileReplace, AHiddenFileStaysHidden) {
    TestFolder folder;
    ASSERT_TRUE(folder.valid());
    const std::string path = folder.Path("setting.ini");
    ASSERT_TRUE(WriteWhole(path, kOld));
    ASSERT_TRUE(SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_HIDDEN));
    if ((GetFileAttributesW(Wide(path).c_str()) & FILE_ATTRIBUTE_HIDDEN) == 0) {
        GTEST_SKIP() << "this file system keeps no hidden attribute under Wine";
    }
    ASSERT_EQ(support::SaveFile(path, kNew, kOwner), 0);
    EXPECT_EQ(ReadWhole(path), kNew);
    EXPECT_NE(GetFileAttributesW(Wide(path).c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

}  // namespace
