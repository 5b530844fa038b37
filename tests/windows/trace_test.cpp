// The frame trace on Windows. When its standard error is a pipe nobody reads, no call waits for
// it, and once the pipe is read again the trace says how many lines it lost: the trace target is
// decided once per process, so this program makes the pipe its standard error and points
// VELOMUX_TRACE there before the library's first call. What VELOMUX_TRACE may name, and the
// events of a session, are seen in sessions of their own (trace_session.cpp) that this program
// starts with VELOMUX_TRACE set.
// winsock2.h before windows.h, as remote_head.h needs it.
#include <winsock2.h>

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "remote_head.h"
#include "test_folder.h"
#include "velomux.h"
#include "velomux_testing.h"

namespace {

using namespace std::chrono_literals;

HANDLE g_read = nullptr;  // the reader's end of the standard error

// Reads the pipe from now on, for the rest of the program.
class PipeReader {
  public:
    PipeReader() {
        std::thread([this] {
            char buffer[4096];
            DWORD n = 0;
            while (ReadFile(g_read, buffer, sizeof buffer, &n, nullptr) && n > 0) {
                std::lock_guard guard(mutex_);
                text_.append(buffer, n);
            }
        }).detach();
    }
    std::string Text() {
        std::lock_guard guard(mutex_);
        return text_;
    }

  private:
    std::mutex mutex_;
    std::string text_;
};

// The one reader, started at its first use and never destroyed: its thread reads for the rest of
// the program, also while later tests write to the standard error.
PipeReader& Reader() {
    static PipeReader* const reader = new PipeReader;
    return *reader;
}

TEST(TraceOnAPipe, NoCallWaitsForAReaderAndTheLostLinesAreCounted) {
    const velomux_wine::HeadPorts ports = velomux_wine::PortsFromEnvironment();
    if (ports.tcp == 0) {
        GTEST_SKIP() << "VELOMUX_TEST_TCP_PORT is not set";
    }
    velomux::testing::SetTransferLimitMs(300);
    // Far more lines than the pipe and the trace's queue hold, in a thread of their own, so that
    // a call held by the trace fails the test instead of hanging it.
    auto calls = std::async(std::launch::async, [&] {
        std::chrono::steady_clock::duration longest{};
        EXPECT_EQ(PTZ_LanOpen("127.0.0.1", ports.tcp), 0);
        for (int i = 0; i < 1000; ++i) {
            const auto start = std::chrono::steady_clock::now();
            int32_t mode = -1;
            EXPECT_EQ(PTZ_GetPanTiltSyncMode(&mode), 0);
            longest = std::max(longest, std::chrono::steady_clock::now() - start);
        }
        return longest;
    });
    if (calls.wait_for(60s) != std::future_status::ready) {
        Reader();  // lets the held call go, so that the test can end
        calls.wait();
        PTZ_DevClose();
        FAIL() << "a call waited for the trace";
    }
    EXPECT_LT(calls.get(), 2s) << "the longest call";

    // Once the reader has taken what the pipe and the queue held, the trace can write again.
    PipeReader& reader = Reader();
    for (size_t before = 0, now = 1; before != now; std::this_thread::sleep_for(300ms)) {
        before = now;
        now = reader.Text().size();
    }
    int32_t mode = -1;
    EXPECT_EQ(PTZ_GetPanTiltSyncMode(&mode), 0);
    const std::regex lost("\\n\\d+ \\d+ lost (\\d+) lines\\r?\\n(.|\\r|\\n)* request 02 80 00 99");
    std::smatch found;
    std::string text;
    for (const auto end = std::chrono::steady_clock::now() + 20s;
         std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(50ms)) {
        text = reader.Text();
        if (std::regex_search(text, found, lost)) {
            break;
        }
    }
    ASSERT_FALSE(found.empty()) << text.substr(text.size() > 2000 ? text.size() - 2000 : 0);
    EXPECT_GT(std::stoi(found[1]), 0);
    PTZ_DevClose();
    velomux::testing::ResetTransferLimit();
}

// --- sessions of their own --------------------------------------------------------------------

struct Finished {
    DWORD exitCode = 0;
    std::string out;  // what the session said went wrong
    std::string err;  // what the library said
};

// The environment of this program with VELOMUX_TRACE set to `trace`.
std::vector<char> EnvironmentWithTrace(const std::string& trace) {
    std::vector<char> block;
    char* const strings = GetEnvironmentStringsA();
    for (const char* entry = strings; *entry != '\0'; entry += std::strlen(entry) + 1) {
        if (_strnicmp(entry, "VELOMUX_TRACE=", 14) != 0) {
            block.insert(block.end(), entry, entry + std::strlen(entry) + 1);
        }
    }
    FreeEnvironmentStringsA(strings);
    const std::string ours = "VELOMUX_TRACE=" + trace;
    block.insert(block.end(), ours.c_str(), ours.c_str() + ours.size() + 1);
    block.push_back('\0');
    return block;
}

HANDLE InheritableFile(const std::string& path) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(windows_test::Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Runs trace_session.exe (beside this program) with VELOMUX_TRACE=`trace`, in `folder`, its
// output and its standard error in files of `io`; `session` is its argument, if any.
Finished RunSession(const std::string& trace, const windows_test::TestFolder& folder,
                    const windows_test::TestFolder& io, const std::string& session = "") {
    Finished finished{};
    char self[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string program(self, length);
    program = program.substr(0, program.find_last_of('\\') + 1) + "velomux_trace_session.exe";
    const HANDLE out = InheritableFile(io.Path("out.txt"));
    const HANDLE err = InheritableFile(io.Path("err.txt"));
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    std::vector<char> environment = EnvironmentWithTrace(trace);
    std::string commandLine = "\"" + program + "\"" + (session.empty() ? "" : " " + session);
    const BOOL started =
        CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                       environment.data(), folder.path().c_str(), &startup, &process);
    CloseHandle(out);
    CloseHandle(err);
    if (!started) {
        ADD_FAILURE() << "cannot start " << program << ": " << GetLastError();
        return finished;
    }
    if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, INFINITE);
        ADD_FAILURE() << "the session with VELOMUX_TRACE=" << trace << " did not end";
    }
    GetExitCodeProcess(process.hProcess, &finished.exitCode);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    finished.out = windows_test::ReadWhole(io.Path("out.txt"));
    finished.err = windows_test::ReadWhole(io.Path("err.txt"));
    return finished;
}

constexpr const char* kDevice = "names a device, not a regular file";
constexpr const char* kFolder = "a folder, not a regular file";

// Only a regular file is traced to. A device is refused by its name before anything opens it,
// whatever folder, extension, stream or blanks follow: opening COM1 would take the serial port
// from whoever uses it, a pipe or a console could hold the call. The session's calls go through
// as without a trace, and the refusal is said once on the standard error.
TEST(TraceTarget, OnlyARegularFileIsTracedToAndDevicesAreRefusedByName) {
    const velomux_wine::HeadPorts ports = velomux_wine::PortsFromEnvironment();
    if (ports.com == 0 || ports.tcp == 0) {
        GTEST_SKIP() << "VELOMUX_TEST_COM or VELOMUX_TEST_TCP_PORT is not set";
    }
    const windows_test::TestFolder folder;
    const windows_test::TestFolder io;
    ASSERT_TRUE(folder.valid() && io.valid());
    // COM9 leads to a pipe for this run, as a port's name leads to the port: a trace that opened
    // it shows there.
    const windows_test::ListeningPipe pipe("velomux-trace-test", "COM9");
    ASSERT_TRUE(pipe.valid());
    ASSERT_TRUE(CreateDirectoryW(windows_test::Wide(folder.Path("sub")).c_str(), nullptr));
    const std::string headPort = "COM" + std::to_string(ports.com);
    const struct {
        std::string target;
        const char* said;  // null: the system's reason for a failed open
    } cases[] = {
        {"COM9", kDevice},
        {"com9", kDevice},
        {"COM9:", kDevice},
        {folder.Path("COM9"), kDevice},
        {folder.Path("com9.trace"), kDevice},
        {"//./COM9", kDevice},
        {pipe.path(), kDevice},
        // The head's own port, which the session opens too.
        {headPort, kDevice},
        {"NUL", kDevice},
        {folder.Path("nul.txt"), kDevice},
        {"\\\\.\\NUL", kDevice},
        {"CON", kDevice},
        {"conout$", kDevice},
        {folder.Path("aux.log"), kDevice},
        {"LPT1", kDevice},
        {folder.Path("LPT2 .log"), kDevice},
        {"prn", kDevice},
        {folder.Path("sub"), kFolder},
        {folder.path(), kFolder},
        {folder.Path("missing\\trace.txt"), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const Finished run = RunSession(c.target, folder, io);
        EXPECT_EQ(run.exitCode, 0u) << run.out;
        const std::string start = "velomux: VELOMUX_TRACE " + c.target + ": ";
        if (c.said != nullptr) {
            EXPECT_EQ(run.err, start + c.said + "; no trace\n");
        } else {
            EXPECT_EQ(run.err.rfind(start, 0), 0u) << run.err;
            EXPECT_EQ(run.err.find(kDevice), std::string::npos) << run.err;
            EXPECT_TRUE(run.err.ends_with("; no trace\n")) << run.err;
        }
    }
    EXPECT_FALSE(pipe.Opened()) << "the trace opened a device";
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"sub"}) << "the trace made a file";
}

struct TraceLine {
    std::string event;
    std::string details;
};

// The trace's lines, each run of "received" or "discarded" lines as one: how the bytes arrive in
// pieces is the line's and the system's affair. So is whether the acceptance byte came alone
// (the serial line on Windows reads it alone) or with the rest of the answer: "accepted" follows
// every piece of the answer.
std::vector<TraceLine> Events(const std::string& text) {
    std::vector<TraceLine> lines;
    std::istringstream in(text);
    for (std::string row; std::getline(in, row);) {
        std::istringstream fields(row);
        long long micros = 0;
        unsigned long thread = 0;
        TraceLine line;
        fields >> micros >> thread >> line.event;
        std::getline(fields >> std::ws, line.details);
        const size_t n = lines.size();
        if (n > 0 && lines[n - 1].event == line.event &&
            (line.event == "received" || line.event == "discarded")) {
            lines[n - 1].details += " " + line.details;
        } else if (n > 1 && line.event == "received" && lines[n - 1].event == "accepted" &&
                   lines[n - 2].event == "received") {
            lines[n - 2].details += " " + line.details;
        } else {
            lines.push_back(line);
        }
    }
    return lines;
}

// The trace's events are `expected` (event, details), one for one; `written` is the whole trace,
// for the failure message.
void ExpectEvents(const std::vector<TraceLine>& lines,
                  const std::vector<std::pair<std::string, std::string>>& expected,
                  const std::string& written) {
    ASSERT_EQ(lines.size(), expected.size()) << written;
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].event, expected[i].first) << written;
        EXPECT_EQ(lines[i].details, expected[i].second);
    }
}

// A session over the COM port and over TCP writes the events the Linux library writes for the
// same session: the opens, the bytes received, the bytes of a late answer thrown away, the head's
// hang-up. The file is appended to.
TEST(TraceTarget, ASessionWritesTheEventsOfTheLinuxTrace) {
    const velomux_wine::HeadPorts ports = velomux_wine::PortsFromEnvironment();
    if (ports.com == 0 || ports.tcp == 0) {
        GTEST_SKIP() << "VELOMUX_TEST_COM or VELOMUX_TEST_TCP_PORT is not set";
    }
    const windows_test::TestFolder folder;
    const windows_test::TestFolder io;
    ASSERT_TRUE(folder.valid() && io.valid());
    const std::string file = folder.Path("trace.txt");
    ASSERT_TRUE(windows_test::WriteWhole(file, "earlier line\n"));
    const Finished run = RunSession(file, folder, io);
    EXPECT_EQ(run.exitCode, 0u) << run.out;
    EXPECT_EQ(run.err, "");
    const std::string written = windows_test::ReadWhole(file);
    ASSERT_EQ(written.rfind("earlier line\n", 0), 0u) << written;

    const std::vector<TraceLine> lines = Events(written.substr(13));
    const auto answer = std::find_if(lines.begin(), lines.end(),
                                     [](const TraceLine& l) { return l.event == "response"; });
    ASSERT_NE(answer, lines.end()) << written;
    // The synchronisation mode, whichever an earlier test left.
    const std::string request = "02 80 00 99 00 03 18";
    const std::string response = answer->details;
    EXPECT_TRUE(std::regex_match(response, std::regex("02 40 00 99 00 00 0[01] 00 [0-9A-F]{2}")))
        << response;
    const std::string com = "COM" + std::to_string(ports.com);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"open", com + " \\\\.\\" + com},
        {"purge", ""},
        {"request", request},
        {"received", response},
        {"accepted", "02"},
        {"response", response},
        {"close", ""},
        {"open", "LAN 127.0.0.1:" + std::to_string(ports.tcp)},
        {"purge", ""},
        {"request", request},
        {"received", response},
        {"response", response},
        {"purge", ""},
        {"discarded", "EE EE EE EE"},
        {"request", request},
        {"received", response},
        {"response", response},
        {"purge", ""},
        {"request", request},
        {"hang-up", ""},
        {"error", "class 1 code 1002"},
        {"close", ""},
    };
    ExpectEvents(lines, expected, written);
}

// The serial line writes the head's hang-up as the TCP line and the Linux lines do.
TEST(TraceTarget, ASerialHeadThatHangsUpIsTraced) {
    const velomux_wine::HeadPorts ports =
        velomux_wine::PortsFromEnvironment("VELOMUX_TEST_HANGUP_");
    if (ports.com == 0 || ports.control == 0) {
        GTEST_SKIP() << "VELOMUX_TEST_HANGUP_COM or VELOMUX_TEST_HANGUP_CONTROL_PORT is not set";
    }
    const windows_test::TestFolder folder;
    const windows_test::TestFolder io;
    ASSERT_TRUE(folder.valid() && io.valid());
    const std::string file = folder.Path("trace.txt");
    const Finished run = RunSession(file, folder, io, "serial-hang-up");
    EXPECT_EQ(run.exitCode, 0u) << run.out;
    EXPECT_EQ(run.err, "");
    const std::string written = windows_test::ReadWhole(file);
    const std::vector<TraceLine> lines = Events(written);
    const std::string com = "COM" + std::to_string(ports.com);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"open", com + " \\\\.\\" + com},
        {"purge", ""},
        {"request", "02 80 00 99 00 03 18"},
        {"hang-up", ""},
        {"error", "class 1 code 1002"},
        {"close", ""},
        // The close's steps fail on a port that is gone, each recorded as the system's error.
        {"error", "class 2 code " + std::to_string(ERROR_NOT_READY)},
    };
    ExpectEvents(lines, expected, written);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    HANDLE write = nullptr;
    if (!CreatePipe(&g_read, &write, nullptr, 4096) || !SetStdHandle(STD_ERROR_HANDLE, write)) {
        std::printf("cannot make a pipe the standard error\n");
        return 1;
    }
    _putenv_s("VELOMUX_TRACE", "stderr");
    return RUN_ALL_TESTS();
}
