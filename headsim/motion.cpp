// One axis's position over time.
#include "motion.h"

#include <algorithm>
#include <cmath>

namespace headsim {

double AxisProfile::countsPerSecond(int level) const {
    const int clamped = std::clamp(level, 1, static_cast<int>(degreesPerSecond.size()));
    return static_cast<double>(degreesPerSecond[static_cast<size_t>(clamped - 1)]) *
           static_cast<double>(countsPerTurn) / 360.0;
}

void Axis::settle(MotionClock::time_point now) {
    if (travel_ == Travel::None) {
        return;
    }
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const int64_t distance = std::llabs(static_cast<int64_t>(target_) - from_);
    // Whole counts only, so that a position never runs ahead of the time.
    const double covered = std::floor(rate_ * std::max(seconds, 0.0));
    if (covered >= static_cast<double>(distance)) {
        position_ = target_;
        travel_ = Travel::None;
        direction_ = -1;
        return;
    }
    const auto step = static_cast<int64_t>(covered);
    position_ = static_cast<int32_t>(target_ >= from_ ? from_ + step : from_ - step);
}

void Axis::set(int32_t position) {
    stop();
    position_ = position;
}

void Axis::stop() {
    travel_ = Travel::None;
    direction_ = -1;
}

void Axis::run(int direction, double countsPerSecond, MotionClock::time_point now) {
    // Beyond a limit (a position set there) the axis may still run back, never further out.
    const int32_t target =
        direction == 0 ? std::min(profile_->low, position_) : std::max(profile_->high, position_);
    moveTo(target, Travel::Run, countsPerSecond, now);
    if (travel_ == Travel::Run) {
        direction_ = direction;
    }
}

void Axis::moveTo(int32_t target, Travel kind, double countsPerSecond,
                  MotionClock::time_point now) {
    stop();
    if (target == position_ || countsPerSecond <= 0) {
        return;
    }
    travel_ = kind;
    from_ = position_;
    target_ = target;
    rate_ = countsPerSecond;
    start_ = now;
}

}  // namespace headsim
