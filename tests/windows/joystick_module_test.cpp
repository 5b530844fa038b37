// The joystick module on Windows and its loader: the module loads from its full path below the
// program's folder and its layer starts; without a controller (Wine has none here) it finds
// none. Whatever else lies at the path is passed over at once with a reason, and nothing is
// loaded from the current folder or the search path.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>

#include "joystick/module_loader.h"
#include "test_folder.h"

namespace {

using windows_test::MustEndWithin;
using windows_test::Narrow;
using windows_test::TestFolder;
using windows_test::Wide;
using windows_test::WriteWhole;

// The folder of this test program, where the build puts modules/ as beside the panel.
std::string ProgramFolder() {
    wchar_t path[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH + 1);
    std::wstring folder(path, length);
    folder.resize(folder.find_last_of(L"\\/"));
    return Narrow(folder);
}

std::string ModulePath() {
    std::string name = kJoystickModuleName;
    for (char& c : name) {
        c = c == '/' ? '\\' : c;
    }
    return ProgramFolder() + "\\" + name;
}

std::string SystemFolder() {
    wchar_t path[MAX_PATH + 1] = {};
    return Narrow(std::wstring(path, GetSystemDirectoryW(path, MAX_PATH + 1)));
}

// Loads the module at `path` within a bound; the layer or nullptr, and the reason.
CJoyLayer* Load(const std::string& path, std::string* reason) {
    CJoyLayer* layer = nullptr;
    MustEndWithin(10, "loading " + path, [&] { layer = LoadJoyModule(path, reason); });
    return layer;
}

TEST(JoystickModule, LoadsFromItsFullPathAndFindsNoControllerWhereThereIsNone) {
    EXPECT_STREQ(kJoystickModuleName, "modules/orbanel-joystick.dll");
    std::string reason;
    CJoyLayer* const layer = Load(ModulePath(), &reason);
    ASSERT_NE(layer, nullptr) << reason;
    EXPECT_EQ(layer->Start(), 0);
    EXPECT_EQ(layer->Start(), 0) << "a second start does nothing";
    EXPECT_EQ(layer->OpenFirstAttached(), nullptr);
}

TEST(JoystickModule, LoadsFromTheProgramFolderAsThePanelNamesIt) {
    // The panel joins its folder, in Qt's form with forward slashes, and the module's name.
    std::string path = ProgramFolder() + "/" + kJoystickModuleName;
    for (char& c : path) {
        c = c == '\\' ? '/' : c;
    }
    std::string reason;
    EXPECT_NE(Load(path, &reason), nullptr) << reason;
}

struct PassedOverCase {
    const char* what;
    // The path to load; it may put something in `folder` first.
    std::function<std::string(const TestFolder& folder)> path;
};

bool CopyModuleTo(const std::string& path) {
    return CopyFileW(Wide(ModulePath()).c_str(), Wide(path).c_str(), FALSE) != 0;
}

const PassedOverCase kPassedOver[] = {
    {"nothing", [](const TestFolder& f) { return f.Path("orbanel-joystick.dll"); }},
    {"a folder",
     [](const TestFolder& f) {
         CreateDirectoryW(Wide(f.Path("orbanel-joystick.dll")).c_str(), nullptr);
         return f.Path("orbanel-joystick.dll");
     }},
    {"NUL", [](const TestFolder& f) { return f.Path("NUL"); }},
    {"NUL with the module's extension", [](const TestFolder& f) { return f.Path("nul.dll"); }},
    {"the device namespace", [](const TestFolder&) { return std::string("\\\\.\\NUL"); }},
    {"a file that is not a module",
     [](const TestFolder& f) {
         WriteWhole(f.Path("orbanel-joystick.dll"), "not a module\r\n");
         return f.Path("orbanel-joystick.dll");
     }},
    {"a library without the entry",
     [](const TestFolder&) { return SystemFolder() + "\\winmm.dll"; }},
    // The module lies in the current folder, but the path does not say where: the system would
    // look in the current folder and along the search path.
    {"a bare name",
     [](const TestFolder& f) {
         CopyModuleTo(f.Path("orbanel-joystick.dll"));
         SetCurrentDirectoryW(Wide(f.path()).c_str());
         return std::string("orbanel-joystick.dll");
     }},
    {"a path relative to the current folder",
     [](const TestFolder& f) {
         CreateDirectoryW(Wide(f.Path("modules")).c_str(), nullptr);
         CopyModuleTo(f.Path("modules\\orbanel-joystick.dll"));
         SetCurrentDirectoryW(Wide(f.path()).c_str());
         return std::string(kJoystickModuleName);
     }},
    {"a path relative to the current drive's root",
     [](const TestFolder& f) {
         CopyModuleTo(f.Path("orbanel-joystick.dll"));
         return f.Path("orbanel-joystick.dll").substr(2);
     }},
};

TEST(JoystickModule, AnythingButTheModuleAtAFullPathIsPassedOverWithAReason) {
    wchar_t current[MAX_PATH + 1] = {};
    GetCurrentDirectoryW(MAX_PATH + 1, current);
    for (const PassedOverCase& c : kPassedOver) {
        {
            TestFolder folder;
            ASSERT_TRUE(folder.valid());
            const std::string path = c.path(folder);
            std::string reason;
            EXPECT_EQ(Load(path, &reason), nullptr) << c.what;
            EXPECT_FALSE(reason.empty()) << c.what;
            SetCurrentDirectoryW(current);
        }
    }
}

// What a device is opened for, a pipe shows: a serial port would be taken from whoever uses it.
TEST(JoystickModule, ADeviceIsNeverOpened) {
    TestFolder folder;
    ASSERT_TRUE(folder.valid());
    windows_test::ListeningPipe pipe("orbanel-joystick-test", "COM9");
    ASSERT_TRUE(pipe.valid());
    for (const std::string& path : {pipe.path(), folder.Path("COM9"), folder.Path("com9.dll")}) {
        std::string reason;
        EXPECT_EQ(Load(path, &reason), nullptr) << path;
        EXPECT_FALSE(reason.empty()) << path;
        EXPECT_FALSE(pipe.Opened()) << path;
    }
}

}  // namespace
