#pragma once

#include <chrono>

namespace velomux {

// A point on the monotonic clock by which a transfer must be done.
class Deadline {
  public:
    explicit Deadline(int limitMs)
        : end_(std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs)) {}

    // Milliseconds left, rounded up so a wait never wakes just before the end; 0 once passed.
    int RemainingMs() const {
        const auto left = end_ - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) {
            return 0;
        }
        return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
    }
    bool Passed() const { return std::chrono::steady_clock::now() >= end_; }

  private:
    std::chrono::steady_clock::time_point end_;
};

}  // namespace velomux
