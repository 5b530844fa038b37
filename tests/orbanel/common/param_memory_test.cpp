// Access to the head's parameter memory: whole-region reads that never show stale data, and
// operations that write in order, stop at the first failure and commit once.
#include "panel_fixture.h"

#include "common/param_memory.h"

#include <velomux.h>

namespace {

headsim::Bytes EepWrite(uint16_t address, const headsim::Bytes& data) {
    return EepWriteFrame(address, data);
}

// The request that commits what was written. The tests compare the whole list of requests, so a
// missing, repeated or early commit shows up there.
const headsim::Bytes kBurn = RequestFrame(0xF6);

}  // namespace

class ParamMemoryTest : public PanelTest {
  protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a port that
    // did not open.
    void SetUp() override { ASSERT_EQ(PTZ_DevOpen(1), PTZ_OK); }
};

TEST_F(ParamMemoryTest, OperationWritesInOrderThenCommitsOnce) {
    // 96333 is 0x1784D, sent as four bytes with the highest first: 00 01 78 4D.
    const int result =
        MemWrite().Unsigned(kPanRangeLimit, 96333).Unsigned(kPanRangeLimit2, 96333).Commit();
    EXPECT_EQ(result, PTZ_OK);
    EXPECT_EQ(requests(),
              (std::vector<headsim::Bytes>{EepWrite(0x0122, {0x00, 0x01, 0x78, 0x4D}),
                                           EepWrite(0x012A, {0x00, 0x01, 0x78, 0x4D}), kBurn}));
    EXPECT_EQ(head.commitCount(), 1);
    EXPECT_EQ(head.committedMemory(0x012A, 4), (headsim::Bytes{0x00, 0x01, 0x78, 0x4D}));
}

TEST_F(ParamMemoryTest, FailedWriteStopsTheOperationBeforeTheCommit) {
    // The faults meet the writes in order: the first is only delayed and still succeeds, the
    // second is answered with a bad status. The third write and the commit must then never be
    // sent.
    head.injectFault({headsim::FaultKind::Delay});
    head.injectFault({headsim::FaultKind::BadStatus, 1, 1});
    const uint8_t pps[] = {2, 4, 32, 64};
    const uint8_t mod[] = {3, 3, 3, 2};
    const uint8_t cur[] = {190, 190, 190, 255};
    const int result = MemWrite()
                           .Bytes(kPanSpeedTable.pps, pps)
                           .Bytes(kPanSpeedTable.mod, mod)
                           .Bytes(kPanSpeedTable.cur, cur)
                           .Commit();
    EXPECT_NE(result, PTZ_OK);
    EXPECT_EQ(requests(), (std::vector<headsim::Bytes>{EepWrite(0x0300, {2, 4, 32, 64}),
                                                       EepWrite(0x0310, {3, 3, 3, 2})}));
    EXPECT_EQ(head.commitCount(), 0);

    // A command that failed before the writes keeps them from being sent at all.
    head.clearRequests();
    // An operation begun with a failure sends nothing, and Commit hands back that same code.
    EXPECT_EQ(MemWrite(PTZ_FAILED).Switch(kPanEncoder, true).Commit(), PTZ_FAILED);
    EXPECT_TRUE(requests().empty());
}

TEST_F(ParamMemoryTest, FailedReadGivesZerosNotStaleData) {
    // The filling is not zero, so old bytes left behind by the failed read below could not pass
    // for its zeros.
    head.setMemory(0x7FB4, headsim::Bytes(48, 0xAB));
    const MemRead good = ReadRegion(kAutoPilotTable);
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(good.bytes, MemBytes(48, 0xAB));

    head.injectFault({headsim::FaultKind::BadChecksum});
    const MemRead bad = ReadRegion(kAutoPilotTable);
    EXPECT_FALSE(bad.ok());
    // A failed read still has the region's full length.
    EXPECT_EQ(bad.bytes, MemBytes(48, 0));

    head.setMemory(0x0127, {2});
    EXPECT_FALSE(ReadSwitch(kPanEncoder)) << "only 1 is on";
    head.setMemory(0x0127, {1});
    EXPECT_TRUE(ReadSwitch(kPanEncoder));
    head.setMemory(0x7FED, {255});
    EXPECT_EQ(ReadUnsigned(kUnitId), 255u);
}

// A label is stored as UTF-8 in exactly 8 bytes, padded with zeros. A character that does not fit
// whole is dropped with everything after it: in "abcde😀x" the emoji needs 4 bytes where 3 are
// left, and the x does not move up into its place.
TEST(ParamMemoryText, LabelsAreCutAtACharacterBoundary) {
    const struct {
        QString text;
        QByteArray bytes;
    } cases[] = {
        {"ABCDEFGHIJ", "ABCDEFGH"},
        {"", QByteArray(8, '\0')},
        {"Zoom", QByteArray("Zoom\0\0\0\0", 8)},
        {QString::fromUtf8("äbcdefgh"), QByteArray("\xc3\xa4"
                                                   "bcdefg",
                                                   8)},
        {QString::fromUtf8("abcdefgä"), QByteArray("abcdefg\0", 8)},
        {QString::fromUtf8("日本語"), QByteArray("\xe6\x97\xa5\xe6\x9c\xac\0\0", 8)},
        {QString::fromUtf8("abcde😀x"), QByteArray("abcde\0\0\0", 8)},
    };
    for (const auto& c : cases) {
        const MemBytes encoded = EncodeText(c.text, 8);
        // The length is given because a label may contain zeros, and a full one has no zero at its
        // end.
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(encoded.data()), 8), c.bytes)
            << c.text.toStdString();
        // Decoding stops at the first zero, so the padding does not come back as text.
        EXPECT_EQ(DecodeText(encoded), QString::fromUtf8(c.bytes.constData()))
            << c.text.toStdString();
    }
}

TEST(ParamMemoryMap, RegionsAreDistinctAndFitOneTransfer) {
    // The list must be in ascending order of address; then comparing neighbours is enough to rule
    // out any overlap. Gaps are allowed.
    const auto regions = AllRegions();
    for (size_t i = 0; i < regions.size(); ++i) {
        EXPECT_LE(regions[i].length, 246) << regions[i].name;
        if (i > 0) {
            EXPECT_GE(regions[i].address, regions[i - 1].address + regions[i - 1].length)
                << regions[i].name << " overlaps " << regions[i - 1].name;
        }
    }
    // Records count from 1 and lie 8 bytes apart: 0x7008 + 15 * 8 = 0x7080.
    EXPECT_EQ(PresetLabelRecord(1).address, 0x7008);
    EXPECT_EQ(PresetLabelRecord(16).address, 0x7080);
}
