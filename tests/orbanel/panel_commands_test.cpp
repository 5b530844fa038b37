// The panel's command buttons, sliders and check box, and the preset marker.
#include "panel_fixture.h"

#include "app/speed_slider.h"
#include "common/dialog_units.h"

#include <velomux.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>

namespace {

// The payload is the axis, then the level: pan is axis 4 and tilt axis 0, so pan at level 3
// carries {4, 3}.
headsim::Bytes SetSpeed(uint8_t axis, uint8_t level) {
    return RequestFrame(0x86, {axis, level});
}
// `preset` counts from 1 as the panel does, while the table of button ids counts from 0.
headsim::Bytes MovePreset(uint8_t preset) {
    return RequestFrame(0x92, {preset});
}
// The mode is the first payload byte and the rest stay zero. The tests expect 2 for a start and 0
// for a stop.
headsim::Bytes AutoPan(uint8_t mode) {
    return RequestFrame(0x97, {mode, 0, 0, 0, 0, 0, 0, 0, 0});
}

// Where a part of `slider` is drawn when it stands at `value`.
QRect SliderPart(QSlider* slider, int value, QStyle::SubControl part) {
    // QSlider's own initStyleOption is protected, so the option is filled from the public
    // properties. Position and value come from `value`, which gives the place of the handle at a
    // level without moving the slider.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = value;
    option.sliderValue = value;
    option.tickPosition = slider->tickPosition();
    option.tickInterval = slider->tickInterval();
    option.pageStep = slider->pageStep();
    option.singleStep = slider->singleStep();
    option.subControls = QStyle::SC_All;
    // The rectangle is in the slider's own coordinates, the ones QTest's mouse functions take.
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, part, slider);
}

// A press at this point grabs the handle, provided the slider really stands at `value`; elsewhere
// it would hit the track.
QPoint HandleCentre(QSlider* slider, int value) {
    return SliderPart(slider, value, QStyle::SC_SliderHandle).center();
}

}  // namespace

class PanelCommandsTest : public PanelTest {
  protected:
    void SetUp() override { connectSerial(); }
    // One bar answers for all four; the preset test checks that they appear together.
    bool markerVisible() { return control(IDC_MARKER_TOP)->isVisible(); }
    QString linkStatus() { return panel().LinkStatusLabel()->text(); }
};

// The presets lie on the diagonal of a grid four wide: each step of 5 goes one row down and one
// column right, which moves the frame by 69 and 44 units. Four cases thus touch four rows and four
// columns.
TEST_F(PanelCommandsTest, PresetButtonRecallsAndFramesItself) {
    const struct {
        int preset;
        int x;
        int y;
    } cases[] = {{1, 9, 66}, {6, 78, 110}, {11, 147, 154}, {16, 216, 198}};
    for (const auto& c : cases) {
        head.clearRequests();
        // Preset 6 is entry 5 of the table.
        auto* button = control<QPushButton>(kPresetButtonIds[static_cast<size_t>(c.preset - 1)]);
        click(ControlId(button));
        EXPECT_EQ(requests(),
                  std::vector<headsim::Bytes>{MovePreset(static_cast<uint8_t>(c.preset))});
        const QRect top = control(IDC_MARKER_TOP)->geometry();
        const QRect bottom = control(IDC_MARKER_BOTTOM)->geometry();
        const QRect left = control(IDC_MARKER_LEFT)->geometry();
        const QRect right = control(IDC_MARKER_RIGHT)->geometry();
        // The grid is drawn in the pixels of a font of base 7 × 12 and grows with the panel's.
        const DialogUnits units(&panel());
        const int x = units.PixelX(c.x);
        const int y = units.PixelY(c.y);
        const int barX = units.PixelX(3);
        const int barY = units.PixelY(3);
        // Bars and button are scaled one by one and then added, since scaling the sum could round
        // to another pixel. At the base font the width is 3 + 60 + 3 = 66 and `side` is 3 + 37 =
        // 40.
        const int width = 2 * barX + units.PixelX(60);
        const int side = barY + units.PixelY(37);
        EXPECT_EQ(top, QRect(x, y, width, barY)) << "preset " << c.preset;
        EXPECT_EQ(bottom, QRect(x, y + side, width, barY)) << "preset " << c.preset;
        EXPECT_EQ(left, QRect(x, y, barX, side)) << "preset " << c.preset;
        EXPECT_EQ(right, QRect(x + width - barX, y, barX, side)) << "preset " << c.preset;
        // The bars lie against the button on all four sides.
        const QRect inside(left.right() + 1, top.bottom() + 1, right.left() - left.right() - 1,
                           bottom.top() - top.bottom() - 1);
        // QRect's right() and bottom() name the last pixel inside, hence the + 1 and - 1 above.
        // For preset 1 at the base font the left bar ends at 11 and the right one starts at 72,
        // leaving 72 - 11 - 1 = 60, the button's width.
        EXPECT_EQ(button->geometry(), inside) << "preset " << c.preset;
        for (int id : {IDC_MARKER_TOP, IDC_MARKER_BOTTOM, IDC_MARKER_LEFT, IDC_MARKER_RIGHT}) {
            EXPECT_TRUE(control(id)->isVisible());
            const QImage bar = control(id)->grab().toImage();
            // The pixel at (1, 1) lies inside the thinner side of the bar, which is 3 units.
            EXPECT_EQ(bar.pixelColor(1, 1), QColor(Qt::red));
        }
    }
}

TEST_F(PanelCommandsTest, MarkerShowsWhatWasAskedAndOnlyHomeOrThePadHideIt) {
    // The fault is set before the click and meets the very next command, here the recall of preset
    // 5.
    head.injectFault({headsim::FaultKind::BadStatus, 1, 1});
    click(kPresetButtonIds[4]);
    EXPECT_TRUE(markerVisible()) << "shown although the head refused";
    EXPECT_EQ(linkStatus(), kNoAnswerText);
    // A refused recall is reported in the status label only, without a box to confirm.
    EXPECT_TRUE(messages().empty());

    click(IDC_AUTO_PILOT_RUN);
    EXPECT_EQ(linkStatus(), "") << "the next success clears the notice";
    click(IDC_SYNCHRONIZE);
    // The answer is queued before the click, because RESET asks its question while the click is
    // still being handled.
    answerMessage(MsgResult::Ok);
    click(IDC_RESET);
    // The click lands on the handle where it already stands, so the slider is used without
    // choosing another level.
    QTest::mouseClick(panel().PanSpeedSlider(), Qt::LeftButton, {},
                      HandleCentre(panel().PanSpeedSlider(), panel().PanSpeedSlider()->value()));
    EXPECT_TRUE(markerVisible());

    head.clearRequests();
    click(IDC_HOME);
    EXPECT_EQ(requests(), std::vector<headsim::Bytes>{RequestFrame(0x8F)});
    EXPECT_FALSE(markerVisible());
}

TEST_F(PanelCommandsTest, AutoPilotRunTogglesAndStartsAfreshAfterReconnect) {
    click(IDC_AUTO_PILOT_RUN);
    click(IDC_AUTO_PILOT_RUN);
    click(IDC_AUTO_PILOT_RUN);
    // Three clicks show that the toggle comes round: start, stop, start. The test leaves it
    // started, so a state carried over the reconnect would send 0 next and not the 2 expected
    // below.
    EXPECT_EQ(requests(), (std::vector<headsim::Bytes>{AutoPan(2), AutoPan(0), AutoPan(2)}));
    EXPECT_EQ(control<QPushButton>(IDC_AUTO_PILOT_RUN)->text(), "AUTO\nPILOT");

    click(IDC_DISCONNECT);
    connectSerial();
    click(IDC_AUTO_PILOT_RUN);
    EXPECT_EQ(requests(), std::vector<headsim::Bytes>{AutoPan(2)});
}

TEST_F(PanelCommandsTest, ResetAsksFirstThenHomesPanBeforeTilt) {
    answerMessage(MsgResult::Cancel);
    click(IDC_RESET);
    // One box and no frame: cancelling leaves the head untouched.
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].text, "RESET PAN,TILT. ARE YOU OK?");
    EXPECT_EQ(messages()[0].caption, "RESET");
    EXPECT_EQ(messages()[0].buttons, MsgButtons::OkCancel);
    EXPECT_TRUE(requests().empty());

    // The tilt search is asked for even when the pan one fails.
    head.injectFault({headsim::FaultKind::BadStatus, 1, 1});
    answerMessage(MsgResult::Ok);
    click(IDC_RESET);
    // 0x04 is the pan axis and 0x00 tilt. The fault meets the first command, pan, and tilt must
    // still follow.
    EXPECT_EQ(requests(), (std::vector<headsim::Bytes>{RequestFrame(0x80, {0x04}),
                                                       RequestFrame(0x80, {0x00})}));
    // One question for each click; the failed search adds no box of its own and shows in the
    // notice alone.
    EXPECT_EQ(messages().size(), 2u);
    EXPECT_EQ(linkStatus(), kNoAnswerText);
}

TEST_F(PanelCommandsTest, SynchronizeSendsTheNewStateAndKeepsItWhenRefused) {
    auto* box = control<QCheckBox>(IDC_SYNCHRONIZE);
    ASSERT_FALSE(box->isChecked());
    head.injectFault({headsim::FaultKind::BadStatus, 1, 1});
    click(IDC_SYNCHRONIZE);
    EXPECT_TRUE(box->isChecked());
    // This click also proves that the refused state was kept: had the box sprung back, it would be
    // checked again here and send 1 a second time.
    click(IDC_SYNCHRONIZE);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(requests(),
              (std::vector<headsim::Bytes>{RequestFrame(0x9A, {1}), RequestFrame(0x9A, {0})}));
}

TEST_F(PanelCommandsTest, SlidersSendTheLevelTheOperatorChose) {
    QSlider* pan = panel().PanSpeedSlider();
    QSlider* tilt = panel().TiltSpeedSlider();
    // The drag below takes hold of the handle at level 1, so it would miss if the slider started
    // elsewhere.
    ASSERT_EQ(pan->value(), 1);

    // Drag the handle from level 1 to level 3: one command, on release.
    QTest::mousePress(pan, Qt::LeftButton, {}, HandleCentre(pan, 1));
    // The drag passes through level 2, so a slider that sent each step would already have recorded
    // a frame before the release.
    QTest::mouseMove(pan, HandleCentre(pan, 2));
    QTest::mouseMove(pan, HandleCentre(pan, 3));
    EXPECT_TRUE(requests().empty());
    QTest::mouseRelease(pan, Qt::LeftButton, {}, HandleCentre(pan, 3));
    EXPECT_EQ(pan->value(), 3);
    EXPECT_EQ(requests(), std::vector<headsim::Bytes>{SetSpeed(4, 3)});

    // A key that moves the handle sends the level it shows at once; one that leaves it (at an
    // end) sends nothing. The head's level is the one shown after every key.
    const struct {
        const char* name;
        int key;
        int from;
        int to;
    } keys[] = {
        {"Right", Qt::Key_Right, 2, 3},
        {"Left", Qt::Key_Left, 2, 1},
        {"Up", Qt::Key_Up, 3, 4},
        {"Down", Qt::Key_Down, 4, 3},
        {"Page Up", Qt::Key_PageUp, 1, 2},
        {"Page Down", Qt::Key_PageDown, 2, 1},
        {"Home", Qt::Key_Home, 4, 1},
        {"End", Qt::Key_End, 1, 4},
        {"Left at level 1", Qt::Key_Left, 1, 1},
        {"End at level 4", Qt::Key_End, 4, 4},
    };
    // Ten keys on two sliders; both use levels 1 to 4 and must react alike, differing only in the
    // axis byte.
    for (QSlider* slider : {pan, tilt}) {
        const uint8_t axis = slider == pan ? 4 : 0;
        for (const auto& key : keys) {
            SCOPED_TRACE(testing::Message() << (slider == pan ? "PAN " : "TILT ") << key.name);
            slider->setValue(key.from);
            // The simulated head starts at the slider's level, so the comparison at the end also
            // holds for keys that send nothing. Requests are cleared afterwards, leaving only what
            // the key causes.
            head.setSpeedLevel(axis, key.from);
            head.clearRequests();
            slider->setFocus();
            QTest::keyClick(slider, static_cast<Qt::Key>(key.key));
            EXPECT_EQ(slider->value(), key.to);
            // Equal `from` and `to` mark the ends of the range, such as End at level 4, where no
            // frame may go out.
            EXPECT_EQ(requests(), key.to == key.from ? std::vector<headsim::Bytes>{}
                                                     : std::vector<headsim::Bytes>{SetSpeed(
                                                           axis, static_cast<uint8_t>(key.to))});
            EXPECT_EQ(head.speedLevel(axis), slider->value());
        }
    }

    // So does the wheel.
    pan->setValue(2);
    head.clearRequests();
    // An angle of 120 is one notch of a usual wheel. Starting from level 2 leaves room both ways,
    // so the test does not depend on the direction.
    QWheelEvent wheel(QPointF(5, 5), pan->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(pan, &wheel);
    EXPECT_NE(pan->value(), 2);
    EXPECT_EQ(requests(),
              std::vector<headsim::Bytes>{SetSpeed(4, static_cast<uint8_t>(pan->value()))});
    head.clearRequests();

    // A click on the track moves the tilt slider a step and sends where it ended.
    tilt->setValue(1);
    const int before = tilt->value();
    const QRect groove = SliderPart(tilt, before, QStyle::SC_SliderGroove);
    // Two pixels inside the right end of the groove is well away from the handle at level 1, so
    // the click falls on the track.
    QTest::mouseClick(tilt, Qt::LeftButton, {}, QPoint(groove.right() - 2, groove.center().y()));
    EXPECT_NE(tilt->value(), before);
    // The expected level is read from the slider, so the size of the step is left open, but
    // exactly one command must report it.
    EXPECT_EQ(requests(),
              std::vector<headsim::Bytes>{SetSpeed(0, static_cast<uint8_t>(tilt->value()))});
}

// One rule for library results, in the boxes of operations with a confirmation and in the
// panel's notice alike: a failure shows only for a call that went out; an argument the library
// refused before sending (2) is neither a success nor a failure of the link.
TEST_F(PanelCommandsTest, ConfirmationsAndTheNoticeTakeResultsAlike) {
    // The rows depend on their order, since the notice carries over: a bad argument keeps the
    // failure text after a failure and the empty text after a success.
    const struct {
        int result;
        const char* box;  // nullptr: none
        const char* notice;
    } cases[] = {
        {PTZ_OK, "DONE.", ""},
        {PTZ_FAILED, "COMMUNICATION ERROR!", kNoAnswerText},
        {PTZ_BAD_ARGUMENT, nullptr, kNoAnswerText},  // the notice of the failure before it stays
        {PTZ_OK, "DONE.", ""},
        {PTZ_BAD_ARGUMENT, nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        // messages() keeps growing over the rows, so each row compares against the count taken
        // before its own call.
        const size_t shown = messages().size();
        ShowOutcome(&panel(), c.result, QStringLiteral("DONE."));
        if (c.box == nullptr) {
            EXPECT_EQ(messages().size(), shown);
        } else {
            ASSERT_EQ(messages().size(), shown + 1);
            EXPECT_EQ(messages().back().text, c.box);
        }
        // The box and the notice are driven by separate calls with the same result, which is how a
        // difference in their rules would show.
        panel().ReportLinkResult(c.result);
        EXPECT_EQ(panel().LinkStatusLabel()->text(), c.notice);
    }
}
