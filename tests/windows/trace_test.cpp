// The frame trace on Windows when its standard error is a pipe nobody reads: no call waits for
// it, and once the pipe is read again the trace says how many lines it lost. The trace target is
// decided once per process, so this program makes the pipe its standard error and points
// VELOMUX_TRACE there before the library's first call.
// winsock2.h before windows.h, as remote_head.h needs it.
#include <winsock2.h>

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <mutex>
#include <regex>
#include <string>
#include <thread>

#include "remote_head.h"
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
        PipeReader release;  // lets the held call go, so that the test can end
        calls.wait();
        PTZ_DevClose();
        FAIL() << "a call waited for the trace";
    }
    EXPECT_LT(calls.get(), 2s) << "the longest call";

    // Once the reader has taken what the pipe and the queue held, the trace can write again.
    PipeReader reader;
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
