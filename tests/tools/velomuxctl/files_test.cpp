// The auto pilot program's files: what may stand where a program is saved or loaded from, the
// values a loaded program may hold, and the reasons the tool gives when a file will not do.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "tool_fixture.h"

namespace velomuxctl_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kReadProgram = "02 80 00 F4 03 7F B4 30 03 8D";

// Sixteen empty program lines, with `changed` in place of line `number` when given.
std::string Program(int number = 0, const std::string& changed = "") {
    std::string text;
    for (int line = 1; line <= 16; ++line) {
        text += line == number ? changed + "\n" : std::to_string(line) + " 0 0 0\n";
    }
    return text;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> Entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

class Files : public ToolTest {
  protected:
    fs::path Write(const std::string& name, const std::string& text) const {
        const fs::path path = files / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};

struct SaveCase {
    const char* name;
    // Makes what stands at `path` in the empty folder `folder`; returns the file that must
    // receive the program, or an empty path when the save must be refused.
    std::function<fs::path(const fs::path& folder, const fs::path& path)> make;
    const char* message;  // part of the refusal, or ""
};

// Only a regular file is replaced; a symbolic link is written through and stays; the mode stays.
TEST_P(Files, SaveReplacesOnlyRegularFilesAndWritesThroughLinks) {
    head.setMemory(0x7FB4, {3, 10, 2});
    const std::string saved = "1 3 10 2\n";
    const SaveCase cases[] = {
        {"a regular file of mode 0640",
         [](const fs::path&, const fs::path& path) {
             std::ofstream(path) << "old\n";
             chmod(path.c_str(), 0640);
             return path;
         },
         ""},
        {"a link to a file in another folder",
         [](const fs::path& folder, const fs::path& path) {
             fs::create_directory(folder / "elsewhere");
             std::ofstream(folder / "elsewhere" / "real.txt") << "old\n";
             fs::create_symlink("elsewhere/real.txt", path);
             return folder / "elsewhere" / "real.txt";
         },
         ""},
        {"a link to a file not there yet",
         [](const fs::path& folder, const fs::path& path) {
             fs::create_symlink("new.txt", path);
             return folder / "new.txt";
         },
         ""},
        {"a named pipe",
         [](const fs::path&, const fs::path& path) {
             mkfifo(path.c_str(), 0600);
             return fs::path();
         },
         "not a regular file"},
        // Never a link to a device of the system's own: a writer that went wrong would replace it.
        {"a link to a named pipe",
         [](const fs::path& folder, const fs::path& path) {
             mkfifo((folder / "pipe").c_str(), 0600);
             fs::create_symlink("pipe", path);
             return fs::path();
         },
         "not a regular file"},
        // A device node of its own (only root may make one; elsewhere a named pipe stands in).
        {"a device node",
         [](const fs::path&, const fs::path& path) {
             if (mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
                 mkfifo(path.c_str(), 0600);
             }
             return fs::path();
         },
         "not a regular file"},
        {"a folder",
         [](const fs::path&, const fs::path& path) {
             fs::create_directory(path);
             return fs::path();
         },
         "Is a directory"},
    };
    int n = 0;
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        head.clearRequests();
        const fs::path folder = files / ("save" + std::to_string(++n));
        fs::create_directory(folder);
        const fs::path path = folder / "program.txt";
        const fs::path receiver = c.make(folder, path);
        struct stat before {};
        ASSERT_EQ(lstat(path.c_str(), &before), 0);
        std::set<std::string> entriesAfter = Entries(folder);
        if (!receiver.empty() && receiver.parent_path() == folder) {
            entriesAfter.insert(receiver.filename().string());
        }

        const Finished run = Tool({"autopilot", "save", path.string()});
        EXPECT_EQ(SentFrames(), std::vector<std::string>{kReadProgram});
        struct stat after {};
        ASSERT_EQ(lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode) << "the kind and the mode stay";
        EXPECT_EQ(Entries(folder), entriesAfter) << "no partial file is left";
        if (receiver.empty()) {
            EXPECT_EQ(run.exitStatus, 1);
            EXPECT_NE(run.err.find("cannot write " + path.string() + ": " + c.message),
                      std::string::npos)
                << run.err;
            EXPECT_EQ(after.st_ino, before.st_ino);
        } else {
            EXPECT_EQ(run.exitStatus, 0) << run.err;
            EXPECT_NE(ReadAll(receiver).find(saved), std::string::npos);
        }
    }
}

TEST_P(Files, LoadTakesOnlyTheValuesThePanelCanEnter) {
    const struct {
        const char* line;
        const char* message;  // "" when the line is taken
    } cases[] = {
        {"1 16 99 4", ""},
        {"1 0 0 0", ""},
        {"1 0 5 3", ""},
        {"1 17 0 1", "text line 1: PRESET must be a number from 0 to 16, not \"17\""},
        {"1 200 0 1", "PRESET must be a number from 0 to 16"},
        {"1 1 100 1", "text line 1: WAIT must be a number from 0 to 99, not \"100\""},
        {"1 1 250 1", "WAIT must be a number from 0 to 99"},
        {"1 1 0 5", "text line 1: SPEED must be a number from 0 to 4, not \"5\""},
        {"1 1 0 9", "SPEED must be a number from 0 to 4"},
        {"1 1 0 0", "program line 1 has a preset but no speed level"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        head.clearRequests();
        const fs::path path = Write("load.txt", Program(1, c.line));
        const Finished run = Tool({"autopilot", "load", path.string()});
        if (*c.message == '\0') {
            EXPECT_EQ(run.exitStatus, 0) << run.err;
            EXPECT_EQ(head.commandCodes(), (std::vector<uint8_t>{0xF5, 0xF6}));
        } else {
            EXPECT_EQ(run.exitStatus, 2);
            EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
            EXPECT_TRUE(head.requests().empty()) << "nothing is sent";
        }
    }
}

// The message gives the real reason, whole, and a pipe without a writer holds nothing up.
TEST_P(Files, UnusableFilesAreRefusedWithTheirReason) {
    const fs::path withNul = Write("nul.txt", Program(2, std::string("2 1\0 0 1", 8)));
    const fs::path folder = files / "folder";
    fs::create_directory(folder);
    const fs::path pipe = files / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const struct {
        std::vector<std::string> args;
        int exitStatus;
        std::string message;
    } cases[] = {
        {{"autopilot", "load", withNul.string()},
         2,
         withNul.string() + ", text line 2: holds a NUL byte; a program file is text\n"},
        {{"autopilot", "load", folder.string()},
         2,
         "cannot read " + folder.string() + ": Is a directory\n"},
        {{"autopilot", "load", pipe.string()},
         2,
         "cannot read " + pipe.string() + ": not a regular file\n"},
        {{"autopilot", "save", folder.string()},
         1,
         "cannot write " + folder.string() + ": Is a directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1]);
        const auto start = std::chrono::steady_clock::now();
        const Finished run = Tool(c.args);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
        EXPECT_EQ(run.exitStatus, c.exitStatus);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    EXPECT_TRUE(fs::is_fifo(pipe)) << "left as it was";
}

INSTANTIATE_TEST_SUITE_P(Lines, Files, ::testing::Values(Line::Serial), LineName);

}  // namespace
}  // namespace velomuxctl_test
