// The simulated pan-tilt head: its state and the protocol engine that answers its requests. The
// servers (pty_server.h, tcp_server.h) offer it on a pseudo-terminal and on TCP loopback. Used by
// the tests, the benchmarks and the demonstration program.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "faults.h"
#include "frame.h"
#include "motion.h"

namespace headsim {

// Axis codes as on the wire.
constexpr int kAxisTilt = 0;
constexpr int kAxisPan = 4;
constexpr int kAxisBoth = 7;

// The head: parameter memory (64 KiB, written then committed), speed levels, presets, home
// position, synchronisation mode, auto pilot mode, version texts; and a log of every request
// frame received, in order, including the ones it refused. Thread-safe.
//
// Initial state: memory all zero (written and committed), speed levels 1 for both axes, sync
// mode 0, auto pan mode 0, auto return 0, setting bytes 00 00 00 00, status bytes 00 00 00 00,
// positions 0, no axis moving, no preset and no home stored, versions "01.23.0001" (main),
// "02.10.0002" (pan), "02.10.0003" (tilt), each padded with zero bytes to 13 bytes.
//
// Motion takes time (rates and limits in motion.h); every command still answers at once:
// - 0x83 runs an axis at its speed level until 0x84, its travel limit or another motion command
//   for it (0x19, 0x80, 0x81, 0x83, 0x8C, 0x8F, 0x92).
// - 0x80 (home search), 0x8F and 0x92 travel there at level 4; with sync mode 1 both axes of a
//   0x8F or 0x92 arrive together. 0x8F without a stored home and 0x92 of a preset not stored
//   leave the axes as they are.
// - 0x81 and 0x8C set the position counter at once and stop the axis.
// - 0x8E and 0x91 store the position reached at that moment.
// - 0x8B reports, besides the bits set with setStatusBytes: byte 0 bit 0 pan moving, bit 1 tilt
//   moving; byte 1 bit 0 pan at a travel limit, bit 1 tilt; byte 2 bit 0 pan home search under
//   way, bit 1 tilt; byte 3 bit 0 pan on its way to a preset or the home position, bit 1 tilt.
//   So each flag of PTZ_GetPTZStatus is 1 when its condition holds for neither axis.
//
// Behaviour behind the commands (request payloads as the library sends them):
// - Every command checks its payload length; a wrong one, a bad ETX or checksum, or an argument
//   the head cannot take (preset number outside 1..16, set flag of 0x8E or 0x91 not 0 or 1,
//   axis code other than 0 or 4 for 0x82 and 0x85, other than 0, 4 or 7 for 0x80, 0x81, 0x83,
//   0x84 and 0x86) gives status 1 with the command's usual data length (zero data; for 0xF4
//   the requested length when the payload has it).
//   An unknown command code gives status 1 with no data.
// - Axis code 7 in 0x80, 0x81, 0x83, 0x84 and 0x86 acts on both axes.
// - 0x19 (initialise) returns speed levels, sync mode, auto pan mode, auto return, setting
//   bytes, positions, motion, presets and home to the initial state; memory and versions stay.
// - 0x00 data: 184 bytes filled with 0x23 ('#') except the three 13-byte version texts at data
//   24..36, 72..84 and 120..132, so that a reader with wrong offsets sees the filler.
class Head {
  public:
    Head();
    Head(const Head&) = delete;
    Head& operator=(const Head&) = delete;

    // Everything a test sets up or looks at. Memory reads return the written (not yet committed)
    // contents, as a head does; committedMemory() shows what the last commit made permanent.
    // setMemory() sets both (the head had these contents before the test). Addresses wrap at
    // 64 KiB.
    void setMemory(uint16_t address, const Bytes& bytes);
    Bytes memory(uint16_t address, size_t length) const;
    Bytes committedMemory(uint16_t address, size_t length) const;
    int commitCount() const;

    void setSpeedLevel(int axis, int level);  // axis 4 pan, 0 tilt, 7 both; any byte value
    int speedLevel(int axis) const;           // -1 for an axis code other than 0 and 4
    void setSyncMode(int mode);
    int syncMode() const;
    int autoPanMode() const;  // mode byte of the last 0x97
    void setAutoReturn(int value);
    int autoReturn() const;
    void setVersions(const std::string& main, const std::string& pan, const std::string& tilt);
    void setSettingBytes(const Bytes& four);  // PTZ_GetSystemSettingInfo data, byte 1 = IR
    Bytes settingBytes() const;
    void setStatusBytes(const Bytes& four);  // PTZ_GetPTZStatus data, before the motion bits
    // The counter jumps and the axis stands. Axis 4 pan, 0 tilt, 7 both.
    void setMotorPosition(int axis, int32_t position);
    int32_t motorPosition(int axis) const;  // 0 for an unknown axis code
    // Direction of the axis's continuous motion (0x83), or -1 while it stands.
    int motionDirection(int axis) const;
    bool moving(int axis) const;          // any motion, continuous or towards a position
    bool presetStored(int number) const;  // 1..16
    bool homeStored() const;

    // The clock motion is measured by (std::chrono::steady_clock unless replaced). Tests install
    // their own before the first command to step time; it is called with the head's lock held.
    void setTimeSource(TimeSource now);

    // What a view of the head shows, taken at one moment.
    static constexpr int kReachedHome = 17;
    struct Snapshot {
        int32_t pan = 0;
        int32_t tilt = 0;
        Travel panTravel = Travel::None;
        Travel tiltTravel = Travel::None;
        bool panAtLimit = false;
        bool tiltAtLimit = false;
        int panSpeed = 1;
        int tiltSpeed = 1;
        int reached = 0;  // the preset (1..16) or home (kReachedHome) last arrived at, or 0
        Bytes lastRequest;
        uint64_t requestCount = 0;  // requests received since the start
    };
    Snapshot snapshot() const;

    // Request log. Each entry is one complete request frame exactly as it arrived; the log keeps
    // the most recent kRequestLogLimit of them, so a client that sends without end cannot grow it
    // without end.
    static constexpr size_t kRequestLogLimit = 10000;
    std::vector<Bytes> requests() const;
    // The requests logged since the call that left `seen` as it is (start with 0), whether or not
    // the log was cleared or trimmed since; those trimmed before they were asked for are lost.
    std::vector<Bytes> requestsAfter(uint64_t& seen) const;
    std::vector<uint8_t> commandCodes() const;  // byte 3 of each logged request
    void clearRequests();
    // Blocks until at least n requests are logged or the timeout passes; returns the count.
    size_t waitForRequests(size_t n, std::chrono::milliseconds timeout) const;

    void injectFault(const Fault& fault);
    void clearFaults();

    // Pace the serial bytes as a 38400 baud line would (benchmarks only).
    void setPaced(bool paced);
    bool paced() const;

    // Protocol engine, used by the servers: the full response frame (byte 0 = 0x02) for one
    // request frame, updating the head's state. Logs the request. Does not apply faults.
    Bytes respond(const Bytes& request);
    // Takes the fault for the next request, if any (the servers apply it).
    bool takeFault(Fault& fault);

    // What the servers call for each request frame, in one step: logs the request, takes the
    // fault for it (if any) and carries the command out unless that fault says it is not
    // carried out (see FaultKind). `response` is the correct response frame; the fault, if any,
    // is still to be applied by the server.
    using Answer = headsim::Answer;
    Answer serve(const Bytes& request);

  private:
    struct Position {
        int32_t pan = 0;
        int32_t tilt = 0;
        bool stored = false;
    };

    // The answer to each command code, one handler each (commands.h).
    struct Commands;

    // Called with mutex_ held.
    void logLocked(const Bytes& request);
    bool takeFaultLocked(Fault& fault);
    // Builds the response for `request`; changes the state only when `carryOut` is set.
    Bytes answerLocked(const Bytes& request, bool carryOut);
    void resetMotionLocked();
    // Brings both axes to the present and notes an arrival. Called with mutex_ held.
    MotionClock::time_point settleLocked() const;
    Bytes statusLocked() const;
    void travelLocked(int axisCode, int32_t pan, int32_t tilt, Travel kind, int goal,
                      MotionClock::time_point now);

    mutable std::mutex mutex_;
    mutable std::condition_variable logged_;

    Bytes memory_;
    Bytes committed_;
    int commits_ = 0;
    int panSpeed_ = 1;
    int tiltSpeed_ = 1;
    int syncMode_ = 0;
    int autoPanMode_ = 0;
    int autoReturn_ = 0;
    std::array<std::string, 3> versions_;
    Bytes settingBytes_;
    Bytes statusBytes_;
    // Settled by const readers too: observing the head lets time pass.
    mutable Axis pan_{kPanAxis};
    mutable Axis tilt_{kTiltAxis};
    mutable int goal_ = 0;     // where a 0x8F or 0x92 travels: preset, kReachedHome or 0
    mutable int reached_ = 0;  // see Snapshot::reached
    TimeSource now_ = [] { return MotionClock::now(); };
    std::array<Position, 16> presets_{};
    Position home_{};

    std::deque<Bytes> log_;
    uint64_t loggedEver_ = 0;  // every request logged, clearing and trimming aside
    Bytes lastRequest_;
    std::deque<Fault> faults_;
    bool paced_ = false;
};

}  // namespace headsim
