// The atomic writer's cases that hold on every platform, built into the Linux runner and into the
// Wine runner alike: a replacement is whole or not at all and leaves nothing beside the file,
// only a regular file that may be written is replaced, what a dead writer left goes and nothing
// else, a change starts from what the last writer left, two writers of one folder take turns
// within a bounded wait, and a failure is told in the system's own words.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "file_test.h"
#include "support/file_replace.h"

namespace {

using namespace std::chrono_literals;
using file_test::Folder;
using file_test::ReadWhole;
using file_test::WriteWhole;
using support::FileError;

constexpr char kOwner[] = "orbanel";
constexpr char kOld[] = "[CONNECT]\r\nPORT=3\r\n";
constexpr char kNew[] = "[CONNECT]\r\nPORT=5\r\n";

TEST(FileReplace, CreatesAMissingFileAndReplacesAWholeOneLeavingNothingElse) {
    Folder folder;
    ASSERT_TRUE(folder.valid());
    const std::string path = folder.Path("setting.ini");

    EXPECT_EQ(support::SaveFile(path, kOld, kOwner), 0);
    EXPECT_EQ(ReadWhole(path), kOld);
    EXPECT_EQ(support::SaveFile(path, kNew, kOwner), 0);
    EXPECT_EQ(ReadWhole(path), kNew);
    // No partial file, and the folder's lock gone with its writer.
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"setting.ini"});

    FileError error = -99;
    EXPECT_EQ(support::ReadRegularFile(path, 1024, &error), std::string(kNew));
    EXPECT_EQ(error, 0);
}

TEST(FileReplace, AMissingFileOrFolderReadsAsMissing) {
    Folder folder;
    ASSERT_TRUE(folder.valid());
    for (const std::string& path : {folder.Path("setting.ini"),
                                    folder.Path("gone") + file_test::kSeparator + "setting.ini"}) {
        FileError error = 0;
        EXPECT_FALSE(support::ReadRegularFile(path, 1024, &error)) << path;
        EXPECT_EQ(error, ENOENT) << path;
    }
}

TEST(FileReplace, AFileLargerThanAllowedIsNotRead) {
    Folder folder;
    ASSERT_TRUE(folder.valid());
    const std::string path = folder.Path("setting.ini");
    ASSERT_TRUE(WriteWhole(path, std::string(2000, 'x')));
    FileError error = 0;
    EXPECT_FALSE(support::ReadRegularFile(path, 1999, &error));
    EXPECT_EQ(error, support::kFileTooLarge);
    EXPECT_EQ(support::ReadRegularFile(path, 2000, &error)->size(), 2000u);
}

struct RefusedCase {
    const char* what;
    // Puts something at `path` in an empty folder; false when it cannot.
    std::function<bool(const std::string& path)> make;
    FileError error;
    // Whether the file is read all the same (a read-only file is; a folder is not).
    bool readable;
};

const RefusedCase kRefused[] = {
    {"a folder", [](const std::string& path) { return file_test::MakeFolder(path); }, EISDIR,
     false},
    // Windows does not replace a file marked read-only, and neither does the writer elsewhere
    // (Wine, or a POSIX rename, would replace it).
    {"a read-only file",
     [](const std::string& path) {
         return WriteWhole(path, kOld) && file_test::MakeReadOnly(path);
     },
     EACCES, true},
};

TEST(FileReplace, WhatIsNoWritableRegularFileIsRefusedUntouchedWithTheSystemsReason) {
    for (const RefusedCase& c : kRefused) {
        Folder folder;
        ASSERT_TRUE(folder.valid());
        const std::string path = folder.Path("setting.ini");
        ASSERT_TRUE(c.make(path)) << c.what;
        const std::string before = ReadWhole(path);
        const std::vector<std::string> entries = folder.Entries();

        FileError error = 0;
        EXPECT_EQ(support::ReadRegularFile(path, 1024, &error).has_value(), c.readable) << c.what;
        EXPECT_EQ(support::SaveFile(path, kNew, kOwner), c.error) << c.what;
        EXPECT_EQ(support::ReplaceFileContents(path, kNew, kOwner), c.error) << c.what;
        EXPECT_EQ(support::ChangeFile(
                      path, 1024, [](const std::string&) { return std::string(kNew); }, kOwner),
                  c.error)
            << c.what;

        EXPECT_EQ(ReadWhole(path), before) << c.what;
        EXPECT_EQ(folder.Entries(), entries) << c.what << ": nothing made beside it";
        const std::string reason = support::DescribeFileError(c.error);
        EXPECT_EQ(reason, file_test::SystemWording(c.error)) << c.what;
        EXPECT_NE(reason.back(), '\n') << c.what;
    }
}

TEST(FileReplace, WhatADeadWriterLeftGoesAndNothingElse) {
    Folder folder;
    ASSERT_TRUE(folder.valid());
    const std::string path = folder.Path("setting.ini");
    ASSERT_TRUE(WriteWhole(path, kOld));
    const std::vector<std::string> abandoned{".setting.ini.orbanel-partial-Ab12Cd34Ef",
                                             ".setting.ini.orbanel-partial-0000000000"};
    const std::string live = ".setting.ini.orbanel-partial-LiVe99LiVe";
    // Not partial files of this file by this writer: kept whatever happens.
    const std::vector<std::string> others{"setting.ini.bak", ".setting.ini.orbanel-partial-short",
                                          ".other.ini.orbanel-partial-Ab12Cd34Ef",
                                          ".setting.ini.velomuxctl-partial-Ab12Cd34Ef",
                                          ".setting.ini.orbanel-partial-Ab12Cd34E!"};
    for (const auto& names : {abandoned, others, std::vector<std::string>{live}}) {
        for (const std::string& name : names) {
            ASSERT_TRUE(WriteWhole(folder.Path(name), "left")) << name;
        }
    }
    // A partial-file name that is a folder is no writer's file either.
    const std::string folderNamedLikeOne = ".setting.ini.orbanel-partial-F0lder0000";
    ASSERT_TRUE(file_test::MakeFolder(folder.Path(folderNamedLikeOne)));
    {
        const auto writer = file_test::HoldAsWriter(folder.Path(live));
        ASSERT_TRUE(writer);
        EXPECT_EQ(support::SaveFile(path, kNew, kOwner), 0);
    }
    std::vector<std::string> expected = others;
    expected.push_back(live);
    expected.push_back(folderNamedLikeOne);
    expected.push_back("setting.ini");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder.Entries(), expected);
    EXPECT_EQ(ReadWhole(path), kNew);
}

TEST(ChangeFile, ChangesWhatTheFileHoldsAndLeavesItAloneWhenAskedTo) {
    Folder folder;
    ASSERT_TRUE(folder.valid());
    const std::string path = folder.Path("setting.ini");
    const auto append = [](const std::string& current) {
        return std::optional<std::string>(current + "X=1\r\n");
    };
    EXPECT_EQ(support::ChangeFile(path, 1024, append, kOwner), 0) << "a missing file reads empty";
    EXPECT_EQ(ReadWhole(path), "X=1\r\n");
    ASSERT_TRUE(WriteWhole(path, kOld));
    EXPECT_EQ(support::ChangeFile(path, 1024, append, kOwner), 0);
    EXPECT_EQ(ReadWhole(path), std::string(kOld) + "X=1\r\n");

    // Left alone: nothing written, no partial file.
    std::string seen;
    EXPECT_EQ(support::ChangeFile(
                  path, 1024,
                  [&seen](const std::string& current) {
                      seen = current;
                      return std::optional<std::string>();
                  },
                  kOwner),
              0);
    EXPECT_EQ(seen, std::string(kOld) + "X=1\r\n");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"setting.ini"});

    // What could not be read is never replaced.
    bool called = false;
    EXPECT_EQ(support::ChangeFile(
                  path, 4,
                  [&called](const std::string&) {
                      called = true;
                      return std::optional<std::string>("lost");
                  },
                  kOwner),
              support::kFileTooLarge);
    EXPECT_FALSE(called);
    EXPECT_EQ(ReadWhole(path), std::string(kOld) + "X=1\r\n");
}

// The line that writer `writer` adds in its change number `change`.
std::string AddedLine(int writer, int change) {
    std::string line = "W";
    line += std::to_string(writer);
    line += 'L';
    line += std::to_string(change);
    line += '\n';
    return line;
}

// Each writer reads, changes and replaces under the folder's lock, so none starts from contents
// that another is about to replace: every line written is there at the end.
TEST(ChangeFile, WritersOfOneFileAtOnceLoseNothing) {
    Folder folder;
    ASSERT_TRUE(folder.valid());
    const std::string path = folder.Path("setting.ini");
    constexpr int kWriters = 4;
    constexpr int kLines = 8;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&path, w] {
            for (int line = 0; line < kLines; ++line) {
                const std::string added = AddedLine(w, line);
                EXPECT_EQ(support::ChangeFile(
                              path, 1 << 20,
                              [&added](const std::string& current) {
                                  return std::optional<std::string>(current + added);
                              },
                              kOwner),
                          0);
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    const std::string text = ReadWhole(path);
    for (int w = 0; w < kWriters; ++w) {
        for (int line = 0; line < kLines; ++line) {
            const std::string added = AddedLine(w, line);
            EXPECT_NE(text.find(added), std::string::npos) << added;
        }
    }
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), kWriters * kLines);
}

TEST(FolderWriteLock, AnotherWriterWaitsItsBoundAndIsThenRefused) {
    Folder folder;
    ASSERT_TRUE(folder.valid());
    const std::string path = folder.Path("setting.ini");
    ASSERT_TRUE(WriteWhole(path, kOld));
    const support::FolderWriteLock first(path);
    ASSERT_EQ(first.error(), 0);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(support::SaveFile(path, kNew, kOwner), support::kFolderBusy);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, support::kFolderLockWait);
    EXPECT_LT(waited, support::kFolderLockWait + 3s);
    EXPECT_EQ(ReadWhole(path), kOld);
    EXPECT_EQ(support::DescribeFileError(support::kFolderBusy),
              "another program kept its folder locked");
}

TEST(FolderWriteLock, AWriterGetsTheFolderOnceTheOtherLetsGoWithinTheWait) {
    Folder folder;
    ASSERT_TRUE(folder.valid());
    const std::string path = folder.Path("setting.ini");
    auto first = std::make_unique<support::FolderWriteLock>(path);
    ASSERT_EQ(first->error(), 0);
    std::thread release([&] {
        std::this_thread::sleep_for(300ms);
        first.reset();
    });
    const auto start = std::chrono::steady_clock::now();
    const support::FolderWriteLock second(path);
    const auto waited = std::chrono::steady_clock::now() - start;
    release.join();
    EXPECT_EQ(second.error(), 0);
    EXPECT_GE(waited, 250ms);
    EXPECT_LT(waited, support::kFolderLockWait);

    // And holds it in turn.
    const support::FolderWriteLock third(path, 100ms);
    EXPECT_EQ(third.error(), support::kFolderBusy);
}

}  // namespace
