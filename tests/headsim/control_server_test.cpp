// The text control channel that tests in another process (Windows programs under Wine) use to
// inject faults and read the request log.
#include <gtest/gtest.h>

#include "control_server.h"
#include "head.h"

namespace headsim {
namespace {

// The numbers after the kind are repeat, value, count and delay in milliseconds: "split 2 3 0 20"
// is taken twice with value 3 and a delay of 20 ms. With the single bad-accept behind it, the
// queue gives three faults and is then empty.
TEST(ControlReply, FaultLineBecomesTheFaultWithItsNumbers) {
    Head head;
    EXPECT_EQ(controlReply(head, nullptr, "fault split 2 3 0 20"), "ok");
    EXPECT_EQ(controlReply(head, nullptr, "fault bad-accept"), "ok");  // numbers keep defaults
    // Starts as a kind that was not queued, so a takeFault that left it untouched would show.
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
    // A well-formed frame: the last byte is the XOR of the others, 02^80 = 82, ^8F = 0D, ^03 = 0E.
    head.serve({0x02, 0x80, 0x00, 0x8F, 0x00, 0x03, 0x0E});
    // The count comes first, then the request on a line of its own, with no line end after it.
    EXPECT_EQ(controlReply(head, nullptr, "requests"), "1\n02 80 00 8F 00 03 0E");
    EXPECT_EQ(controlReply(head, nullptr, "fault refuse"), "ok");
    // The refuse fault queued just before must go as well as the log, which the last check of this
    // test confirms.
    EXPECT_EQ(controlReply(head, nullptr, "clear"), "ok");
    EXPECT_EQ(controlReply(head, nullptr, "requests"), "0");
    Fault f{FaultKind::Silent};
    EXPECT_FALSE(head.takeFault(f));
}

TEST(ControlReply, BadLinesAreRefusedAndChangeNothing) {
    Head head;
    for (const char* line : {"fault", "fault sulky", "fault refuse two", "drop", "reboot", ""}) {
        // rfind with position 0 can match only at the start, so this tests for the prefix "error"
        // whatever the rest says.
        EXPECT_EQ(controlReply(head, nullptr, line).rfind("error", 0), 0u) << line;
    }
    Fault f{FaultKind::Silent};
    EXPECT_FALSE(head.takeFault(f));
}

// Whatever a client asks for, a fault stays small: a count past its bound is refused with the
// bound, nothing is queued, and the limits themselves are taken.
TEST(ControlReply, EveryNumberOfAFaultIsBounded) {
    // 2000000000 fits a 32-bit int and 99999999999 does not, yet both must get the same reply;
    // 65537, 256 and 60001 are each one past their limit. "5x" checks that a number with a tail is
    // not taken as 5.
    const struct {
        const char* line;
        const char* reply;
    } cases[] = {
        {"fault garbage 1 0 2000000000", "error: fault COUNT must be a number from 0 to 65536"},
        {"fault garbage 1 0 99999999999", "error: fault COUNT must be a number from 0 to 65536"},
        {"fault oversize 1 0 65537", "error: fault COUNT must be a number from 0 to 65536"},
        {"fault garbage 1 0 -1", "error: fault COUNT must be a number from 0 to 65536"},
        {"fault refuse 0", "error: fault REPEAT must be a number from 1 to 1000"},
        {"fault refuse 2147483647", "error: fault REPEAT must be a number from 1 to 1000"},
        {"fault bad-accept 1 256", "error: fault VALUE must be a number from 0 to 255"},
        {"fault split 1 -3", "error: fault VALUE must be a number from 0 to 255"},
        {"fault delay 1 0 0 60001", "error: fault DELAY_MS must be a number from 0 to 60000"},
        {"fault delay 1 0 0 -5", "error: fault DELAY_MS must be a number from 0 to 60000"},
        {"fault delay 1 0 0 5x", "error: fault DELAY_MS must be a number from 0 to 60000"},
        {"fault refuse 1 0 0 0 7", "error: fault takes at most four numbers after its kind"},
    };
    // One head takes all the lines, so a single one wrongly queued would be found by the takeFault
    // after the loop.
    Head head;
    for (const auto& c : cases) {
        EXPECT_EQ(controlReply(head, nullptr, c.line), c.reply) << c.line;
    }
    Fault f{FaultKind::Silent};
    EXPECT_FALSE(head.takeFault(f)) << "a refused line queues nothing";

    // All four upper limits at once.
    EXPECT_EQ(controlReply(head, nullptr, "fault garbage 1000 255 65536 60000"), "ok");
    ASSERT_TRUE(head.takeFault(f));
    EXPECT_EQ(f.kind, FaultKind::Garbage);
    EXPECT_EQ(f.value, 255);
    EXPECT_EQ(f.count, 65536);
    EXPECT_EQ(f.delay, std::chrono::milliseconds(60000));
}

}  // namespace
}  // namespace headsim
