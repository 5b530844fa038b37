// velomux.dll as the programs that drive the head load it: every export found by its ordinal
// under its own name, called through the import library, through ordinal-bound pointers and, for
// the head handles, through pointers found by name; on x86 with the standard calling convention.
// Windows Sockets before the rest of the Windows headers.
#include <winsock2.h>

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string_view>

#include "remote_head.h"
#include "velomux.h"

namespace velomux_wine {
namespace {

struct Export {
    int ordinal;
    const char* name;
};

const Export kExports[] = {
#include "export_table.inc"
};

class Library {
  public:
    Library() : module_(LoadLibraryA("velomux.dll")) {}
    ~Library() {
        if (module_ != nullptr) {
            FreeLibrary(module_);
        }
    }
    HMODULE module() const { return module_; }
    FARPROC ByOrdinal(int ordinal) const {
        return GetProcAddress(module_, MAKEINTRESOURCEA(ordinal));
    }
    FARPROC ByName(const char* name) const { return GetProcAddress(module_, name); }
    // The export of `ordinal` as a pointer of the type the caller declares it with.
    template <typename Function>
    Function Bind(int ordinal) const {
        return reinterpret_cast<Function>(reinterpret_cast<void*>(ByOrdinal(ordinal)));
    }
    template <typename Function>
    Function Bind(const char* name) const {
        return reinterpret_cast<Function>(reinterpret_cast<void*>(ByName(name)));
    }

  private:
    HMODULE module_;
};

TEST(Dll, EveryOrdinalResolvesToTheExportOfItsName) {
    const Library library;
    ASSERT_NE(library.module(), nullptr);
    // The thirty PTZ_ exports keep ordinals 1 to 30; the head handles follow them.
    int ptzExports = 0;
    for (const Export& e : kExports) {
        const FARPROC byName = GetProcAddress(library.module(), e.name);
        EXPECT_NE(byName, nullptr) << e.name;
        EXPECT_EQ(library.ByOrdinal(e.ordinal), byName) << e.name << " @" << e.ordinal;
        if (std::string_view(e.name).starts_with("PTZ_")) {
            EXPECT_LE(e.ordinal, 30) << e.name;
            ++ptzExports;
        } else {
            EXPECT_GT(e.ordinal, 30) << e.name;
        }
    }
    EXPECT_EQ(ptzExports, 30);
    EXPECT_EQ(library.ByOrdinal(static_cast<int>(std::size(kExports)) + 1), nullptr);
    // The import library binds the same functions.
    EXPECT_EQ(reinterpret_cast<void*>(&PTZ_GetLastError),
              reinterpret_cast<void*>(library.ByOrdinal(4)));
}

// A program that binds by ordinal: open the LAN connection (2), move to the home position (17),
// read the error state (4), close (3).
TEST(Dll, CommandsRunThroughOrdinalBoundPointers) {
    const Library library;
    ASSERT_NE(library.module(), nullptr);
    using LanOpen = int32_t(VELOMUX_CALL*)(const char*, int32_t);
    using NoArguments = int32_t(VELOMUX_CALL*)();
    using GetLastErrorFn = int32_t(VELOMUX_CALL*)(int32_t*, int32_t*);
    const auto lanOpen = library.Bind<LanOpen>(2);
    const auto devClose = library.Bind<NoArguments>(3);
    const auto getLastError = library.Bind<GetLastErrorFn>(4);
    const auto moveUserHp = library.Bind<NoArguments>(17);

    const HeadPorts ports = PortsFromEnvironment();
    RemoteHead head(ports.control);
    ASSERT_TRUE(head.connected() && head.Clear()) << "run this through scripts/windows.sh";
    ASSERT_EQ(lanOpen("127.0.0.1", ports.tcp), 0);
    EXPECT_EQ(moveUserHp(), 0);
    EXPECT_EQ(devClose(), 0);
    EXPECT_EQ(moveUserHp(), 1);  // nothing open any more
    const auto requests = head.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], (Bytes{0x02, 0x80, 0x00, 0x8F, 0x00, 0x03, 0x0E}));
    int32_t errorClass = -1;
    int32_t code = -1;
    EXPECT_EQ(getLastError(&errorClass, &code), 0);
}

// A program that drives two heads binds the handle functions by name: one head on the COM port,
// one on TCP, both served by the same simulated head. A failure on one handle leaves the other's
// error state alone, and a null head sends nothing.
TEST(Dll, HeadHandlesRunThroughPointersFoundByName) {
    const Library library;
    ASSERT_NE(library.module(), nullptr);
    using HeadNew = VelomuxHead*(VELOMUX_CALL*)();
    using HeadFree = void(VELOMUX_CALL*)(VelomuxHead*);
    using OpenSerial = int32_t(VELOMUX_CALL*)(VelomuxHead*, int32_t);
    using OpenLan = int32_t(VELOMUX_CALL*)(VelomuxHead*, const char*, int32_t);
    using OnHead = int32_t(VELOMUX_CALL*)(VelomuxHead*);
    using LastError = int32_t(VELOMUX_CALL*)(VelomuxHead*, int32_t*, int32_t*);
    const auto headNew = library.Bind<HeadNew>("velomux_head_new");
    const auto headFree = library.Bind<HeadFree>("velomux_head_free");
    const auto openSerial = library.Bind<OpenSerial>("velomux_open_serial");
    const auto openLan = library.Bind<OpenLan>("velomux_open_lan");
    const auto close = library.Bind<OnHead>("velomux_close");
    const auto moveUserHp = library.Bind<OnHead>("velomux_move_user_hp");
    const auto eepBurn = library.Bind<OnHead>("velomux_eep_burn");
    const auto lastError = library.Bind<LastError>("velomux_last_error");
    ASSERT_TRUE(headNew && headFree && openSerial && openLan && close && moveUserHp && eepBurn &&
                lastError);

    const HeadPorts ports = PortsFromEnvironment();
    RemoteHead head(ports.control);
    ASSERT_TRUE(head.connected() && head.Clear()) << "run this through scripts/windows.sh";
    VelomuxHead* serial = headNew();
    VelomuxHead* lan = headNew();
    ASSERT_TRUE(serial != nullptr && lan != nullptr);
    ASSERT_EQ(openSerial(serial, ports.com), 0);
    ASSERT_EQ(openLan(lan, "127.0.0.1", ports.tcp), 0);

    ASSERT_TRUE(head.Fault("bad-status"));
    EXPECT_EQ(moveUserHp(serial), 1);
    EXPECT_EQ(eepBurn(lan), 0);
    int32_t errorClass = -1;
    int32_t code = -1;
    EXPECT_EQ(lastError(serial, &errorClass, &code), 0);
    EXPECT_EQ(errorClass, 0);
    EXPECT_EQ(code, PTZ_ERR_BAD_STATUS);
    EXPECT_EQ(lastError(lan, &errorClass, &code), 0);
    EXPECT_EQ(errorClass, 0);
    EXPECT_EQ(code, 0) << "the serial head's failure showed on the LAN head";

    EXPECT_EQ(moveUserHp(nullptr), 2);
    EXPECT_EQ(lastError(nullptr, &errorClass, &code), 2);
    const auto requests = head.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], (Bytes{0x02, 0x80, 0x00, 0x8F, 0x00, 0x03, 0x0E}));
    EXPECT_EQ(requests[1], (Bytes{0x02, 0x80, 0x00, 0xF6, 0x00, 0x03, 0x77}));

    EXPECT_EQ(close(lan), 0);
    EXPECT_EQ(eepBurn(lan), 1);
    headFree(lan);
    headFree(serial);  // closes the COM port it still holds
    VelomuxHead* again = headNew();
    EXPECT_EQ(openSerial(again, ports.com), 0) << "the freed head left the COM port held";
    headFree(again);
}

#if defined(__i386__)
// Calls `function` with two stack arguments as a standard-convention caller does (pushes, call,
// no clean-up) and returns how far the stack pointer moved across the call.
int32_t StackMoveAcrossCall(FARPROC function, void* first, void* second) {
    // One register carries everything in, so that no operand is addressed relative to the
    // stack pointer while the call moves it.
    void* const call[3] = {first, second, reinterpret_cast<void*>(function)};
    int32_t moved = 0;
    __asm__ __volatile__(
        "movl %%esp, %%esi\n\t"
        "pushl 4(%[call])\n\t"
        "pushl (%[call])\n\t"
        "call *8(%[call])\n\t"
        "movl %%esp, %[moved]\n\t"
        "subl %%esi, %[moved]\n\t"
        "movl %%esi, %%esp\n\t"
        : [moved] "=r"(moved)
        : [call] "r"(call)
        : "eax", "ecx", "edx", "esi", "memory", "cc");
    return moved;
}

TEST(Dll, X86ExportsCleanTheirOwnArguments) {
    const Library library;
    ASSERT_NE(library.module(), nullptr);
    int32_t errorClass = -1;
    int32_t code = -1;
    // PTZ_GetLastError (4) and PTZ_GetMotorPos (11, returns 1 with nothing open) take two
    // arguments each; a caller-cleans function would leave them on the stack.
    EXPECT_EQ(StackMoveAcrossCall(library.ByOrdinal(4), &errorClass, &code), 0);
    EXPECT_EQ(errorClass, 0);
    EXPECT_EQ(StackMoveAcrossCall(library.ByOrdinal(11), reinterpret_cast<void*>(4), &code), 0);
    // A head handle function: a null head and a refused argument, so it returns at once.
    EXPECT_EQ(StackMoveAcrossCall(library.ByName("velomux_set_ir_control"), nullptr,
                                  reinterpret_cast<void*>(5)),
              0);
}
#endif

}  // namespace
}  // namespace velomux_wine
