#include "joystick/module_loader.h"

#include "support/windows_files.h"

#include <windows.h>

#include <algorithm>

extern const char kJoystickModuleName[] = "modules/orbanel-joystick.dll";

namespace {

CJoyLayer* Fail(std::string* reason, std::string text) {
    if (reason != nullptr) {
        *reason = std::move(text);
    }
    return nullptr;
}

// A drive's path ("C:\...") or a share's ("\\server\share\..."); the device namespaces are
// refused before this is asked.
bool IsFullPath(const std::wstring& path) {
    if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') {
        return true;
    }
    return path.size() >= 3 && path[0] == L'\\' && path[1] == L'\\' && path[2] != L'\\';
}

}  // namespace

CJoyLayer* LoadJoyModule(const std::string& path, std::string* reason) {
    auto wide = support::WideFromUtf8(path);
    if (!wide) {
        return Fail(reason, path + " is not UTF-8");
    }
    // The loader takes a path with forward slashes for a relative one.
    std::replace(wide->begin(), wide->end(), L'/', L'\\');
    if (support::NamesDevice(*wide)) {
        return Fail(reason, path + " is not a regular file");
    }
    if (!IsFullPath(*wide)) {
        return Fail(reason, path + " is not a full path");
    }
    if (const support::FileError kind = support::KindAt(*wide); kind != 0) {
        return Fail(reason, path + ": " + support::DescribeFileError(kind));
    }
    // No message box for a file that is not a module: the panel goes on without a joystick.
    // The module's own imports are looked up beside it first, not in the current folder.
    DWORD previousMode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previousMode);
    const HMODULE module = LoadLibraryExW(wide->c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    const DWORD loadError = GetLastError();
    SetThreadErrorMode(previousMode, nullptr);
    if (module == nullptr) {
        return Fail(reason, path + ": " + support::SystemMessage(loadError));
    }
    const FARPROC found = GetProcAddress(module, kJoyLayerEntryName);
    if (found == nullptr) {
        FreeLibrary(module);
        return Fail(reason, path + " has no " + kJoyLayerEntryName);
    }
    // The module stays for the life of the process, as the controllers it opened may.
    return reinterpret_cast<JoyLayerEntry>(reinterpret_cast<void (*)()>(found))();
}
