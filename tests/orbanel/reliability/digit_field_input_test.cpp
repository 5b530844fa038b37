// Every field of the panel that takes digits only, given what an operator can type or paste
// into it: letters, digits of other scripts, numbers of 300 digits, nothing at all. Each field
// keeps only what it can take, and its button gives its own answer: the value, or the message
// that says what is wrong.
#include "sheet_fixture.h"

#include "app/selport_dlg.h"
#include "autopilot/ap_dlg.h"
#include "common/ip_address_ctrl.h"
#include "settings/axis_ppg.h"
#include "settings/network_ppg.h"
#include "settings/sysinfo_ppg.h"

#include <tcp_server.h>
#include <velomux.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>

#include <array>
#include <vector>

namespace {

// Longer than the 255 characters the fields hold, so the tests also see where the input is cut.
const QString k300Nines(300, QLatin1Char('9'));
const QString k255Nines(255, QLatin1Char('9'));
// Digits, but not the ones the fields take: full-width and Arabic-Indic.
const QString kOtherDigits = QString::fromUtf8("１６٣");

// Each character as the keyboard sends it, with its key code where it has one of its own.
void TypeText(QWidget* widget, const QString& text) {
    // Goes by UTF-16 unit, which is enough here because the texts typed in this test stay within
    // the basic plane.
    for (QChar c : text) {
        // Qt's codes for the letter keys equal the upper-case ASCII letters, so 'a' is sent as
        // Key_A (0x41) with the text "a".
        const auto key =
            c.unicode() < 0x80 ? static_cast<Qt::Key>(c.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, widget, key, QString(c), Qt::NoModifier);
    }
}

// The operator's clipboard pasted into `edit` with Ctrl+V.
void Paste(QLineEdit* edit, const QString& text) {
    QApplication::clipboard()->setText(text);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
}

// One write of six bytes: the three-byte vendor prefix, 0x01, and the unit number's low bits in
// two bytes. For 255 nines, which is 10^255 - 1, the low twelve bits are all ones because 10^255
// is a multiple of 4096; that gives 0x0F and 0xFF.
std::vector<MemWriteRequest> MacWrite(uint8_t high, uint8_t low) {
    return {
        {0x7F0C, {kMacVendorPrefix[0], kMacVendorPrefix[1], kMacVendorPrefix[2], 0x01, high, low}}};
}

// An empty field adds nothing between its dots, so "127.0..99" means the third field is empty.
QString Dotted(const CIpAddressCtrl* address) {
    QStringList fields;
    for (int i = 0; i < 4; ++i) {
        fields << address->Field(i)->text();
    }
    return fields.join(QLatin1Char('.'));
}

// What an address control makes of each field's input: `typed[i]` typed into field i.
void TypeFields(CIpAddressCtrl* address, const std::array<QString, 4>& typed) {
    // Each field is cleared and typed into by itself, so the result does not depend on a dot
    // moving the focus to the next field.
    for (int i = 0; i < 4; ++i) {
        address->Field(i)->clear();
        TypeText(address->Field(i), typed[static_cast<size_t>(i)]);
    }
}

}  // namespace

class DigitFieldInputTest : public SheetTest {};

TEST_F(DigitFieldInputTest, PageFieldsKeepDigitsOnlyAndTheirButtonsAnswer) {
    // `input` goes into the field and `kept` is what must remain of it. `writes` lists the memory
    // writes the button then causes, empty when the value is refused, and `message` is the single
    // message it shows.
    struct Case {
        int tab;
        int edit;
        int button;
        bool paste;
        QString input;
        QString kept;
        std::vector<MemWriteRequest> writes;
        const char* message;
    };
    // Typed text is filtered character by character, so "1a-6." leaves 16, while pasted text is
    // taken or refused as a whole, so "1 6" leaves nothing. Length is handled differently from
    // content: 300 pasted nines are cut to 255 and not refused.
    const std::vector<Case> cases{
        {kSysinfoTab, IDC_SYSINFO_UNIT_ID, IDC_SYSINFO_SET_ID, false, "abc", "", {}, "INPUT ID!"},
        {kSysinfoTab,
         IDC_SYSINFO_UNIT_ID,
         IDC_SYSINFO_SET_ID,
         false,
         kOtherDigits,
         "",
         {},
         "INPUT ID!"},
        {kSysinfoTab,
         IDC_SYSINFO_UNIT_ID,
         IDC_SYSINFO_SET_ID,
         false,
         "1a-6.",
         "16",
         {{0x7FED, {16}}},
         "SET ID."},
        {kSysinfoTab,
         IDC_SYSINFO_UNIT_ID,
         IDC_SYSINFO_SET_ID,
         false,
         k300Nines,
         k255Nines,
         {},
         "ID: OUT OF RANGE"},
        {kSysinfoTab,
         IDC_SYSINFO_UNIT_ID,
         IDC_SYSINFO_SET_ID,
         true,
         k300Nines,
         k255Nines,
         {},
         "ID: OUT OF RANGE"},
        // A paste that is not all digits is refused whole.
        {kSysinfoTab, IDC_SYSINFO_UNIT_ID, IDC_SYSINFO_SET_ID, true, "1 6", "", {}, "INPUT ID!"},
        {kSysinfoTab, IDC_SYSINFO_UNIT_ID, IDC_SYSINFO_SET_ID, false, "", "", {}, "INPUT ID!"},

        {kPanTab, IDC_AXIS_RANGE, IDC_AXIS_RANGE_SET, false, "abc", "", {}, "INPUT MAX VALUE"},
        {kPanTab,
         IDC_AXIS_RANGE,
         IDC_AXIS_RANGE_SET,
         false,
         " +1e2",
         "12",
         {{0x0122, {0x00, 0x00, 0x1A, 0x90}}, {0x012A, {0x00, 0x00, 0x1A, 0x90}}},
         "SET PAN LIMIT."},
        {kPanTab,
         IDC_AXIS_RANGE,
         IDC_AXIS_RANGE_SET,
         false,
         k300Nines,
         k255Nines,
         {},
         "OUT OF LIMIT"},
        {kPanTab, IDC_AXIS_RANGE, IDC_AXIS_RANGE_SET, true, "-170", "", {}, "INPUT MAX VALUE"},
        {kPanTab, IDC_AXIS_RANGE, IDC_AXIS_RANGE_SET, false, "", "", {}, "INPUT MAX VALUE"},

        {kTiltTab,
         IDC_AXIS_RANGE,
         IDC_AXIS_RANGE_SET,
         false,
         kOtherDigits,
         "",
         {},
         "INPUT MAX VALUE"},
        {kTiltTab,
         IDC_AXIS_RANGE,
         IDC_AXIS_RANGE_SET,
         true,
         k300Nines,
         k255Nines,
         {},
         "MAX VALUE: OUT OF LIMIT"},
        {kTiltTab, IDC_AXIS_RANGE, IDC_AXIS_RANGE_SET, false, "", "", {}, "INPUT MAX VALUE"},

        {kNetworkTab,
         IDC_NETWORK_UNIT_NUMBER,
         IDC_NETWORK_SET_MAC,
         false,
         "abc",
         "",
         {},
         "INPUT MAC VALUE"},
        // 10^255 - 1: its low twelve bits are all ones.
        {kNetworkTab, IDC_NETWORK_UNIT_NUMBER, IDC_NETWORK_SET_MAC, false, k300Nines, k255Nines,
         MacWrite(0x0F, 0xFF), "SET MAC ADDRESS."},
        {kNetworkTab,
         IDC_NETWORK_UNIT_NUMBER,
         IDC_NETWORK_SET_MAC,
         true,
         "4660x",
         "",
         {},
         "INPUT MAC VALUE"},
        {kNetworkTab,
         IDC_NETWORK_UNIT_NUMBER,
         IDC_NETWORK_SET_MAC,
         false,
         "",
         "",
         {},
         "INPUT MAC VALUE"},
    };
    openSheet();
    // The cases do not switch pages themselves, so the pages they name are all shown here first. A
    // case for another tab needs that tab in this list.
    for (int tab : {kPanTab, kTiltTab, kSysinfoTab, kNetworkTab}) {
        showPage(tab);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tab " << c.tab << (c.paste ? " pasted '" : " typed '")
                                        << c.input.toStdString() << "'");
        auto* edit = pageControl<QLineEdit>(c.tab, c.edit);
        ASSERT_NE(edit, nullptr);
        // The field still holds the page's value or the previous case's input, which would
        // otherwise mix with the new text.
        edit->clear();
        if (c.paste) {
            Paste(edit, c.input);
        } else {
            TypeText(edit, c.input);
        }
        EXPECT_EQ(edit->text(), c.kept);
        head.clearRequests();
        const size_t shown = messages().size();
        press(c.tab, c.button);
        EXPECT_EQ(memWrites(), c.writes);
        // An accepted value is committed once even if it takes two writes, as the pan limit does;
        // a refused one is not committed.
        EXPECT_EQ(commits(), c.writes.empty() ? 0 : 1);
        // Compares the whole list of new messages, so a second message would fail as well as a
        // wrong one.
        EXPECT_EQ(messageTexts(shown), std::vector<QString>{c.message});
    }
}

TEST_F(DigitFieldInputTest, TheTiltLowerEndsMinusNeverMakesANumberOutOfRange) {
    // A stored limit of 0 counts shows as the lower end, -5.
    openSheet();
    showPage(kTiltTab);
    auto* range = pageControl<QLineEdit>(kTiltTab, IDC_AXIS_RANGE);
    ASSERT_EQ(range->text(), "-5");
    // The steps build on each other: "-5" becomes "-" after Backspace, stays "-" when another
    // minus is typed, and becomes "-6" with the last key.
    const struct {
        const char* keys;  // '<' is Backspace
        QString kept;
        const char* message;
    } steps[] = {
        {"<", "-", "INPUT MAX VALUE"},
        {"-", "-", "INPUT MAX VALUE"},  // no second minus
        {"6", "-6", "MAX VALUE: OUT OF LIMIT"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.keys);
        for (const char* key = step.keys; *key != '\0'; ++key) {
            if (*key == '<') {
                QTest::keyClick(range, Qt::Key_Backspace);
            } else {
                QTest::keyClick(range, *key);
            }
        }
        EXPECT_EQ(range->text(), step.kept);
        head.clearRequests();
        press(kTiltTab, IDC_AXIS_RANGE_SET);
        // A lone minus counts as no value, whereas -6 is a number just below the lower end of -5;
        // hence the two different messages.
        EXPECT_EQ(messages().back().text, step.message);
        EXPECT_TRUE(memWrites().empty());
    }
    TypeText(range, k300Nines);
    // The limit counts what was already there: "-6" takes two characters, so 253 of the nines fit.
    EXPECT_EQ(range->text().size(), 255);
    press(kTiltTab, IDC_AXIS_RANGE_SET);
    EXPECT_EQ(messages().back().text, "MAX VALUE: OUT OF LIMIT");
    EXPECT_TRUE(memWrites().empty());
}

TEST_F(DigitFieldInputTest, NetworkAddressFieldsKeepAnOctetEach) {
    openSheet();
    auto* ip = pageControl<CIpAddressCtrl>(kNetworkTab, IDC_NETWORK_IP_ADDRESS);
    auto* mask = pageControl<CIpAddressCtrl>(kNetworkTab, IDC_NETWORK_SUBNET_MASK);
    auto* gateway = pageControl<CIpAddressCtrl>(kNetworkTab, IDC_NETWORK_GATEWAY);
    // A digit that would take the field above 255 is dropped. "999" stops at 99, and "256" stops
    // at 25 because 256 is one too many.
    TypeFields(ip, {"abc", "999", "256", k300Nines});
    // The dot in "2.5" is dropped like any other character and does not move on to the next field:
    // the second field becomes 25 and the third still gets its own 7.
    TypeFields(mask, {"-1", "2.5", " 7 ", kOtherDigits});
    TypeFields(gateway, {"", "", "", ""});
    EXPECT_EQ(Dotted(ip), ".99.25.99");
    EXPECT_EQ(Dotted(mask), "1.25.7.");
    EXPECT_EQ(Dotted(gateway), "...");
    Paste(gateway->Field(0), "1.2");
    // 300 has digits only but is above 255, so the paste is refused whole; typing the same keys
    // would have left 30.
    Paste(gateway->Field(1), "300");
    Paste(gateway->Field(2), "25");
    EXPECT_EQ(Dotted(gateway), "..25.");

    head.clearRequests();
    press(kNetworkTab, IDC_NETWORK_SET);
    // Address, mask and gateway go out as a single write of twelve bytes. Empty fields are sent as
    // 0, so the gateway "..25." becomes 0, 0, 25, 0.
    EXPECT_EQ(memWrites(),
              (std::vector<MemWriteRequest>{{0x7F00, {0, 99, 25, 99, 1, 25, 7, 0, 0, 0, 25, 0}}}));
    EXPECT_EQ(messages().back().text, "SET NETWORK INFORMATION.\nPLEASE RESTART SYSTEM.");
}

TEST_F(DigitFieldInputTest, ConnectionAddressMadeFromBadInputIsTriedAsTyped) {
    // Serves the same simulated head over TCP and has to be listening before the dialog's second
    // attempt.
    headsim::TcpServer server(head, PTZ_LAN_PORT);
    // Registered before the click on CONNECT below, which does not return until the dialog has
    // closed.
    onModal([this](QDialog& dialog) {
        ClickButton(FindControl<QRadioButton>(&dialog, IDC_SELPORT_LAN));
        auto* address = FindControl<CIpAddressCtrl>(&dialog, IDC_SELPORT_ADDRESS);
        auto* ok = FindControl<QAbstractButton>(&dialog, 1);
        // Nothing answers at 127.0.0.99: the attempt fails and the dialog stays.
        TypeFields(address, {"127abc", "x0", "", k300Nines});
        // The empty third field is used as 0, which makes this 127.0.0.99.
        EXPECT_EQ(Dotted(address), "127.0..99");
        ClickButton(ok);
        // The failed attempt must leave the dialog open, as the second attempt is made in the same
        // dialog.
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(messages().back().text, "Can't connect");

        // The Arabic-Indic digit and the letter are dropped, leaving 127 and 1, so this attempt
        // reaches the server.
        TypeFields(address, {"1٣27", "0", "0", "1x"});
        EXPECT_EQ(Dotted(address), "127.0.0.1");
        ClickButton(ok);
        return dialog.result();
    });
    click(IDC_CONNECT);
    ASSERT_TRUE(panel().IsConnected());
    EXPECT_EQ(panel().windowTitle(), "Orbanel-127.0.0.1");
    // The settings hold the address that connected, in its cleaned form and not as it was typed.
    EXPECT_EQ(home.readSettings(), "[CONNECTION]\nCONN=1\nIPADDR=127.0.0.1\n");
}

TEST_F(DigitFieldInputTest, AutoPilotCellsTakeOnlyTheDigitsTheirColumnAllows) {
    connectSerial();
    onModal([this](QDialog& dialog) {
        auto* grid = FindControl<QTableWidget>(&dialog, IDC_AP_GRID);
        auto* set = FindControl<QAbstractButton>(&dialog, IDC_AP_SET);
        // A table receives its mouse events on the viewport, and visualItemRect gives the cell in
        // the viewport's coordinates, so the click must go there. It makes the cell current for
        // the keys that follow.
        const auto enter = [grid](int row, int col) {
            const QRect cell = grid->visualItemRect(grid->item(row, col));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        };
        // Before LOAD every cell is empty and nothing typed is taken.
        enter(1, 2);
        TypeText(grid, QStringLiteral("12"));
        EXPECT_EQ(grid->item(1, 2)->text(), "");
        EXPECT_FALSE(set->isEnabled());

        QTest::mouseClick(FindControl<QAbstractButton>(&dialog, IDC_AP_LOAD), Qt::LeftButton);
        // A key that would make the cell's value impossible is dropped. Column 1 goes up to 16, so
        // 300 ones end at 11; column 2 keeps two digits; column 3 takes a 4 but not a 5. "00" is
        // what LOAD put in the cell and shows that no key was taken.
        const struct {
            int col;
            QString keys;
            const char* kept;
        } cases[] = {
            {1, "x1y6z", "16"},      {1, QString(300, QLatin1Char('1')), "11"},
            {2, "abc", "00"},        {2, k300Nines, "99"},
            {2, kOtherDigits, "00"}, {3, QString(300, QLatin1Char('5')), "00"},
            {3, "-+4", "4"},
        };
        // Starts at 1 because the row index is also the line number in SET's messages. Each case
        // gets a row of its own, so the cell still holds its loaded value when the typing starts.
        int row = 1;
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "column " << c.col << " keys '"
                                            << c.keys.left(12).toStdString() << "'");
            enter(row, c.col);
            TypeText(grid, c.keys);
            EXPECT_EQ(grid->item(row, c.col)->text(), c.kept);
            ++row;
        }
        // The lines typed above: presets 16 and 11 without a speed stop SET at line 1.
        answerMessage(MsgResult::Ok);
        QTest::mouseClick(set, Qt::LeftButton);
        EXPECT_EQ(messages().back().text, "LINE 1: INPUT SPEED!");
        QTest::mouseClick(FindControl<QAbstractButton>(&dialog, IDC_EXIT), Qt::LeftButton);
        return dialog.result();
    });
    click(IDC_AUTO_PILOT);
    // The refused SET must leave the head's stored data alone, and so must leaving with EXIT.
    EXPECT_EQ(head.commitCount(), 0);
}
