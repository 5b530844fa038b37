// velomux.dll as the programs that drive the head load it: every export found by its ordinal
// under its own name, called through the import library and through ordinal-bound pointers, and
// on x86 with the standard calling convention.
// Windows Sockets before the rest of the Windows headers.
#include <winsock2.h>

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>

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
    // The export of `ordinal` as a pointer of the type the caller declares it with.
    template <typename Function>
    Function Bind(int ordinal) const {
        return reinterpret_cast<Function>(reinterpret_cast<void*>(ByOrdinal(ordinal)));
    }

  private:
    HMODULE module_;
};

TEST(Dll, EveryOrdinalResolvesToTheExportOfItsName) {
    const Library library;
    ASSERT_NE(library.module(), nullptr);
    ASSERT_EQ(std::size(kExports), 30u);
    for (const Export& e : kExports) {
        const FARPROC byName = GetProcAddress(library.module(), e.name);
        EXPECT_NE(byName, nullptr) << e.name;
        EXPECT_EQ(library.ByOrdinal(e.ordinal), byName) << e.name << " @" << e.ordinal;
    }
    EXPECT_EQ(library.ByOrdinal(31), nullptr);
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
}
#endif

}  // namespace
}  // namespace velomux_wine
