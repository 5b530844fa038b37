// Whether a path names a device rather than a file. Windows reports such a path as an existing
// file, and opening it is never harmless (COM1 takes a serial port from whoever uses it, a pipe
// or a console can hold the caller), so only the name tells, before anything opens it.
#pragma once

#include <string_view>

namespace velomux {

// The device namespaces (\\.\, \\?\, \??\, where pipes live too), or a last part that Windows
// takes for a device whatever folder it is in: CON, PRN, AUX, NUL, COM0-9, LPT0-9, CONIN$,
// CONOUT$, also with an extension, a stream or trailing blanks ("nul.txt", "COM1:").
bool NamesDevice(std::wstring_view path);

}  // namespace velomux
