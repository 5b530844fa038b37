// Runs against the shared library exactly as programs load it: the state right after loading and
// the product's own 5000 ms limit, which the other tests shorten.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "head.h"
#include "port_folder.h"
#include "pty_server.h"
#include "velomux.h"

namespace {

TEST(SharedLibrary, StartsWithNoErrorAndNoConnection) {
    int32_t errorClass = -1;
    int32_t errorCode = -1;
    EXPECT_EQ(PTZ_GetLastError(&errorClass, &errorCode), 0);
    EXPECT_EQ(errorClass, 0);
    EXPECT_EQ(errorCode, 0);
    EXPECT_EQ(PTZ_DevClose(), 1);
    EXPECT_EQ(PTZ_SetIrControl(5), 1);
}

TEST(SharedLibrary, SilentHeadFailsAfterTheRealLimit) {
    headsim::Head head;
    headsim::PtyServer pty(head);
    headsim::PortFolder ports;
    ports.map(2, pty.slavePath());
    ASSERT_EQ(PTZ_DevOpen(2), 0);
    EXPECT_EQ(PTZ_SetIrControl(5), 2);

    head.injectFault({headsim::FaultKind::Silent});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(PTZ_MoveUserHP(), 1);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(4990));
    EXPECT_LT(elapsed, std::chrono::milliseconds(6000));

    int32_t errorClass = -1;
    int32_t errorCode = -1;
    PTZ_GetLastError(&errorClass, &errorCode);
    EXPECT_EQ(errorClass, 1);
    EXPECT_EQ(errorCode, 1004);
    EXPECT_EQ(head.requests().size(), 1u) << "a timed-out request is never written again";
    EXPECT_EQ(PTZ_DevClose(), 0);
}

}  // namespace
