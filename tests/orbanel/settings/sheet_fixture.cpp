/*
 * Drives the sheet through the panel's controls and reads the results back from the simulated
 * head's request log. openSheet() has to come first: the page helpers look up the open sheet anew
 * at each call instead of keeping a pointer to it. memWrites() and commits() decode whatever
 * requests the log holds, so a test clears the log before the step it wants to measure.
 * failRequest() queues faults for answers still to come and must be called just before the
 * requests it is meant for.
 */
#include "sheet_fixture.h"

#include "settings/axis_ppg.h"
#include "settings/property_page.h"

#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <iomanip>

std::ostream& operator<<(std::ostream& out, const MemWriteRequest& write) {
    out << "write 0x" << std::hex << std::uppercase << std::setfill('0') << std::setw(4)
        << write.address << ":";
    // The width lasts for one item only and is set again for each byte, while hex and the zero
    // fill persist. The cast makes the byte print as a number, not as a character: C0 A8, for
    // example.
    for (uint8_t byte : write.bytes) {
        out << ' ' << std::setw(2) << static_cast<int>(byte);
    }
    return out << std::dec;
}

void SheetTest::writeRimso(const QByteArray& text) {
    QFile file(programDir.filePath(QStringLiteral("rimso.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

COtherPst* SheetTest::openSheet() {
    connectSerial();
    // The folder is set before OTHER is clicked, because the sheet opened by that click reads
    // rimso.ini from it.
    panel().SetAppDir(programDir.path());
    click(IDC_OTHER);
    COtherPst* sheet = openWindow<COtherPst>();
    EXPECT_NE(sheet, nullptr);
    return sheet;
}

void SheetTest::showPage(int index) {
    QTabBar* tabs = openWindow<COtherPst>()->TabControl()->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    ASSERT_EQ(tabs->currentIndex(), index);
}

void SheetTest::closeSheet() {
    openWindow<COtherPst>()->close();
    // The sheet deletes itself from the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QWidget* SheetTest::sheetPage(int page) {
    return openWindow<COtherPst>()->GetPage(page);
}

const SpeedProfileTable& SheetTest::speedProfiles(int page) {
    auto* axisPage = dynamic_cast<CAxisPpg*>(sheetPage(page));
    EXPECT_NE(axisPage, nullptr) << "page " << page << " is no axis page";
    // The function returns a reference, so the fallback must outlive the call; hence a static
    // empty table.
    static const SpeedProfileTable kNone{};
    return axisPage != nullptr ? axisPage->SpeedProfiles() : kNone;
}

void SheetTest::press(int page, int id) {
    auto* button = pageControl<QAbstractButton>(page, id);
    ASSERT_NE(button, nullptr);
    if (button->isVisible()) {
        QTest::mouseClick(button, Qt::LeftButton);
    } else {
        button->click();
    }
}

void SheetTest::type(int page, int id, const QString& text) {
    auto* edit = pageControl<QLineEdit>(page, id);
    ASSERT_NE(edit, nullptr);
    edit->clear();
    QTest::keyClicks(edit, text);
}

std::vector<MemWriteRequest> SheetTest::memWrites() const {
    std::vector<MemWriteRequest> writes;
    for (const headsim::Bytes& request : requests()) {
        // The size test comes first so that the indexes used below exist. Byte 3 is the command,
        // bytes 5 and 6 the address with the high byte first, byte 7 the length, and the data
        // starts at byte 8: 7F 00 0C means twelve bytes at 0x7F00.
        if (request.size() < 10 || request[3] != 0xF5) {
            continue;
        }
        const auto begin = request.begin() + 8;
        writes.push_back({static_cast<uint16_t>(request[5] << 8 | request[6]),
                          headsim::Bytes(begin, begin + request[7])});
    }
    return writes;
}

int SheetTest::commits() const {
    int count = 0;
    for (const headsim::Bytes& request : requests()) {
        count += request[3] == 0xF6 ? 1 : 0;
    }
    return count;
}

std::vector<QString> SheetTest::messageTexts(size_t from) const {
    std::vector<QString> texts;
    for (size_t i = from; i < messages().size(); ++i) {
        texts.push_back(messages()[i].text);
    }
    return texts;
}

void SheetTest::failRequest(int nth, int times) {
    // Faults left from an earlier call would shift the count, so they are dropped first.
    // failRequest(2) then queues one Noise answer and one BadStatus answer behind it.
    head.clearFaults();
    if (nth > 1) {
        // A fault that still answers correctly, so the requests before the failing one pass.
        head.injectFault({headsim::FaultKind::Noise, nth - 1});
    }
    head.injectFault({headsim::FaultKind::BadStatus, times});
}
