// A COM port is one program's at a time, also where the system would open it twice (Wine): the
// library's own lock refuses a second program the port with the error Windows gives for a port in
// use, so that the panel and the tool tell the operator "port in use by another program".
#include <winsock2.h>

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "fault_outcome.h"
#include "remote_head.h"
#include "support/port_in_use.h"
#include "velomux.h"

namespace velomux_wine {
namespace {

using velomux_test::LastError;
using velomux_test::ReadLastError;

// port_probe.exe, started beside this program on COM `com`: it opens the port at once and holds
// it until Release().
class Probe {
  public:
    explicit Probe(int com) {
        char self[MAX_PATH];
        const DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
        std::string folder(self, length);
        folder.erase(folder.find_last_of('\\') + 1);
        std::string command = "\"" + folder + "port_probe.exe\" " + std::to_string(com);
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE childIn = nullptr;
        HANDLE childOut = nullptr;
        if (!CreatePipe(&childIn, &toChild_, &inherit, 0) ||
            !CreatePipe(&fromChild_, &childOut, &inherit, 0)) {
            return;
        }
        SetHandleInformation(toChild_, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(fromChild_, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = childIn;
        startup.hStdOutput = childOut;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        PROCESS_INFORMATION process{};
        if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                           &startup, &process)) {
            process_ = process.hProcess;
            CloseHandle(process.hThread);
        }
        CloseHandle(childIn);
        CloseHandle(childOut);
    }
    ~Probe() {
        Release();
        CloseHandle(fromChild_);
    }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    // What its open gave: "RESULT CLASS CODE" (its standard output is in text mode).
    std::string Answer() {
        std::string line;
        char c = 0;
        DWORD got = 0;
        while (ReadFile(fromChild_, &c, 1, &got, nullptr) && got == 1 && c != '\n') {
            if (c != '\r') {
                line += c;
            }
        }
        return line;
    }
    // Its standard input ends: it closes what it opened and ends. Whether it closed cleanly.
    bool Release() {
        if (toChild_ != nullptr) {
            CloseHandle(toChild_);
            toChild_ = nullptr;
        }
        if (process_ == nullptr) {
            return false;
        }
        DWORD code = 1;
        const bool ended = WaitForSingleObject(process_, 10000) == WAIT_OBJECT_0 &&
                           GetExitCodeProcess(process_, &code);
        CloseHandle(process_);
        process_ = nullptr;
        return ended && code == 0;
    }

  private:
    HANDLE toChild_ = nullptr;
    HANDLE fromChild_ = nullptr;
    HANDLE process_ = nullptr;
};

std::string Refused(DWORD code) {
    return "1 " + std::to_string(PTZ_CLASS_SYSTEM) + " " + std::to_string(code);
}

TEST(PortLock, ASecondProgramIsRefusedThePortUntilTheFirstClosesIt) {
    const HeadPorts ports = PortsFromEnvironment();
    ASSERT_NE(ports.com, 0) << "no simulated head: run this through scripts/windows.sh";
    RemoteHead head(ports.control);
    ASSERT_TRUE(head.connected() && head.Clear());

    // This program holds the port; another is refused it, as Windows refuses a second open.
    ASSERT_EQ(PTZ_DevOpen(ports.com), 0) << ::testing::PrintToString(ReadLastError());
    {
        Probe other(ports.com);
        EXPECT_EQ(other.Answer(), Refused(ERROR_ACCESS_DENIED));
        EXPECT_TRUE(PortInUse(PTZ_CLASS_SYSTEM, ERROR_ACCESS_DENIED)) << "the panel's words";
        EXPECT_TRUE(other.Release());
    }
    // The refused program took nothing from the holder: the line still works.
    int32_t position = -1;
    EXPECT_EQ(PTZ_GetMotorPos(4, &position), 0);
    EXPECT_EQ(PTZ_DevClose(), 0);

    // Another program holds it now, and this one is refused; until that one has closed it.
    Probe holder(ports.com);
    EXPECT_EQ(holder.Answer(), "0 0 0");
    EXPECT_EQ(PTZ_DevOpen(ports.com), 1);
    EXPECT_EQ(ReadLastError(), (LastError{PTZ_CLASS_SYSTEM, ERROR_ACCESS_DENIED}));
    EXPECT_TRUE(holder.Release());
    EXPECT_EQ(PTZ_DevOpen(ports.com), 0) << ::testing::PrintToString(ReadLastError());
    EXPECT_EQ(PTZ_GetMotorPos(4, &position), 0);
    EXPECT_EQ(PTZ_DevClose(), 0);

    // A port that is not there leaves no lock behind: the error is the system's, every time.
    EXPECT_EQ(PTZ_DevOpen(42), 1);
    const LastError missing = ReadLastError();
    EXPECT_NE(missing.code, static_cast<int32_t>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(PTZ_DevOpen(42), 1);
    EXPECT_EQ(ReadLastError(), missing);
}

}  // namespace
}  // namespace velomux_wine
