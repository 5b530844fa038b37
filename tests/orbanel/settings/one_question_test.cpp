// One question at a time across windows, for the sheet's operations: while another window waits
// for the operator's answer, every operation of a page is refused with the notice before anything
// is sent, whether it would end in a question or only in a confirmation (whose box would open
// inside the waiting window's loop). Once nothing waits, the same operations go out.
#include "sheet_fixture.h"

#include "common/pending_answer.h"
#include "settings/axis_ppg.h"
#include "settings/network_ppg.h"
#include "settings/sysinfo_ppg.h"

#include <QFile>

class OneQuestionTest : public SheetTest {};

TEST_F(OneQuestionTest, EveryOperationOfTheSheetIsRefusedWhileAnotherWindowsQuestionWaits) {
    QFile rimso(QStringLiteral(ORBANEL_RIMSO_INI));
    ASSERT_TRUE(rimso.open(QIODevice::ReadOnly));
    writeRimso(rimso.readAll());
    openSheet();
    for (int page : {kNetworkTab, kPanTab, kTiltTab, kSysinfoTab}) {
        showPage(page);
    }
    type(kNetworkTab, IDC_NETWORK_UNIT_NUMBER, QStringLiteral("5"));
    type(kPanTab, IDC_AXIS_RANGE, QStringLiteral("90"));
    type(kTiltTab, IDC_AXIS_RANGE, QStringLiteral("45"));
    type(kSysinfoTab, IDC_SYSINFO_UNIT_ID, QStringLiteral("7"));
    const struct {
        const char* name;
        int page;
        int id;
    } operations[] = {
        {"SET NETWORK", kNetworkTab, IDC_NETWORK_SET},
        {"SET MAC", kNetworkTab, IDC_NETWORK_SET_MAC},
        {"PAN rotary encoder SET", kPanTab, IDC_AXIS_ENCODER_SET},
        {"PAN range SET", kPanTab, IDC_AXIS_RANGE_SET},
        {"PAN speed SET", kPanTab, IDC_AXIS_SPEED_SET},
        {"PAN speed INITIALIZE", kPanTab, IDC_AXIS_SPEED_INITIALIZE},
        {"PAN torque up SET", kPanTab, IDC_AXIS_TORQUE_UP_SET},
        {"TILT range SET", kTiltTab, IDC_AXIS_RANGE_SET},
        {"SET ID", kSysinfoTab, IDC_SYSINFO_SET_ID},
        {"SET IR", kSysinfoTab, IDC_SYSINFO_SET_IR},
        {"SET INITIAL", kSysinfoTab, IDC_SYSINFO_SET_INITIAL},
    };
    const QString notice = QString::fromLatin1(kAnswerPendingText);

    // The panel's RESET question is open, and the operator turns to the sheet meanwhile.
    head.clearRequests();
    std::vector<QString> seen;
    SetMessageScript([&](const QString& text, const QString&, MsgButtons, MsgIcon) {
        if (text == "RESET PAN,TILT. ARE YOU OK?") {
            for (const auto& operation : operations) {
                const size_t before = seen.size();
                press(operation.page, operation.id);
                EXPECT_EQ(
                    std::vector<QString>(seen.begin() + static_cast<long>(before), seen.end()),
                    std::vector<QString>{notice})
                    << operation.name;
            }
            return MsgResult::Cancel;
        }
        seen.push_back(text);
        return MsgResult::Ok;
    });
    click(IDC_RESET);
    EXPECT_EQ(seen.size(), std::size(operations));
    EXPECT_TRUE(requests().empty()) << "sent while another window waited";

    // Nothing waits any more: each operation goes out and ends in its own box.
    for (const auto& operation : operations) {
        SCOPED_TRACE(operation.name);
        head.clearRequests();
        seen.clear();
        press(operation.page, operation.id);
        EXPECT_FALSE(requests().empty());
        EXPECT_FALSE(seen.empty());
        EXPECT_EQ(std::count(seen.begin(), seen.end(), notice), 0);
    }
}
