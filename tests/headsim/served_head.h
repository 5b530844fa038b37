// The fixture of the server tests: a head behind one server, and the test's own end of the line.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

#include "head.h"
#include "raw_line.h"

namespace headsim_test {

// Long enough for a loaded machine; every read that should succeed ends well before it.
constexpr milliseconds kLimit{2000};

// GetMotorSpeed for pan, and the answer of a head at its initial state.
inline const Bytes kGetPanSpeed = Request(0x85, {4});
inline const Bytes kPanSpeedIs1 = Response(0x85, 0, {1});

template <class Server>
class ServedHeadTest : public ::testing::Test {
  protected:
    // The test's end of the line, or -1.
    virtual int OpenLine() = 0;

    void SetUp() override {
        server = std::make_unique<Server>(head);
        fd = OpenLine();
        ASSERT_GE(fd, 0);
    }
    void TearDown() override {
        if (fd >= 0) {
            close(fd);
        }
    }

    headsim::Head head;
    std::unique_ptr<Server> server;
    int fd = -1;
};

}  // namespace headsim_test
