// The Windows side of the file handling that the settings writer and the joystick module's loader
// share: paths arrive as UTF-8 and go to the system's W functions as UTF-16, and what a path
// names is told from its attributes and its name before anything is opened. Opening a device
// (NUL, COM1, a pipe) is never harmless: a serial port is taken from whoever uses it, and a pipe
// or a console can hold the caller.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/file_replace.h"

namespace support {

// nullopt when `text` is not UTF-8.
std::optional<std::wstring> WideFromUtf8(std::string_view text);
// Unpaired surrogates (which file names may hold) become U+FFFD.
std::string Utf8FromWide(std::wstring_view text);

// The system's sentence for a Windows error code, in UTF-8, without the full stop and line end.
std::string SystemMessage(unsigned long code);

// A Windows error code as a FileError: the errno value where there is a counterpart that callers
// test for (a missing file is ENOENT on either platform), else the code itself, kept above the
// errno values so that DescribeFileError can give the system's sentence for it.
FileError FileErrorFromSystem(unsigned long code);
inline constexpr FileError kSystemErrorBase = 0x10000;
// The other way: the Windows error code that a FileError stands for, so that its sentence is the
// system's own (an errno value gives the code it is made from, the first one where there are
// several).
unsigned long SystemCodeOf(FileError error);

// Whether `path` names a device rather than a file: the device namespaces (\\.\, \\?\, \??\,
// where pipes live too), or a last part that Windows takes for a device whatever folder it is
// in (CON, PRN, AUX, NUL, COM0-9, LPT0-9, CONIN$, CONOUT$; also with an extension, a stream or
// trailing blanks: "nul.txt", "COM1:"). The system reports such a path as an existing file, so
// only the name tells.
bool NamesDevice(std::wstring_view path);

// The kind of an existing entry from its attributes and, for a reparse point, its tag: 0 for a
// regular file, EISDIR for a folder, kNotRegularFile for a device or a link (a symbolic link or
// a junction is not followed: it may lead to a device). Other reparse points, such as the
// placeholders of a synchronised documents folder, are regular files.
FileError EntryKind(uint32_t attributes, uint32_t reparseTag);

// What stands at `path` as EntryKind says, without opening it; the error when nothing does
// (ENOENT for a missing file or folder).
FileError KindAt(const std::wstring& path);

}  // namespace support
