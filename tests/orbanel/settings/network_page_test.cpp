// The NETWORK page against the simulated head: the address block, its SET, and the hidden SET MAC.
#include "sheet_fixture.h"

#include "common/ip_address_ctrl.h"
#include "settings/network_ppg.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// Joins the text of the four fields, not their numeric value, so blank fields stay visible: an
// address with nothing in it comes out as "..." instead of 0.0.0.0.
QString Dotted(CIpAddressCtrl* address) {
    QStringList fields;
    for (int i = 0; i < 4; ++i) {
        fields << address->Field(i)->text();
    }
    return fields.join(QLatin1Char('.'));
}

}  // namespace

class NetworkPageTest : public SheetTest {
  protected:
    CIpAddressCtrl* address(int id) { return pageControl<CIpAddressCtrl>(kNetworkTab, id); }
};

// The twelve bytes at 0x7F00 are address, mask and gateway, four bytes each. SET must send them as
// one write followed by one commit; comparing the committed memory as well shows that the head
// took the block, not merely that it was sent.
TEST_F(NetworkPageTest, ShowsTheBlockAndSetWritesItBackUnchanged) {
    const headsim::Bytes block{192, 168, 0, 10, 255, 255, 255, 0, 192, 168, 0, 1};
    head.setMemory(0x7F00, block);
    openSheet();
    EXPECT_EQ(Dotted(address(IDC_NETWORK_IP_ADDRESS)), "192.168.0.10");
    EXPECT_EQ(Dotted(address(IDC_NETWORK_SUBNET_MASK)), "255.255.255.0");
    EXPECT_EQ(Dotted(address(IDC_NETWORK_GATEWAY)), "192.168.0.1");

    press(kNetworkTab, IDC_NETWORK_SET);
    EXPECT_EQ(memWrites(), (std::vector<MemWriteRequest>{{0x7F00, block}}));
    EXPECT_EQ(commits(), 1);
    EXPECT_EQ(head.committedMemory(0x7F00, 12), block);
    EXPECT_EQ(messageTexts(),
              std::vector<QString>{"SET NETWORK INFORMATION.\nPLEASE RESTART SYSTEM."});
    EXPECT_EQ(messages().back().caption, "Orbanel");
    EXPECT_TRUE(panel().IsConnected());
}

TEST_F(NetworkPageTest, ABlankFieldIsWrittenAsZero) {
    head.setMemory(0x7F00, {10, 1, 2, 3, 255, 255, 255, 255, 10, 1, 2, 254});
    openSheet();
    EXPECT_EQ(Dotted(address(IDC_NETWORK_SUBNET_MASK)), "255.255.255.255");
    address(IDC_NETWORK_IP_ADDRESS)->Field(2)->clear();
    QLineEdit* gatewayLast = address(IDC_NETWORK_GATEWAY)->Field(3);
    gatewayLast->clear();
    QTest::keyClicks(gatewayLast, QStringLiteral("7"));

    head.clearRequests();
    press(kNetworkTab, IDC_NETWORK_SET);
    EXPECT_EQ(
        memWrites(),
        (std::vector<MemWriteRequest>{{0x7F00, {10, 1, 0, 3, 255, 255, 255, 255, 10, 1, 2, 7}}}));
}

TEST_F(NetworkPageTest, SetMacWritesThePrefixThenTheUnitNumbersLowTwelveBits) {
    struct Case {
        const char* typed;
        std::vector<MemWriteRequest> writes;
        const char* message;
    };
    // Builds the one expected write. It starts at 0x7F0C, directly behind the twelve-byte address
    // block, and b3 is 0x01 in every case. For 4660, which is 0x1234, the low twelve bits are
    // 0x234, so b4 is 0x02 and b5 is 0x34.
    const auto mac = [](uint8_t b3, uint8_t b4, uint8_t b5) {
        return std::vector<MemWriteRequest>{
            {0x7F0C, {kMacVendorPrefix[0], kMacVendorPrefix[1], kMacVendorPrefix[2], b3, b4, b5}}};
    };
    const std::vector<Case> cases{
        {"4660", mac(0x01, 0x02, 0x34), "SET MAC ADDRESS."},
        {"4096", mac(0x01, 0x00, 0x00), "SET MAC ADDRESS."},
        {"4095", mac(0x01, 0x0F, 0xFF), "SET MAC ADDRESS."},
        // 10^20 = 0x56BC75E2D63100000: its low twelve bits are zero.
        {"100000000000000000000", mac(0x01, 0x00, 0x00), "SET MAC ADDRESS."},
        {"", {}, "INPUT MAC VALUE"},
    };
    openSheet();
    // Set once per head at the factory: no operator sees these controls.
    for (int id : {IDC_NETWORK_UNIT_NUMBER, IDC_NETWORK_SET_MAC, IDC_NETWORK_UNIT_LABEL}) {
        EXPECT_FALSE(pageControl(kNetworkTab, id)->isVisible()) << id;
    }
    EXPECT_EQ(pageControl<QLabel>(kNetworkTab, IDC_NETWORK_UNIT_LABEL)->text(), "号機");
    // A locally administered unicast prefix, never a manufacturer's.
    EXPECT_EQ(kMacVendorPrefix[0] & 0x03, 0x02);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        pageControl<QLineEdit>(kNetworkTab, IDC_NETWORK_UNIT_NUMBER)
            ->setText(QString::fromLatin1(c.typed));
        head.clearRequests();
        // The message log keeps growing over the cases, so its length before the press marks where
        // this case's own message starts.
        const size_t shown = messages().size();
        press(kNetworkTab, IDC_NETWORK_SET_MAC);
        EXPECT_EQ(memWrites(), c.writes);
        // Blank input must stop before the head is asked anything: no write, no commit, only the
        // prompt.
        EXPECT_EQ(commits(), c.writes.empty() ? 0 : 1);
        EXPECT_EQ(messageTexts(shown), std::vector<QString>{c.message});
    }
}

TEST_F(NetworkPageTest, AnUnreadBlockLeavesTheFieldsBlankAndAFailedSetIsReported) {
    head.setMemory(0x7F00, {192, 168, 0, 10, 255, 255, 255, 0, 192, 168, 0, 1});
    connectSerial();
    // The fault is set between CONNECT and OTHER so that it hits the page's first read.
    // openSheet() does both steps in one call and leaves no place for it.
    failRequest(1);
    click(IDC_OTHER);
    for (int id : {IDC_NETWORK_IP_ADDRESS, IDC_NETWORK_SUBNET_MASK, IDC_NETWORK_GATEWAY}) {
        EXPECT_EQ(Dotted(address(id)), "...") << id;
    }

    head.clearRequests();
    // SET sends the write first and the commit second, so failing the second answer lets the write
    // pass. The commit is then counted as sent, while the head's own count stays 0.
    failRequest(2);
    press(kNetworkTab, IDC_NETWORK_SET);
    EXPECT_EQ(commits(), 1);
    EXPECT_EQ(head.commitCount(), 0);
    EXPECT_EQ(messageTexts(), std::vector<QString>{"COMMUNICATION ERROR!"});
}
