// The direction pad: the left button's press starts a motion, its release stops tilt and then
// pan; nothing else on the pad moves the head.
#include "panel_fixture.h"

#include "app/arrow_bitmaps.h"
#include "app/pt_button.h"
#include "common/dialog_units.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>

#include <cmath>

namespace {

// The parameter names the axis: 0x00 is tilt and 0x04 is pan, the same axis numbers that start a
// motion.
const headsim::Bytes kStopTilt = RequestFrame(0x84, {0x00});
const headsim::Bytes kStopPan = RequestFrame(0x84, {0x04});

// Axis 0 is tilt, with 1 for up; axis 4 is pan, with 1 for right; axis 7 moves both. For axis 7
// the high half of the direction byte is tilt and the low half pan, so 0x10 is up-left and 0x01
// down-right.
headsim::Bytes ActMotor(uint8_t axis, uint8_t direction) {
    return RequestFrame(0x83, {axis, direction});
}

// Delivers a mouse event as the window system would, with its own timestamp.
void SendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, QPoint pos,
               quint64 timestamp) {
    // Qt lists in `buttons` what is still held after the event, so a release reports none.
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(button);
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, held, Qt::NoModifier);
    // A timestamp set by hand makes the spacing of the clicks independent of how fast the test
    // runs.
    event.setTimestamp(timestamp);
    QApplication::sendEvent(widget, &event);
}

}  // namespace

class PadTest : public PanelTest {
  protected:
    // The pad is enabled only with a connection, so each test starts connected.
    void SetUp() override { connectSerial(); }
    CPtButton* pad(int id) { return control<CPtButton>(id); }
};

TEST_F(PadTest, PressStartsTheButtonsMotionAndReleaseStopsTiltThenPan) {
    const struct {
        int id;
        uint8_t axis;
        uint8_t direction;
    } cases[] = {
        {IDC_PAD_UP_LEFT, 7, 0x10},  {IDC_PAD_UP, 0, 1},
        {IDC_PAD_UP_RIGHT, 7, 0x11}, {IDC_PAD_LEFT, 4, 0},
        {IDC_PAD_RIGHT, 4, 1},       {IDC_PAD_DOWN_LEFT, 7, 0x00},
        {IDC_PAD_DOWN, 0, 0},        {IDC_PAD_DOWN_RIGHT, 7, 0x01},
    };
    for (const auto& c : cases) {
        head.clearRequests();
        QTest::mousePress(pad(c.id), Qt::LeftButton);
        // Checked while the button is still down: the motion has to start on the press and not
        // wait for the click.
        EXPECT_EQ(requests(), std::vector<headsim::Bytes>{ActMotor(c.axis, c.direction)})
            << "pad " << c.id;
        QTest::mouseRelease(pad(c.id), Qt::LeftButton);
        // Both stops are sent whichever axis was moving, so a press on plain up also ends with a
        // pan stop.
        EXPECT_EQ(requests(),
                  (std::vector<headsim::Bytes>{ActMotor(c.axis, c.direction), kStopTilt, kStopPan}))
            << "pad " << c.id;
    }
    // The worked example of the protocol: up-right is 02 80 00 83 02 07 11 03 16.
    EXPECT_EQ(ActMotor(7, 0x11),
              (headsim::Bytes{0x02, 0x80, 0x00, 0x83, 0x02, 0x07, 0x11, 0x03, 0x16}));
}

TEST_F(PadTest, ReleaseOutsideTheButtonStillStops) {
    CPtButton* button = pad(IDC_PAD_UP_RIGHT);
    // A point 40 pixels past the right edge and 30 above the top.
    const QPoint outside(button->width() + 40, -30);
    QTest::mousePress(button, Qt::LeftButton);
    QTest::mouseMove(button, outside);
    // Qt emits no clicked signal for a release outside the button. A stop tied to that signal
    // would leave the head moving here.
    QTest::mouseRelease(button, Qt::LeftButton, {}, outside);
    EXPECT_EQ(requests(), (std::vector<headsim::Bytes>{ActMotor(7, 0x11), kStopTilt, kStopPan}));
    EXPECT_FALSE(button->isDown());
}

TEST_F(PadTest, KeyboardAndRightButtonDoNothing) {
    CPtButton* button = pad(IDC_PAD_LEFT);
    button->setFocus();
    // Space normally presses a focused Qt button, so the pad has to suppress that itself.
    QTest::keyClick(button, Qt::Key_Space);
    QTest::keyClick(button, Qt::Key_Return);
    QTest::mouseClick(button, Qt::RightButton);
    EXPECT_TRUE(requests().empty());
    EXPECT_TRUE(panel().isVisible()) << "Enter on a pad button must not end the panel";
}

TEST_F(PadTest, SecondPressOfADoubleClickStartsNothingButItsReleaseStops) {
    CPtButton* button = pad(IDC_PAD_DOWN);
    const QPoint centre = button->rect().center();
    SendMouse(button, QEvent::MouseButtonPress, Qt::LeftButton, centre, 10'000);
    SendMouse(button, QEvent::MouseButtonRelease, Qt::LeftButton, centre, 10'050);
    // The second press comes 120 ms after the first and is followed by a double-click event with
    // the same timestamp. Neither may start a motion.
    SendMouse(button, QEvent::MouseButtonPress, Qt::LeftButton, centre, 10'120);
    SendMouse(button, QEvent::MouseButtonDblClick, Qt::LeftButton, centre, 10'120);
    SendMouse(button, QEvent::MouseButtonRelease, Qt::LeftButton, centre, 10'170);
    // One start but two pairs of stops: the second release stops the head again although its press
    // started nothing.
    EXPECT_EQ(requests(), (std::vector<headsim::Bytes>{ActMotor(0, 0), kStopTilt, kStopPan,
                                                       kStopTilt, kStopPan}));

    // The next press, later, is an ordinary one again.
    head.clearRequests();
    // This press comes 180 ms after the previous one, without a double-click event. It must start
    // a motion, so the button may not go on ignoring presses after a double click.
    SendMouse(button, QEvent::MouseButtonPress, Qt::LeftButton, centre, 10'300);
    SendMouse(button, QEvent::MouseButtonRelease, Qt::LeftButton, centre, 10'350);
    EXPECT_EQ(requests(), (std::vector<headsim::Bytes>{ActMotor(0, 0), kStopTilt, kStopPan}));
}

TEST_F(PadTest, PressHidesTheMarkerEvenWhenTheHeadRefuses) {
    click(kPresetButtonIds[0]);
    ASSERT_TRUE(control(IDC_MARKER_TOP)->isVisible());
    // Injected after the preset click, so that the fault hits the motion command and not the
    // preset's request.
    head.injectFault({headsim::FaultKind::BadStatus, 1, 1});
    QTest::mousePress(pad(IDC_PAD_RIGHT), Qt::LeftButton);
    // The marker goes on the press itself, without waiting for the head to accept the motion.
    EXPECT_FALSE(control(IDC_MARKER_TOP)->isVisible());
    EXPECT_EQ(panel().LinkStatusLabel()->text(), kNoAnswerText);
    QTest::mouseRelease(pad(IDC_PAD_RIGHT), Qt::LeftButton);
    EXPECT_EQ(panel().LinkStatusLabel()->text(), "") << "the stops went through";
    EXPECT_TRUE(messages().empty());
}

TEST_F(PadTest, DisabledPadSendsNothing) {
    click(IDC_DISCONNECT);
    QTest::mouseClick(pad(IDC_PAD_UP), Qt::LeftButton);
    EXPECT_TRUE(requests().empty());
}

TEST(ArrowBitmap, BlackTriangleOnGreyPointingItsWay) {
    // dx and dy point the way the arrow should, in image coordinates, where y grows downwards: up
    // is dy -1.
    const struct {
        PadArrow arrow;
        int dx;
        int dy;
    } cases[] = {
        {PadArrow::Up, 0, -1},       {PadArrow::UpRight, 1, -1}, {PadArrow::Right, 1, 0},
        {PadArrow::DownRight, 1, 1}, {PadArrow::Down, 0, 1},     {PadArrow::DownLeft, -1, 1},
        {PadArrow::Left, -1, 0},     {PadArrow::UpLeft, -1, -1},
    };
    // The field of a font of base 7 × 12, and one grown with a larger font: the triangle grows
    // with it.
    for (const QSize size : {QSize(61, 36), QSize(92, 54)}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
            const QImage image = MakeArrowBitmap(c.arrow, size).toImage();
            ASSERT_EQ(image.size(), size);
            // Pointing its way: the black triangle reaches further ahead of the centre than behind.
            const double ux = c.dx / std::hypot(c.dx, c.dy);
            const double uy = c.dy / std::hypot(c.dx, c.dy);
            // Lower than a pixel can project: half the diagonal of the larger image, 92 x 54, is
            // about 53.
            double ahead = -100;
            double behind = -100;
            int black = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    // Skips the grey field, whose lightness is 192, and the lighter edge pixels,
                    // so that just the dark body of the triangle is measured.
                    if (image.pixelColor(x, y).lightness() > 64) {
                        continue;
                    }
                    ++black;
                    // Distance of the pixel's middle from the image's centre, measured along the
                    // arrow. The 0.5 takes the middle of the pixel: in a width of 61, column 30
                    // gives 30.5 - 30.5 = 0.
                    const double along = (x + 0.5 - image.width() / 2.0) * ux +
                                         (y + 0.5 - image.height() / 2.0) * uy;
                    ahead = std::max(ahead, along);
                    behind = std::max(behind, -along);
                }
            }
            // Lengths grow with this factor and areas with its square. At 92 wide it is about
            // 1.51, so at least some 227 black pixels and a lead of about 2.3 pixels are asked
            // for.
            const double grown = size.width() / 61.0;
            EXPECT_GT(black, 100 * grown * grown) << "arrow " << int(c.arrow);
            EXPECT_GT(ahead, behind + 1.5 * grown) << "arrow " << int(c.arrow);
            EXPECT_EQ(image.pixelColor(0, 0), QColor(192, 192, 192));
        }
    }
}

// The arrows fill their buttons at any font and DPI: they grow as the panel's pixel constants do
// (the tests' font, 9-point DejaVu Sans, is taller than the base of 7 × 12).
TEST_F(PadTest, TheArrowsGrowWithThePanelsFont) {
    const DialogUnits units(&panel());
    const QSize expected(units.PixelX(61), units.PixelY(36));
    // If the font matched the base size, the checks below would also pass for arrows that do not
    // grow at all.
    ASSERT_NE(expected, QSize(61, 36));
    for (int id : {IDC_PAD_UP_LEFT, IDC_PAD_UP, IDC_PAD_UP_RIGHT, IDC_PAD_LEFT, IDC_PAD_RIGHT,
                   IDC_PAD_DOWN_LEFT, IDC_PAD_DOWN, IDC_PAD_DOWN_RIGHT}) {
        EXPECT_EQ(pad(id)->iconSize(), expected) << id;
        // The icon holds one bitmap of exactly the shown size, so Qt has no reason to rescale it.
        EXPECT_EQ(pad(id)->icon().availableSizes(), QList<QSize>{expected}) << id;
    }
}
