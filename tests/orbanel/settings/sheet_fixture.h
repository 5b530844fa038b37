// Set-up for tests of the OTHER SETTING sheet: the panel fixture, connected over the simulated
// head, with a program folder of the test's own (where the pages look for rimso.ini), and helpers
// that show a page as the operator does and read back what the head was sent.
#pragma once

#include "panel_fixture.h"

#include "settings/other_pst.h"
#include "settings/speed_profiles.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <cstdint>
#include <ostream>
#include <vector>

// One parameter memory write as the head received it.
struct MemWriteRequest {
    uint16_t address;
    headsim::Bytes bytes;
    bool operator==(const MemWriteRequest&) const = default;
};
std::ostream& operator<<(std::ostream& out, const MemWriteRequest& write);

// The sheet's pages in tab order.
enum SheetPage : int { kNetworkTab = 0, kPanTab = 1, kTiltTab = 2, kSysinfoTab = 3 };

class SheetTest : public PanelTest {
  protected:
    // rimso.ini in this test's program folder; without it the pages find no profiles.
    void writeRimso(const QByteArray& text);
    // CONNECT, then OTHER; the request log starts empty after CONNECT.
    COtherPst* openSheet();
    // Clicks the page's tab, as the operator brings it to the front.
    void showPage(int index);
    // The close box.
    void closeSheet();

    template <class T = QWidget>
    T* pageControl(int page, int id) {
        T* found = FindControl<T>(sheetPage(page), id);
        EXPECT_NE(found, nullptr) << "page " << page << " control " << id;
        return found;
    }
    QWidget* sheetPage(int page);
    // The speed profiles the PAN or TILT page read from rimso.ini.
    const SpeedProfileTable& speedProfiles(int page);
    // A click on a page's button. Hidden buttons, which no operator ever sees, are pressed
    // without the mouse.
    void press(int page, int id);
    // Replaces the text of a page's edit field by typing, so the field's own filter applies.
    void type(int page, int id, const QString& text);

    std::vector<MemWriteRequest> memWrites() const;
    int commits() const;  // commit requests sent (whether or not the head took them)
    // The texts of the messages shown, from the `from`-th on.
    std::vector<QString> messageTexts(size_t from = 0) const;

    // Fails the head's `nth` answer from now (1 = the next one) with a bad status byte; the
    // answers before it are correct.
    void failRequest(int nth, int times = 1);

    QTemporaryDir programDir;
};
