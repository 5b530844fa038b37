// How the simulated head's axes move over time: the rate table, the travel limits and one axis's
// position as a function of time. The head settles an axis whenever it is asked about it, so no
// thread drives the motion and a test that owns the clock sees exact positions.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>

namespace headsim {

using MotionClock = std::chrono::steady_clock;
// Where the head takes the time from; tests install a clock of their own to step motion.
using TimeSource = std::function<MotionClock::time_point()>;

// Axis counts per full turn, as the head measures positions: pan 204000, tilt 32400.
constexpr int64_t kPanCountsPerTurn = 204000;
constexpr int64_t kTiltCountsPerTurn = 32400;

// The rate of each speed level in degrees per second: the PPS values that INITIALIZE stores in
// the head's speed tables (the panel's rimso.ini profiles SPEED 2, 4, 13 and 17 for pan, SPEED
// 1, 2, 4 and 13 for tilt), read as degrees per second. A level outside 1..4 runs at the nearest
// of them. Moves to a preset, to the home position and the home search run at level 4.
constexpr std::array<int, 4> kPanDegreesPerSecond{2, 4, 32, 64};
constexpr std::array<int, 4> kTiltDegreesPerSecond{1, 2, 4, 13};
constexpr int kTravelLevel = 4;

// Travel limits, the widest ranges the PAN and TILT pages let an operator set: pan ±170°
// (⌊170 × 204000 / 360⌋ counts either side of 0), tilt from −5° to +88° (90 counts a degree).
// Pan right and tilt up count upwards. A position set beyond a limit stays where it was set;
// only motion stops at the limits.
constexpr int32_t kPanLimit = 96333;
constexpr int32_t kTiltLow = -450;
constexpr int32_t kTiltHigh = 7920;

// What an axis is doing.
enum class Travel {
    None,        // standing
    Run,         // continuous motion (0x83) towards the limit in its direction
    HomeSearch,  // home-position reset (0x80), to 0
    Goto,        // to a preset or the home position
};

struct AxisProfile {
    int32_t low;
    int32_t high;
    int64_t countsPerTurn;
    std::array<int, 4> degreesPerSecond;

    double countsPerSecond(int level) const;
};

constexpr AxisProfile kPanAxis{-kPanLimit, kPanLimit, kPanCountsPerTurn, kPanDegreesPerSecond};
constexpr AxisProfile kTiltAxis{kTiltLow, kTiltHigh, kTiltCountsPerTurn, kTiltDegreesPerSecond};

// One motor axis. Not thread-safe: the head guards it with its lock.
class Axis {
  public:
    explicit Axis(const AxisProfile& profile) : profile_(&profile) {}

    // Brings the axis to `now`: the position it has reached, and standing once it arrived.
    void settle(MotionClock::time_point now);

    int32_t position() const { return position_; }
    Travel travel() const { return travel_; }
    bool moving() const { return travel_ != Travel::None; }
    // The direction value of a continuous motion, or -1.
    int runDirection() const { return travel_ == Travel::Run ? direction_ : -1; }
    bool atLimit() const { return position_ <= profile_->low || position_ >= profile_->high; }

    // Each of these replaces whatever the axis was doing. Call settle(now) first.
    void set(int32_t position);  // the counter jumps; the axis stands
    void stop();
    // Direction value 0 runs towards the low limit, any other towards the high one.
    void run(int direction, double countsPerSecond, MotionClock::time_point now);
    void moveTo(int32_t target, Travel kind, double countsPerSecond, MotionClock::time_point now);

  private:
    const AxisProfile* profile_;
    Travel travel_ = Travel::None;
    int direction_ = -1;
    int32_t position_ = 0;
    // The motion under way: from `from_` at `start_` towards `target_` at `rate_` counts/s.
    int32_t from_ = 0;
    int32_t target_ = 0;
    double rate_ = 0;
    MotionClock::time_point start_{};
};

}  // namespace headsim
