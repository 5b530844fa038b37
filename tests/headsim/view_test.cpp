// The view of the simulated head on a real X server: screenshots of its window before and after
// the head moves differ where the moved axis is drawn, and nowhere else of the drawing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <atomic>
#include <string>
#include <vector>

#include "raw_line.h"
#include "view/head_view.h"

namespace headsim_test {
namespace {

using headsim::MotionClock;

// The regions of the drawing: the pan dial on the left, the tilt side view on the right, the
// texts below them, the line of the preset reached among them.
const QRect kWhole(0, 0, 560, 330);
const QRect kPanDial(0, 20, 280, 215);
const QRect kTiltSide(280, 20, 280, 215);
const QRect kTexts(0, 235, 560, 95);
const QRect kReachedLine(0, 262, 560, 24);

std::vector<std::string> g_messages;

void Record(QtMsgType type, const QMessageLogContext&, const QString& text) {
    // The test machine's missing runtime folder is not the view's business.
    if (type != QtDebugMsg && type != QtInfoMsg && !text.startsWith("QStandardPaths:")) {
        g_messages.push_back(text.toStdString());
    }
}

class View : public ::testing::Test {
  protected:
    void SetUp() override {
        head.setTimeSource([this] {
            return MotionClock::time_point(std::chrono::nanoseconds(nanoseconds_.load()));
        });
        view = std::make_unique<headsim::HeadView>(head, std::chrono::hours(1));
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    void Advance(double seconds) { nanoseconds_ += std::llround(seconds * 1e9); }

    // What the X server shows of the window once it has been redrawn.
    QImage Screenshot() {
        view->repaint();
        QApplication::sync();
        QTest::qWait(50);
        return view->screen()
            ->grabWindow(view->winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    // Whether any pixel of `region` differs between two screenshots.
    static bool Changed(const QImage& a, const QImage& b, const QRect& region = kWhole) {
        for (int y = region.top(); y <= region.bottom(); ++y) {
            for (int x = region.left(); x <= region.right(); ++x) {
                if (a.pixel(x, y) != b.pixel(x, y)) {
                    return true;
                }
            }
        }
        return false;
    }

    headsim::Head head;
    std::unique_ptr<headsim::HeadView> view;

  private:
    std::atomic<int64_t> nanoseconds_{1'000'000'000};
};

TEST_F(View, APanMoveChangesThePanDialOnlyAndATiltMoveTheSideView) {
    const QImage still = Screenshot();
    ASSERT_EQ(still.size(), QSize(560, 330));
    EXPECT_FALSE(Changed(still, Screenshot())) << "the same state draws the same picture";

    head.respond(Request(0x86, {4, 4}));
    head.respond(Request(0x83, {4, 1}));  // pan right at 64° a second
    Advance(1);
    const QImage panned = Screenshot();
    EXPECT_TRUE(Changed(still, panned, kPanDial));
    EXPECT_FALSE(Changed(still, panned, kTiltSide));
    EXPECT_TRUE(Changed(still, panned, kTexts)) << "the angle and the last request";

    head.respond(Request(0x84, {4}));
    head.respond(Request(0x83, {0, 1}));  // tilt up
    Advance(2);
    const QImage tilted = Screenshot();
    EXPECT_TRUE(Changed(panned, tilted, kTiltSide));
    EXPECT_FALSE(Changed(panned, tilted, kPanDial)) << "pan stood still";

    // Once the axes stand, time passing changes nothing.
    head.respond(Request(0x84, {7}));
    const QImage stopped = Screenshot();
    Advance(5);
    EXPECT_FALSE(Changed(stopped, Screenshot()));
}

TEST_F(View, APresetReachedIsShownOnlyOnArrival) {
    head.setMotorPosition(7, 9000);
    head.respond(Request(0x91, {5, 1}));
    head.setMotorPosition(7, 0);
    head.respond(Request(0x92, {5}));
    const QImage leaving = Screenshot();
    Advance(0.1);
    const QImage onTheWay = Screenshot();
    EXPECT_TRUE(Changed(leaving, onTheWay, kPanDial));
    EXPECT_FALSE(Changed(leaving, onTheWay, kReachedLine))
        << "the line of the preset reached stays as it was";
    Advance(10);
    EXPECT_TRUE(Changed(onTheWay, Screenshot(), kReachedLine));
}

}  // namespace
}  // namespace headsim_test

int main(int argc, char** argv) {
    qInstallMessageHandler(headsim_test::Record);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int failed = RUN_ALL_TESTS();
    for (const std::string& message : headsim_test::g_messages) {
        std::fprintf(stderr, "Qt said: %s\n", message.c_str());
    }
    return failed != 0 || !headsim_test::g_messages.empty() ? 1 : 0;
}
