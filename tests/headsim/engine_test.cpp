// The protocol engine without any line: answers byte for byte, state changes, the request log
// and the fault queue.
#include <gtest/gtest.h>

#include <thread>

#include "head.h"
#include "raw_line.h"

namespace headsim_test {
namespace {

using headsim::Fault;
using headsim::FaultKind;
using headsim::Head;

TEST(Engine, AnswersGetMotorSpeedByteForByte) {
    Head head;
    // Worked by hand: request 02^80^85^01^04^03 = 01, response 02^40^85^01 = C6.
    EXPECT_EQ(head.respond(Hex({0x02, 0x80, 0x00, 0x85, 0x01, 0x04, 0x03, 0x01})),
              Hex({0x02, 0x40, 0x00, 0x85, 0x00, 0x00, 0x01, 0x00, 0xC6}));
}

TEST(Engine, EveryCommandAnswersWithItsDataLength) {
    // Each row is a command, a payload it accepts and the number of data bytes in its answer. The
    // F4 row reads 136 bytes at 0x7000, the whole preset label table: 17 records of 8 bytes.
    const struct {
        uint8_t code;
        Bytes payload;
        size_t data;
    } cases[] = {
        {0x00, {}, 184},
        {0x10, {}, 4},
        {0x12, {1}, 0},
        {0x19, {}, 0},
        {0x80, {4}, 0},
        {0x81, {4, 0, 0, 0, 0, 1}, 0},
        {0x82, {4}, 4},
        {0x83, {7, 0x11}, 0},
        {0x84, {0}, 0},
        {0x85, {0}, 1},
        {0x86, {4, 2}, 0},
        {0x8B, {}, 4},
        {0x8C, Bytes(9, 0), 0},
        {0x8E, {1}, 0},
        {0x8F, {}, 0},
        {0x91, {16, 1}, 0},
        {0x92, {1}, 0},
        {0x95, {}, 1},
        {0x96, {3}, 0},
        {0x97, Bytes(9, 0), 0},
        {0x98, {}, 8},
        {0x99, {}, 1},
        {0x9A, {1}, 0},
        {0xF4, {0x70, 0x00, 136}, 136},
        {0xF5, {0x7F, 0xED, 1, 5}, 0},
        {0xF6, {}, 0},
    };
    Head head;
    for (const auto& c : cases) {
        const Bytes response = head.respond(Request(c.code, c.payload));
        // Eight bytes frame the data: six before it, with the command echoed at index 3 and the
        // status at index 4, and two after it, the last being the checksum.
        ASSERT_EQ(response.size(), 8 + c.data) << std::hex << int(c.code);
        EXPECT_EQ(response[1], 0x40) << std::hex << int(c.code);
        EXPECT_EQ(response[3], c.code) << std::hex << int(c.code);
        EXPECT_EQ(response[4], 0x00) << "status of " << std::hex << int(c.code);
        uint8_t sum = 0;
        // The checksum is the XOR of every byte before it, so the loop stops one short of the end.
        for (size_t i = 0; i + 1 < response.size(); ++i) {
            sum = static_cast<uint8_t>(sum ^ response[i]);
        }
        EXPECT_EQ(response.back(), sum) << std::hex << int(c.code);
    }
}

TEST(Engine, VersionTextsSitAtTheirOffsets) {
    Head head;
    head.setVersions("ABCDEFGHIJKLMNOP", "pan", "tilt");
    const Bytes r = head.respond(Request(0x00));
    // 184 data bytes and the eight of the frame.
    ASSERT_EQ(r.size(), 192u);
    // Offsets count from the start of the data, so the six bytes before it are added here.
    const auto text = [&](size_t dataOffset) {
        return Bytes(r.begin() + 6 + static_cast<long>(dataOffset),
                     r.begin() + 6 + static_cast<long>(dataOffset) + 13);
    };
    Bytes pan{'p', 'a', 'n'};
    pan.resize(13, 0);
    Bytes tilt{'t', 'i', 'l', 't'};
    tilt.resize(13, 0);
    const std::string main = "ABCDEFGHIJKLM";  // cut to 13 bytes
    EXPECT_EQ(text(24), Bytes(main.begin(), main.end()));
    EXPECT_EQ(text(72), pan);
    EXPECT_EQ(text(120), tilt);
    // Just outside the texts: the filler, so that a reader with wrong offsets notices.
    EXPECT_NE(r[6 + 23], 0);
    // The first text fills data bytes 24 to 36, so 23 and 37 are its neighbours.
    EXPECT_NE(r[6 + 37], 0);
}

TEST(Engine, UnknownCommandGetsStatusOneWithoutData) {
    Head head;
    EXPECT_EQ(head.respond(Request(0x42, {1, 2})), Response(0x42, 1));
    // The unknown command is logged even though it is refused.
    EXPECT_EQ(head.commandCodes(), Hex({0x42}));
}

TEST(Engine, MalformedFrameIsLoggedAndRefusedWithStatusOne) {
    Head head;
    Bytes bad = Request(0x86, {4, 3});
    bad.back() ^= 0xFF;  // checksum
    EXPECT_EQ(head.respond(bad), Response(0x86, 1));
    Bytes noEtx = Request(0x85, {4});
    // With one payload byte the ETX stands at index 6: five bytes of header, then the payload.
    noEtx[6] = 0x04;
    noEtx.back() ^= 0x03 ^ 0x04;  // checksum right, ETX wrong
    // A refused 85 still carries its one data byte, as zero, while a refused 86 carries none.
    EXPECT_EQ(head.respond(noEtx), Response(0x85, 1, {0}));
    // The request with the broken checksum asked for level 3 on axis 4; 1 is the level a fresh
    // head starts with.
    EXPECT_EQ(head.speedLevel(4), 1) << "a malformed request must not be carried out";
    EXPECT_EQ(head.requests(), (std::vector<Bytes>{bad, noEtx}));
}

// In turn: a speed request without its level, preset 17 where 16 is the last, a speed query for 7,
// which the setter takes as both axes but the query refuses, and a write that announces three
// bytes and brings two.
TEST(Engine, WrongPayloadLengthOrBadArgumentGetsStatusOne) {
    Head head;
    EXPECT_EQ(head.respond(Request(0x86, {4})), Response(0x86, 1));
    EXPECT_EQ(head.respond(Request(0x91, {17, 1})), Response(0x91, 1));
    EXPECT_EQ(head.respond(Request(0x85, {7})), Response(0x85, 1, {0}));
    EXPECT_EQ(head.respond(Request(0xF5, {0x10, 0x00, 3, 1, 2})), Response(0xF5, 1));
    // The two bytes that did arrive must not be written either.
    EXPECT_EQ(head.memory(0x1000, 3), Bytes(3, 0));
}

TEST(Engine, SettersChangeWhatIsReadBack) {
    Head head;
    head.respond(Request(0x86, {7, 3}));  // both axes
    // Changes axis 0 alone, so axis 4 keeps the 3 that the request for both axes gave it.
    head.respond(Request(0x86, {0, 0xFE}));
    EXPECT_EQ(head.speedLevel(4), 3);
    EXPECT_EQ(head.speedLevel(0), 0xFE);
    EXPECT_EQ(head.respond(Request(0x85, {4})), Response(0x85, 0, {3}));

    head.respond(Request(0x9A, {1}));
    EXPECT_EQ(head.syncMode(), 1);
    EXPECT_EQ(head.respond(Request(0x99)), Response(0x99, 0, {1}));

    head.respond(Request(0x12, {1}));
    // The 1 set by command 12 comes back as the second of four data bytes.
    EXPECT_EQ(head.respond(Request(0x10)), Response(0x10, 0, {0, 1, 0, 0}));

    head.respond(Request(0x97, Hex({2, 0, 0, 0, 0, 0, 0, 0, 0})));
    EXPECT_EQ(head.autoPanMode(), 2);

    // After the first byte come two signed big-endian numbers, axis 4 before axis 0: FF FF FF FE
    // is -2. The answer to 98 gives them in the same order.
    head.respond(Request(0x8C, Hex({0, 0xFF, 0xFF, 0xFF, 0xFE, 0x01, 0x02, 0x03, 0x04})));
    EXPECT_EQ(head.motorPosition(4), -2);
    EXPECT_EQ(head.motorPosition(0), 0x01020304);
    EXPECT_EQ(head.respond(Request(0x82, {0})), Response(0x82, 0, {1, 2, 3, 4}));
    EXPECT_EQ(head.respond(Request(0x98)),
              Response(0x98, 0, Hex({0xFF, 0xFF, 0xFF, 0xFE, 1, 2, 3, 4})));

    // The second byte stores the preset with 1 and clears it with 0, as the later request for
    // preset 5 shows.
    head.respond(Request(0x91, {5, 1}));
    head.respond(Request(0x8E, {1}));
    EXPECT_TRUE(head.presetStored(5));
    EXPECT_TRUE(head.homeStored());
    head.respond(Request(0x91, {5, 0}));
    EXPECT_FALSE(head.presetStored(5));

    // Back inside the travel limits, where an axis can run.
    head.respond(Request(0x8C, Bytes(9, 0)));
    // Here 7 addresses both axes and the direction byte holds one digit for each: in 0x10 the high
    // digit gives axis 0 direction 1, the low one gives axis 4 direction 0.
    head.respond(Request(0x83, {7, 0x10}));
    EXPECT_EQ(head.motionDirection(0), 1);
    EXPECT_EQ(head.motionDirection(4), 0);
    head.respond(Request(0x84, {0}));
    // -1 means that the axis is not moving, since 0 is a direction; stopping axis 0 leaves axis 4
    // running.
    EXPECT_EQ(head.motionDirection(0), -1);
    EXPECT_EQ(head.motionDirection(4), 0);

    // Command 19 puts the speed level and sync mode back to their starting values and stops the
    // axis that was still running.
    head.respond(Request(0x19));
    EXPECT_EQ(head.speedLevel(4), 1);
    EXPECT_EQ(head.syncMode(), 0);
    EXPECT_EQ(head.motionDirection(4), -1);
}

TEST(Engine, MemoryReadsWhatWasWrittenAndCommitMakesItPermanent) {
    Head head;
    // setMemory fills the committed copy too, which is why 11 22 is found there before any commit.
    head.setMemory(0x7FFE, {0x11, 0x22});
    // The two bytes go to 0x7FFF and 0x8000, so AA replaces 22 and the write runs across the
    // 0x8000 boundary.
    EXPECT_EQ(head.respond(Request(0xF5, {0x7F, 0xFF, 2, 0xAA, 0xBB})), Response(0xF5, 0));
    EXPECT_EQ(head.respond(Request(0xF4, {0x7F, 0xFE, 4})),
              Response(0xF4, 0, {0x11, 0xAA, 0xBB, 0x00}));
    EXPECT_EQ(head.committedMemory(0x7FFE, 3), Hex({0x11, 0x22, 0x00}));
    EXPECT_EQ(head.commitCount(), 0);
    head.respond(Request(0xF6));
    EXPECT_EQ(head.commitCount(), 1);
    EXPECT_EQ(head.committedMemory(0x7FFE, 3), Hex({0x11, 0xAA, 0xBB}));
    // A write of nothing is accepted and changes nothing.
    EXPECT_EQ(head.respond(Request(0xF5, {0x70, 0x00, 0})), Response(0xF5, 0));
}

TEST(Engine, FaultsAreTakenInOrderWithTheirRepeatCount) {
    Head head;
    // The fields are kind, repeat and value: the first fault serves two requests, the second
    // serves one with value 0x41.
    head.injectFault({FaultKind::Refuse, 2});
    head.injectFault({FaultKind::BadMark, 1, 0x41});
    Fault f{FaultKind::Silent};
    ASSERT_TRUE(head.takeFault(f));
    EXPECT_EQ(f.kind, FaultKind::Refuse);
    ASSERT_TRUE(head.takeFault(f));
    EXPECT_EQ(f.kind, FaultKind::Refuse);
    ASSERT_TRUE(head.takeFault(f));
    EXPECT_EQ(f.kind, FaultKind::BadMark);
    EXPECT_EQ(f.value, 0x41);
    EXPECT_FALSE(head.takeFault(f));

    head.injectFault({FaultKind::Silent});
    head.clearFaults();
    EXPECT_FALSE(head.takeFault(f));
}

TEST(Engine, RefusedOrFailedRequestsAreNotCarriedOut) {
    Head head;
    head.injectFault({FaultKind::Refuse, 2});
    head.injectFault({FaultKind::BadStatus});
    const Bytes burn = Request(0xF6);
    // Two refusals and one bad status use up the three rounds, so the fourth request is the first
    // to be carried out.
    for (int i = 0; i < 3; ++i) {
        const Head::Answer answer = head.serve(burn);
        EXPECT_TRUE(answer.faulty);
    }
    EXPECT_EQ(head.commitCount(), 0);
    const Head::Answer answer = head.serve(burn);
    EXPECT_FALSE(answer.faulty);
    EXPECT_EQ(answer.response, Response(0xF6, 0));
    EXPECT_EQ(head.commitCount(), 1);
    // The log counts the faulted requests as well: three of them and the one that was carried out.
    EXPECT_EQ(head.requests().size(), 4u);
}

TEST(Engine, WaitForRequestsWakesWhenTheCountIsReached) {
    Head head;
    // When the time runs out the call returns the number of requests so far, here none.
    EXPECT_EQ(head.waitForRequests(1, milliseconds(20)), 0u);
    // The pause lets the wait below normally begin before the first request arrives.
    std::thread sender([&] {
        std::this_thread::sleep_for(milliseconds(30));
        head.respond(Request(0x8F));
        head.respond(Request(0x8F));
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(head.waitForRequests(2, milliseconds(5000)), 2u);
    // Far less than the 5 seconds allowed, so the wait must have ended on the count and not on its
    // timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(2000));
    sender.join();
    head.clearRequests();
    EXPECT_TRUE(head.requests().empty());
}

TEST(Engine, RequestLengthFromTheFirstFiveBytes) {
    // Five bytes of header, the payload length from the fifth byte, and two for ETX and checksum:
    // 5 + 4 + 2 = 11. With F9, 249, it comes to 256.
    EXPECT_EQ(headsim::requestLength(Hex({0x02, 0x80, 0x00, 0xF5, 0x04})), 11u);
    EXPECT_EQ(headsim::requestLength(Hex({0x02, 0x80, 0x00, 0x8F, 0x00})), 7u);
    EXPECT_EQ(headsim::requestLength(Hex({0x02, 0x80, 0x00, 0xF5, 0xF9})), 256u);
    // Zero means that no request starts here: a wrong first byte, then the mark of a response in
    // place of 80, then only four bytes, too few to hold the length.
    EXPECT_EQ(headsim::requestLength(Hex({0x15, 0x80, 0x00, 0x8F, 0x00})), 0u);
    EXPECT_EQ(headsim::requestLength(Hex({0x02, 0x40, 0x00, 0x8F, 0x00})), 0u);
    EXPECT_EQ(headsim::requestLength(Hex({0x02, 0x80, 0x00, 0x8F})), 0u);
}

}  // namespace
}  // namespace headsim_test
