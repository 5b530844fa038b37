/*
 * Decides from the spelling of a path alone, without asking the system, whether it names a device.
 * A device-namespace prefix settles it at once; otherwise the last part is cut down to its bare
 * name and compared, ignoring ASCII case, with the reserved names.
 */
#include "device_name.h"

namespace velomux {
namespace {

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

wchar_t Upper(wchar_t c) {
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

// Only `name` is folded to upper case, so `reserved` must be given in capitals.
bool SameLetters(std::wstring_view name, std::wstring_view reserved) {
    if (name.size() != reserved.size()) {
        return false;
    }
    for (size_t i = 0; i < name.size(); ++i) {
        if (Upper(name[i]) != reserved[i]) {
            return false;
        }
    }
    return true;
}

bool IsReservedName(std::wstring_view name) {
    for (const std::wstring_view reserved :
         {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"}) {
        if (SameLetters(name, reserved)) {
            return true;
        }
    }
    // COM and LPT with a digit; the superscripts one to three count as digits there too.
    if (name.size() != 4 ||
        !(SameLetters(name.substr(0, 3), L"COM") || SameLetters(name.substr(0, 3), L"LPT"))) {
        return false;
    }
    const wchar_t digit = name[3];
    return (digit >= L'0' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' ||
           digit == L'\u00B3';
}

}  // namespace

bool NamesDevice(std::wstring_view path) {
    // The length check comes first because four characters are indexed; either slash counts, so
    // "//./" matches too.
    if (path.size() >= 4 && IsSeparator(path[0]) &&
        ((IsSeparator(path[1]) && (path[2] == L'.' || path[2] == L'?')) ||
         (path[1] == L'?' && path[2] == L'?')) &&
        IsSeparator(path[3])) {
        return true;
    }
    size_t start = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        if (IsSeparator(path[i])) {
            start = i + 1;
        }
    }
    if (start == 0 && path.size() >= 2 && path[1] == L':') {
        start = 2;  // "C:NUL" is NUL as well
    }
    std::wstring_view name = path.substr(start);
    // The cut comes before the trim: "nul .txt" becomes "nul " and then "nul".
    name = name.substr(0, name.find_first_of(L".:"));
    while (!name.empty() && name.back() == L' ') {
        name.remove_suffix(1);
    }
    return IsReservedName(name);
}

}  // namespace velomux
