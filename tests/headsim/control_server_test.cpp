// The text control channel that tests in another process (Windows programs under Wine) use to
// inject faults and read the request log.
#include <gtest/gtest.h>

#include "control_server.h"
#include "headsim.h"

namespace headsim {
namespace {

TEST(ControlReply, FaultLineBecomesTheFaultWithItsNumbers) {
    Head head;
    EXPECT_EQ(controlReply(head, nullptr, "fault split 2 3 0 20"), "ok");
    EXPECT_EQ(controlReply(head, nullptr, "fault bad-accept"), "ok");  // numbers keep defaults
    Fault f{FaultKind::Silent};
    ASSERT_TRUE(head.takeFault(f));
    EXPECT_EQ(f.kind, FaultKind::Split);
    EXPECT_EQ(f.value, 3);
    EXPECT_EQ(f.delay, std::chrono::milliseconds(20));
    ASSERT_TRUE(head.takeFault(f));  // repeated for a second request
    EXPECT_EQ(f.kind, FaultKind::Split);
    ASSERT_TRUE(head.takeFault(f));
    EXPECT_EQ(f.kind, FaultKind::BadAccept);
    EXPECT_FALSE(head.takeFault(f));
}

TEST(ControlReply, RequestsAreListedInHexAndClearForgetsThem) {
    Head head;
    head.serve({0x02, 0x80, 0x00, 0x8F, 0x00, 0x03, 0x0E});
    EXPECT_EQ(controlReply(head, nullptr, "requests"), "1\n02 80 00 8F 00 03 0E");
    EXPECT_EQ(controlReply(head, nullptr, "fault refuse"), "ok");
    EXPECT_EQ(controlReply(head, nullptr, "clear"), "ok");
    EXPECT_EQ(controlReply(head, nullptr, "requests"), "0");
    Fault f{FaultKind::Silent};
    EXPECT_FALSE(head.takeFault(f));
}

TEST(ControlReply, BadLinesAreRefusedAndChangeNothing) {
    Head head;
    for (const char* line : {"fault", "fault sulky", "fault refuse two", "drop", "reboot", ""}) {
        EXPECT_EQ(controlReply(head, nullptr, line).rfind("error", 0), 0u) << line;
    }
    Fault f{FaultKind::Silent};
    EXPECT_FALSE(head.takeFault(f));
}

}  // namespace
}  // namespace headsim
