// A serial port that another program holds. The library records the system's own answer (class
// 2 with the error number); operators are told it in these words in the panel and the tool.
#pragma once

#include <cerrno>
#include <cstdint>

inline constexpr char kPortInUseText[] = "port in use by another program";

// Whether a failed open with this error state met a port in use: the exclusive open of the line
// (EBUSY) or its lock (EWOULDBLOCK); on Windows the sharing refusal of the port.
constexpr bool PortInUse(int32_t errorClass, int32_t errorCode) {
    constexpr int32_t kSystemClass = 2;
#if defined(_WIN32)
    constexpr int32_t kAccessDenied = 5;  // what CreateFile answers for a port already open
    return errorClass == kSystemClass && errorCode == kAccessDenied;
#else
    return errorClass == kSystemClass && (errorCode == EBUSY || errorCode == EWOULDBLOCK);
#endif
}
