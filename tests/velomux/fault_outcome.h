// What one call under a fault of the head comes to: its result, its output, the error state and
// the request frames the head received. Shared by the Linux and the Windows tests of the link.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>

#include "velomux.h"

namespace velomux_test {

struct LastError {
    int32_t errorClass = -1;
    int32_t code = -1;
    bool operator==(const LastError&) const = default;
};

inline LastError ReadLastError() {
    LastError e;
    PTZ_GetLastError(&e.errorClass, &e.code);
    return e;
}

inline void PrintTo(const LastError& e, std::ostream* os) {
    *os << "{class " << e.errorClass << ", code " << e.code << "}";
}

struct FaultOutcome {
    int32_t result;
    LastError error;  // ignored when the call succeeds
    size_t writes;    // request frames the head received
};

// Reads the pan speed level (the simulated head's is 1) with the fault in place and checks the
// outcome; `countRequests()` gives the frames the head received since the fault was set.
template <typename CountRequests>
void ExpectOutcome(const char* name, const FaultOutcome& expected, CountRequests countRequests) {
    int32_t level = 99;
    EXPECT_EQ(PTZ_GetMotorSpeed(4, &level), expected.result) << name;
    if (expected.result == 0) {
        EXPECT_EQ(level, 1) << name;
    } else {
        EXPECT_EQ(level, 99) << name << ": a failed call must leave its output alone";
        EXPECT_EQ(ReadLastError(), expected.error) << name;
    }
    EXPECT_EQ(countRequests(), expected.writes) << name;
}

}  // namespace velomux_test
