// The head's state as tests see it, the request log and the fault queue.
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "head.h"

namespace headsim {

namespace {

constexpr size_t kMemorySize = 0x10000;

// Indexes wrap at the end of the store: address 0xFFFF with length 2 reads 0xFFFF, then 0x0000.
Bytes readWrapped(const Bytes& store, uint16_t address, size_t length) {
    Bytes out(length);
    for (size_t i = 0; i < length; ++i) {
        out[i] = store[(address + i) % kMemorySize];
    }
    return out;
}

// Short input is padded with zeros and long input cut, so the setting and status bytes keep the
// length of 4 that statusLocked indexes.
Bytes firstFour(const Bytes& bytes) {
    Bytes four(4, 0);
    std::copy_n(bytes.begin(), std::min<size_t>(4, bytes.size()), four.begin());
    return four;
}

}  // namespace

Head::Head()
    : memory_(kMemorySize, 0),
      committed_(kMemorySize, 0),
      versions_{"01.23.0001", "02.10.0002", "02.10.0003"},
      settingBytes_(4, 0),
      statusBytes_(4, 0) {}

// Memory, versions, status bytes, the log and queued faults are left alone. The goal is cleared
// along with the axes; otherwise the next settleLocked would find both standing and record an
// arrival that did not happen.
void Head::resetMotionLocked() {
    panSpeed_ = 1;
    tiltSpeed_ = 1;
    syncMode_ = 0;
    autoPanMode_ = 0;
    autoReturn_ = 0;
    settingBytes_.assign(4, 0);
    pan_.set(0);
    tilt_.set(0);
    goal_ = 0;
    reached_ = 0;
    presets_.fill(Position{});
    home_ = Position{};
}

// Both axes are settled to one clock reading, which is returned so that a caller can start the
// next motion from the same instant. It is const yet changes the mutable axes, goal_ and reached_,
// so even plain readers need the mutex.
MotionClock::time_point Head::settleLocked() const {
    const MotionClock::time_point now = now_();
    pan_.settle(now);
    tilt_.settle(now);
    // An arrival counts when both axes stand; while one still travels the goal stays open.
    // Clearing goal_ makes each arrival register once, and reached_ then keeps its value until
    // another arrival or a reset.
    if (goal_ != 0 && !pan_.moving() && !tilt_.moving()) {
        reached_ = goal_;
        goal_ = 0;
    }
    return now;
}

// Reads the axes as they were last settled, without settling them itself, so the caller has to do
// that first for a current answer.
Bytes Head::statusLocked() const {
    const auto bits = [&](bool pan, bool tilt) {
        return static_cast<uint8_t>((pan ? 1 : 0) | (tilt ? 2 : 0));
    };
    const auto doing = [](const Axis& axis, Travel kind) { return axis.travel() == kind; };
    Bytes status = statusBytes_;
    // Motion bits are ORed into a copy, so bits set through setStatusBytes stay set and the stored
    // bytes do not change. With both axes moving, 3 is added to byte 0.
    status[0] |= bits(pan_.moving(), tilt_.moving());
    status[1] |= bits(pan_.atLimit(), tilt_.atLimit());
    status[2] |= bits(doing(pan_, Travel::HomeSearch), doing(tilt_, Travel::HomeSearch));
    status[3] |= bits(doing(pan_, Travel::Goto), doing(tilt_, Travel::Goto));
    return status;
}

// Starts a move of one or both axes and records what it leads to; a goal of 0 means that no
// arrival is noted. The axes should already be settled to now, since the distances below are taken
// from their current positions.
void Head::travelLocked(int axisCode, int32_t pan, int32_t tilt, Travel kind, int goal,
                        MotionClock::time_point now) {
    const bool movesPan = axisCode == kAxisPan || axisCode == kAxisBoth;
    const bool movesTilt = axisCode == kAxisTilt || axisCode == kAxisBoth;
    double panRate = kPanAxis.countsPerSecond(kTravelLevel);
    double tiltRate = kTiltAxis.countsPerSecond(kTravelLevel);
    // For example, at 100 counts per second on both axes, distances of 1000 and 250 give 10
    // seconds; pan keeps 100 and tilt drops to 25.
    if (syncMode_ == 1 && movesPan && movesTilt) {
        // The slower of the two sets the pace; the other slows down to arrive with it.
        const auto panDistance = static_cast<double>(std::llabs(int64_t{pan} - pan_.position()));
        // Widened to 64 bits because the difference of two 32-bit positions can overflow 32 bits.
        const auto tiltDistance = static_cast<double>(std::llabs(int64_t{tilt} - tilt_.position()));
        const double seconds = std::max(panDistance / panRate, tiltDistance / tiltRate);
        // Zero seconds means both axes are already in place, and dividing by it would give no
        // usable rate. An axis with no distance to cover keeps its normal rate instead of getting
        // 0.
        if (seconds > 0) {
            panRate = panDistance > 0 ? panDistance / seconds : panRate;
            tiltRate = tiltDistance > 0 ? tiltDistance / seconds : tiltRate;
        }
    }
    if (movesPan) {
        pan_.moveTo(pan, kind, panRate, now);
    }
    if (movesTilt) {
        tilt_.moveTo(tilt, kind, tiltRate, now);
    }
    goal_ = goal;
    settleLocked();  // a move to where the axes already are has arrived
}

// Writes both stores without raising the commit count, so commitCount() is not affected by test
// setup.
void Head::setMemory(uint16_t address, const Bytes& bytes) {
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const size_t at = (address + i) % kMemorySize;
        memory_[at] = bytes[i];
        committed_[at] = bytes[i];
    }
}

Bytes Head::memory(uint16_t address, size_t length) const {
    std::lock_guard lock(mutex_);
    return readWrapped(memory_, address, length);
}

Bytes Head::committedMemory(uint16_t address, size_t length) const {
    std::lock_guard lock(mutex_);
    return readWrapped(committed_, address, length);
}

int Head::commitCount() const {
    std::lock_guard lock(mutex_);
    return commits_;
}

void Head::setSpeedLevel(int axis, int level) {
    std::lock_guard lock(mutex_);
    if (axis == kAxisPan || axis == kAxisBoth) {
        panSpeed_ = level;
    }
    if (axis == kAxisTilt || axis == kAxisBoth) {
        tiltSpeed_ = level;
    }
}

int Head::speedLevel(int axis) const {
    std::lock_guard lock(mutex_);
    if (axis == kAxisPan) {
        return panSpeed_;
    }
    if (axis == kAxisTilt) {
        return tiltSpeed_;
    }
    return -1;
}

void Head::setSyncMode(int mode) {
    std::lock_guard lock(mutex_);
    syncMode_ = mode;
}

int Head::syncMode() const {
    std::lock_guard lock(mutex_);
    return syncMode_;
}

int Head::autoPanMode() const {
    std::lock_guard lock(mutex_);
    return autoPanMode_;
}

void Head::setAutoReturn(int value) {
    std::lock_guard lock(mutex_);
    autoReturn_ = value;
}

int Head::autoReturn() const {
    std::lock_guard lock(mutex_);
    return autoReturn_;
}

void Head::setVersions(const std::string& main, const std::string& pan, const std::string& tilt) {
    std::lock_guard lock(mutex_);
    versions_ = {main, pan, tilt};
}

void Head::setSettingBytes(const Bytes& four) {
    std::lock_guard lock(mutex_);
    settingBytes_ = firstFour(four);
}

Bytes Head::settingBytes() const {
    std::lock_guard lock(mutex_);
    return settingBytes_;
}

void Head::setStatusBytes(const Bytes& four) {
    std::lock_guard lock(mutex_);
    statusBytes_ = firstFour(four);
}

void Head::setMotorPosition(int axis, int32_t position) {
    std::lock_guard lock(mutex_);
    // Settling first records an arrival that is already due, before the goal is dropped below.
    settleLocked();
    if (axis == kAxisPan || axis == kAxisBoth) {
        pan_.set(position);
        // Placing one axis by hand abandons the goal for both, even if the other axis is still on
        // its way and goes on moving.
        goal_ = 0;
    }
    if (axis == kAxisTilt || axis == kAxisBoth) {
        tilt_.set(position);
        goal_ = 0;
    }
}

int32_t Head::motorPosition(int axis) const {
    std::lock_guard lock(mutex_);
    settleLocked();
    if (axis == kAxisPan) {
        return pan_.position();
    }
    if (axis == kAxisTilt) {
        return tilt_.position();
    }
    return 0;
}

int Head::motionDirection(int axis) const {
    std::lock_guard lock(mutex_);
    settleLocked();
    if (axis == kAxisPan) {
        return pan_.runDirection();
    }
    if (axis == kAxisTilt) {
        return tilt_.runDirection();
    }
    return -1;
}

bool Head::moving(int axis) const {
    std::lock_guard lock(mutex_);
    settleLocked();
    return (axis == kAxisPan && pan_.moving()) || (axis == kAxisTilt && tilt_.moving());
}

void Head::setTimeSource(TimeSource now) {
    std::lock_guard lock(mutex_);
    now_ = std::move(now);
}

Head::Snapshot Head::snapshot() const {
    std::lock_guard lock(mutex_);
    // One settle under one lock makes the fields below belong to the same instant.
    settleLocked();
    Snapshot shot;
    shot.pan = pan_.position();
    shot.tilt = tilt_.position();
    shot.panTravel = pan_.travel();
    shot.tiltTravel = tilt_.travel();
    shot.panAtLimit = pan_.atLimit();
    shot.tiltAtLimit = tilt_.atLimit();
    shot.panSpeed = panSpeed_;
    shot.tiltSpeed = tiltSpeed_;
    shot.reached = reached_;
    shot.lastRequest = lastRequest_;
    shot.requestCount = loggedEver_;
    return shot;
}

bool Head::presetStored(int number) const {
    std::lock_guard lock(mutex_);
    // The range is checked before indexing; numbers 1 to 16 map to slots 0 to 15.
    return number >= 1 && number <= 16 && presets_[static_cast<size_t>(number - 1)].stored;
}

bool Head::homeStored() const {
    std::lock_guard lock(mutex_);
    return home_.stored;
}

// --- request log -------------------------------------------------------------------------------

void Head::logLocked(const Bytes& request) {
    // The oldest entry goes before the new one is added, so the log does not exceed its limit.
    if (log_.size() >= kRequestLogLimit) {
        log_.pop_front();
    }
    lastRequest_ = request;
    log_.push_back(request);
    ++loggedEver_;
    logged_.notify_all();
}

std::vector<Bytes> Head::requests() const {
    std::lock_guard lock(mutex_);
    return {log_.begin(), log_.end()};
}

std::vector<Bytes> Head::requestsAfter(uint64_t& seen) const {
    std::lock_guard lock(mutex_);
    // The count is capped by what the log still holds: with seen at 5, 12 logged in total and 4
    // entries left, the last 4 are returned and 3 are lost. The subtraction is unsigned, so seen
    // must not be greater than the total.
    const uint64_t fresh = std::min<uint64_t>(loggedEver_ - seen, log_.size());
    seen = loggedEver_;
    return {log_.end() - static_cast<std::ptrdiff_t>(fresh), log_.end()};
}

std::vector<uint8_t> Head::commandCodes() const {
    std::lock_guard lock(mutex_);
    std::vector<uint8_t> codes;
    codes.reserve(log_.size());
    for (const Bytes& request : log_) {
        // A request too short to have a code byte is listed as 0, which keeps the result in step
        // with the log.
        codes.push_back(request.size() > 3 ? request[3] : 0);
    }
    return codes;
}

// The running total and the last request survive, so counters held for requestsAfter stay valid
// and a snapshot still shows the last request.
void Head::clearRequests() {
    std::lock_guard lock(mutex_);
    log_.clear();
}

// The wait releases the mutex, so requests can be logged meanwhile. It looks at the current log
// size, so entries cleared before the call do not count, and an n above kRequestLogLimit runs into
// the timeout.
size_t Head::waitForRequests(size_t n, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    logged_.wait_for(lock, timeout, [&] { return log_.size() >= n; });
    return log_.size();
}

// --- faults and pacing -------------------------------------------------------------------------

void Head::injectFault(const Fault& fault) {
    std::lock_guard lock(mutex_);
    faults_.push_back(fault);
}

void Head::clearFaults() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

// Entries with a repeat of 0 or less are discarded unused. The copy handed out stands for one
// request, while the queued entry counts down: a repeat of 3 serves three calls and is removed on
// the third.
bool Head::takeFaultLocked(Fault& fault) {
    while (!faults_.empty() && faults_.front().repeat <= 0) {
        faults_.pop_front();
    }
    if (faults_.empty()) {
        return false;
    }
    fault = faults_.front();
    fault.repeat = 1;
    if (--faults_.front().repeat <= 0) {
        faults_.pop_front();
    }
    return true;
}

bool Head::takeFault(Fault& fault) {
    std::lock_guard lock(mutex_);
    return takeFaultLocked(fault);
}

void Head::setPaced(bool paced) {
    std::lock_guard lock(mutex_);
    paced_ = paced;
}

bool Head::paced() const {
    std::lock_guard lock(mutex_);
    return paced_;
}

// --- the servers' entry points -----------------------------------------------------------------

namespace {

// The kinds listed leave the head's state unchanged. Any other kind spoils or delays just the
// answer, so the command still takes effect; a newly added kind falls into that group unless it is
// listed here.
bool carriedOutDespite(FaultKind kind) {
    switch (kind) {
        case FaultKind::Refuse:
        case FaultKind::Silent:
        case FaultKind::BadAccept:
        case FaultKind::BadStatus:
        case FaultKind::Close:
        case FaultKind::Garbage:
            return false;
        default:
            return true;
    }
}

}  // namespace

// Queued faults are not consumed here; they wait for the next serve() or takeFault().
Bytes Head::respond(const Bytes& request) {
    std::lock_guard lock(mutex_);
    Bytes response = answerLocked(request, true);
    logLocked(request);
    return response;
}

// Fault, answer and log entry share one lock, so concurrent requests cannot swap faults, and a
// thread woken by waitForRequests finds the command's effect already in place.
Head::Answer Head::serve(const Bytes& request) {
    std::lock_guard lock(mutex_);
    Answer answer;
    answer.faulty = takeFaultLocked(answer.fault);
    // The fault kind matters only when a fault was really taken; otherwise the default in Answer
    // is ignored and the command is carried out.
    answer.response = answerLocked(request, !answer.faulty || carriedOutDespite(answer.fault.kind));
    logLocked(request);
    return answer;
}

}  // namespace headsim
