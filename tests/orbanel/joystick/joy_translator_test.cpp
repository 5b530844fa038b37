// The joystick's translation of readings into head commands, tick by tick: axes as switches with
// the exact ends and the centre band, the two-tick reversal, shared motion states, the button
// latches and every function code. Built without Qt or SDL, as the translator is.
#include "joystick/joy_translator.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

using Kind = JoyCommand::Kind;
using Commands = std::vector<JoyCommand>;

// Googletest finds this by argument-dependent lookup, so it has to stay in the global namespace
// with JoyCommand, outside the unnamed one. The names are picked by the numeric value of the kind
// and must keep the order of the enum.
void PrintTo(const JoyCommand& c, std::ostream* os) {
    static const char* const kNames[] = {"ActMotor", "StopMotor", "SetMotorSpeed", "MoveUserHP",
                                         "MovePresetPos"};
    *os << kNames[static_cast<int>(c.kind)] << "(" << c.axis << ", " << c.value << ")";
}

namespace {

// Motor numbers as the commands carry them, not positions in JoyState::axes, where X, Y and Z are
// 0, 1 and 2.
constexpr int kPan = 4;
constexpr int kTilt = 0;
constexpr int kMin = 0;
constexpr int kMax = 65535;
// Lies inside the centre band, which the cases below pin to 32256..33024 with both ends included.
constexpr int kMid = 32768;

// Pan gets direction 1 at 65535 but tilt gets it at 0: X at its maximum gives Act(4, 1), Y at its
// maximum Act(0, 0).
JoyCommand Act(int axis, int direction) {
    return {Kind::ActMotor, axis, direction};
}
JoyCommand Stop(int axis) {
    return {Kind::StopMotor, axis, 0};
}
JoyCommand Speed(int axis, int level) {
    return {Kind::SetMotorSpeed, axis, level};
}
JoyCommand Home() {
    return {Kind::MoveUserHP, 0, 0};
}
JoyCommand Preset(int preset) {
    return {Kind::MovePresetPos, 0, preset};
}

// A reading with the axes X, Y, Z and the buttons (1..12) that are pressed.
JoyState Reading(int x, int y, int z, std::initializer_list<int> pressed = {}) {
    JoyState state;
    state.axes = {x, y, z};
    for (int button : pressed) {
        // Buttons count from 1 and the array from 0, so button 12 lands in rgbButtons[11].
        state.rgbButtons[static_cast<size_t>(button - 1)] = kJoyButtonPressed;
    }
    return state;
}

// What a case written with {} runs on: X pans, Y tilts, Z is off, buttons 1 to 4 set the pan
// speed, 5 to 8 the tilt speed, 9 goes home and 10 to 12 recall presets 1 to 3.
struct Assignment {
    std::array<int, kJoyAxisCount> axisFunc{1, 2, 0};
    std::array<int, kJoyButtonCount> buttonFunc{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
};

struct Step {
    JoyState reading;
    Commands sent;
};

struct Case {
    std::string name;
    Assignment assignment;
    std::vector<Step> steps;
};

// One translator lives through all steps of a case, so each expected list depends on the ticks
// before it, and one wrong tick can make later ones fail too.
void RunCase(const Case& c) {
    CJoyTranslator translator;
    translator.Reset();
    for (size_t i = 0; i < c.steps.size(); ++i) {
        EXPECT_EQ(translator.Translate(c.steps[i].reading, c.assignment.axisFunc,
                                       c.assignment.buttonFunc),
                  c.steps[i].sent)
            << c.name << ", tick " << i + 1;
    }
}

Assignment Axes(int x, int y, int z) {
    Assignment a;
    a.axisFunc = {x, y, z};
    return a;
}

Assignment Buttons(std::initializer_list<int> functions) {
    Assignment a;
    // Buttons not listed are NONE rather than their default; the axes keep theirs, so X still pans
    // in a button case. At most twelve functions fit.
    a.buttonFunc.fill(0);
    std::copy(functions.begin(), functions.end(), a.buttonFunc.begin());
    return a;
}

}  // namespace

TEST(JoyTranslatorTest, AxesAreSwitches) {
    // In the shared pan case X at 65535 starts pan and Y at the centre stops it within the same
    // tick. With Y at 20000 the start stays; then Y at 0 finds direction 1 running, wants 0 and
    // can only stop it. In the tilt case the last tick sends a stop and a start together, which is
    // no two-tick reversal: X in the band stops the motor first, and Z, read after it, finds it at
    // rest and may start it.
    const Case cases[] = {
        {"only the exact ends start",
         {},
         {{Reading(65534, 1, kMid), {}},
          {Reading(40000, -5, kMid), {}},
          {Reading(kMax, kMid, kMid), {Act(kPan, 1)}},
          {Reading(kMid, kMid, kMid), {Stop(kPan)}},
          {Reading(kMin, kMid, kMid), {Act(kPan, 0)}},
          {Reading(kMid, kMax, kMid), {Stop(kPan), Act(kTilt, 0)}},
          {Reading(kMid, kMid, kMid), {Stop(kTilt)}},
          {Reading(kMid, kMin, kMid), {Act(kTilt, 1)}}}},
        {"a held end and the ground between end and band send nothing",
         {},
         {{Reading(kMin, kMax, kMid), {Act(kPan, 0), Act(kTilt, 0)}},
          {Reading(kMin, kMax, kMid), {}},
          {Reading(20000, 1, kMid), {}},
          {Reading(32255, 33025, kMid), {}},
          {Reading(32256, 33024, kMid), {Stop(kPan), Stop(kTilt)}},
          {Reading(32256, 33024, kMid), {}}}},
        {"a reversal stops on the first tick and starts on the second",
         {},
         {{Reading(kMin, kMid, kMid), {Act(kPan, 0)}},
          {Reading(kMax, kMid, kMid), {Stop(kPan)}},
          {Reading(kMax, kMid, kMid), {Act(kPan, 1)}},
          {Reading(kMax, kMid, kMid), {}}}},
        {"two axes on pan share one state, in the order X, Y, Z",
         Axes(1, 1, 0),
         {{Reading(kMax, kMid, kMid), {Act(kPan, 1), Stop(kPan)}},
          {Reading(kMax, kMid, kMid), {Act(kPan, 1), Stop(kPan)}},
          {Reading(kMax, 20000, kMid), {Act(kPan, 1)}},
          {Reading(kMax, kMin, kMid), {Stop(kPan)}},
          {Reading(kMax, kMin, kMid), {Act(kPan, 1), Stop(kPan)}}}},
        {"every code but NONE and PAN CONTROL drives tilt",
         Axes(5, -1, 2),
         {{Reading(kMin, kMid, kMid), {Act(kTilt, 1), Stop(kTilt)}},
          {Reading(kMid, kMid, kMax), {Act(kTilt, 0)}},
          {Reading(kMid, kMid, kMin), {Stop(kTilt), Act(kTilt, 1)}}}},
        {"NONE ignores the axis",
         Axes(0, 0, 0),
         {{Reading(kMin, kMax, kMin), {}}, {Reading(kMid, kMid, kMid), {}}}},
    };
    for (const Case& c : cases) {
        RunCase(c);
    }
}

TEST(JoyTranslatorTest, EachPressActsOnce) {
    // Codes 1 to 4 are pan speeds, 5 to 8 tilt speeds as code minus 4, 9 is home and 10 to 17 are
    // presets as code minus 9, so 17 recalls preset 8. The ten buttons pressed together yield
    // seven commands, since 18, -1 and 0 send nothing.
    const Case cases[] = {
        {"every function code",
         Buttons({1, 4, 5, 8, 9, 10, 17, 18, -1, 0}),
         {{Reading(kMid, kMid, kMid, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
           {Speed(kPan, 1), Speed(kPan, 4), Speed(kTilt, 1), Speed(kTilt, 4), Home(), Preset(1),
            Preset(8)}}}},
        {"held does nothing, the next press needs a release seen in between",
         Buttons({2}),
         {{Reading(kMid, kMid, kMid, {1}), {Speed(kPan, 2)}},
          {Reading(kMid, kMid, kMid, {1}), {}},
          {Reading(kMid, kMid, kMid), {}},
          {Reading(kMid, kMid, kMid, {1}), {Speed(kPan, 2)}}}},
        {"only bit 7 is a press",
         Buttons({9}),
         {{[] {
               JoyState s = Reading(kMid, kMid, kMid);
               s.rgbButtons[0] = 0x7F;
               return s;
           }(),
           {}},
          {[] {
               JoyState s = Reading(kMid, kMid, kMid);
               s.rgbButtons[0] = 0x80;
               return s;
           }(),
           {Home()}}}},
        {"axes come before buttons, buttons in order",
         Buttons({0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 1}),
         {{Reading(kMax, kMid, kMid, {12, 3}), {Act(kPan, 1), Preset(3), Speed(kPan, 1)}}}},
    };
    for (const Case& c : cases) {
        RunCase(c);
    }
}

// An unknown function latches without sending; NONE leaves the latch alone. When the assignment
// changes under a held button, the latch decides: the one never latched acts at once.
TEST(JoyTranslatorTest, LatchesOutliveANewAssignment) {
    CJoyTranslator translator;
    translator.Reset();
    Assignment before = Buttons({0, 18});
    const JoyState held = Reading(kMid, kMid, kMid, {1, 2});
    EXPECT_TRUE(translator.Translate(held, before.axisFunc, before.buttonFunc).empty());
    // These indexes count from 0: button 1 on NONE stays unlatched, button 2 with code 18 is
    // latched.
    EXPECT_EQ(translator.JoyButtonState(0), 0);
    EXPECT_EQ(translator.JoyButtonState(1), 1);

    Assignment after = Buttons({1, 1});
    EXPECT_EQ(translator.Translate(held, after.axisFunc, after.buttonFunc),
              Commands{Speed(kPan, 1)});
    EXPECT_TRUE(translator.Translate(held, after.axisFunc, after.buttonFunc).empty());
    // A tick that sees the buttons up clears the latches. Both then act on the next press, and the
    // two equal commands are not merged into one.
    translator.Translate(Reading(kMid, kMid, kMid), after.axisFunc, after.buttonFunc);
    EXPECT_EQ(translator.Translate(held, after.axisFunc, after.buttonFunc),
              (Commands{Speed(kPan, 1), Speed(kPan, 1)}));
}

// A motion started under one assignment is stopped by whichever axis now feeds its state.
TEST(JoyTranslatorTest, MotionStatesOutliveANewAssignment) {
    CJoyTranslator translator;
    translator.Reset();
    const Assignment xPans = Axes(1, 0, 0);
    const Assignment yPans = Axes(0, 1, 0);
    translator.Translate(Reading(kMax, kMid, kMid), xPans.axisFunc, xPans.buttonFunc);
    EXPECT_EQ(translator.PanJoyState(), 1);
    // X still stands at 65535 but is NONE now, and Y at 20000 is outside the band, so pan runs on
    // until Y reaches the centre.
    EXPECT_TRUE(
        translator.Translate(Reading(kMax, 20000, kMid), yPans.axisFunc, yPans.buttonFunc).empty());
    EXPECT_EQ(translator.Translate(Reading(kMax, kMid, kMid), yPans.axisFunc, yPans.buttonFunc),
              Commands{Stop(kPan)});
    EXPECT_EQ(translator.PanJoyState(), -1);
}

TEST(JoyTranslatorTest, ResetAndStopMotionsForgetWhatRan) {
    CJoyTranslator translator;
    translator.Reset();
    const Assignment a;
    const JoyState ends = Reading(kMax, kMin, kMid, {1});
    // The rest means nothing unless both motions run and button 1 is latched, so a mismatch here
    // ends the test.
    ASSERT_EQ(translator.Translate(ends, a.axisFunc, a.buttonFunc),
              (Commands{Act(kPan, 1), Act(kTilt, 1), Speed(kPan, 1)}));
    EXPECT_EQ(translator.TiltJoyState(), 1);

    // The controller is gone: both motions stop, once, tilt first.
    EXPECT_EQ(translator.StopMotions(), (Commands{Stop(kTilt), Stop(kPan)}));
    EXPECT_TRUE(translator.StopMotions().empty());
    EXPECT_EQ(translator.PanJoyState(), -1);
    EXPECT_EQ(translator.TiltJoyState(), -1);
    // Back with the stick still at its ends: the motions start again, the held button does not
    // act again.
    EXPECT_EQ(translator.Translate(ends, a.axisFunc, a.buttonFunc),
              (Commands{Act(kPan, 1), Act(kTilt, 1)}));

    // A new connection starts over: nothing to stop, and the held button acts at once.
    translator.Reset();
    // With both axes centred, a motion state that survived Reset() would show up as a stop command
    // before the speed.
    EXPECT_EQ(translator.Translate(Reading(kMid, kMid, kMid, {1}), a.axisFunc, a.buttonFunc),
              Commands{Speed(kPan, 1)});
}
