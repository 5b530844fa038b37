// Simulated pan-tilt head: the protocol engine with the head's state, plus servers that offer it
// on a pseudo-terminal (as a COM port) and on TCP loopback. Used by the tests, the benchmarks and
// the demonstration program.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "motion.h"

namespace headsim {

using Bytes = std::vector<uint8_t>;

// A misbehaviour the head shows for the next request(s). Faults queue up and are taken in order,
// one request at a time; `repeat` says for how many requests in a row one fault holds.
//
// Faults marked (not carried out) leave the head's state as it was: the head refused or dropped
// the request, or reported that it did not carry it out. The request is logged all the same.
enum class FaultKind {
    Refuse,       // answer the single byte 0x15 (the library then writes the frame again).
                  // Also on TCP, where nothing else follows. (not carried out)
    Silent,       // answer nothing at all (not carried out)
    BadAccept,    // answer the single byte `value` (the acceptance byte), then nothing
                  // (not carried out)
    Short,        // answer the response one byte short (its checksum byte missing)
    BadMark,      // byte 1 is `value` instead of 0x40 (checksum recomputed)
    WrongEcho,    // byte 3 is not the command code: `value` if that differs from the code,
                  // else the code XOR 1 (checksum recomputed)
    BadStatus,    // byte 4 (status) is `value` (0 means 1); checksum recomputed (not carried out)
    BadChecksum,  // the checksum byte is off by one
    Split,        // send the response in pieces of `value` bytes (0 means 1), `delay` apart
    Delay,        // send the whole response after `delay`
    Close,        // close the connection (TCP) or the pseudo-terminal master instead of answering;
                  // on the pseudo-terminal this is vanish(): the server is gone for good
                  // (not carried out)
    Garbage,      // answer `count` random bytes (seeded with `value`) (not carried out)
    Oversize,     // answer the correct response followed by `count` extra bytes 0xEE
                  // (0 means 300)
    Noise,        // the bytes the library does not examine (2, 5 and 6+D) hold 0xA5, 0x5A and
                  // 0xC3 instead of 0x00 (checksum recomputed); a correct answer otherwise
};

// How the servers carry out an answer:
// - Pauses (Split, Delay) and paced bytes are abandoned, with the rest of the answer, as soon as
//   new request bytes arrive: the library gave up on this answer and has moved on.
// - The pseudo-terminal never blocks: what does not fit into the terminal's input queue is lost,
//   as on an overrun line (only floods of many KiB reach that far). The library's purge
//   discards what is queued.

struct Fault {
    FaultKind kind;
    int repeat = 1;
    int value = 0;
    int count = 0;
    std::chrono::milliseconds delay{0};
};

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
    struct Answer {
        Bytes response;
        bool faulty = false;
        Fault fault{FaultKind::Silent};
    };
    Answer serve(const Bytes& request);

  private:
    struct Position {
        int32_t pan = 0;
        int32_t tilt = 0;
        bool stored = false;
    };

    // Called with mutex_ held.
    void logLocked(const Bytes& request);
    bool takeFaultLocked(Fault& fault);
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

// Length of the complete request frame that starts with `prefix` (at least 5 bytes), or 0 when
// the prefix cannot start a frame (byte 0 is not 0x02 or byte 1 is not 0x80).
size_t requestLength(const Bytes& prefix);

// The request frame a client sends for command `code` with `payload`: STX, 0x80, 0x00, the code,
// the payload's length, the payload, ETX and the XOR of all bytes before it.
Bytes requestFrame(uint8_t code, const Bytes& payload = {});

// The head on a pseudo-terminal. The library opens slavePath() as its serial device. A worker
// thread reads requests from the master side and answers them (with the acceptance byte 0x02
// as byte 0 of the response frame, or 0x15 for a refusal, after which the frame comes again).
// Bytes before a frame start (0x02 0x80) are skipped; a partial frame after which nothing
// arrives for 1 s is dropped. Throws std::system_error when the pseudo-terminal cannot be made.
class PtyServer {
  public:
    explicit PtyServer(Head& head);
    ~PtyServer();
    PtyServer(const PtyServer&) = delete;
    PtyServer& operator=(const PtyServer&) = delete;
    const std::string& slavePath() const;
    // The head vanishes: the master side is closed; the slave then reports a hang-up. Returns
    // once the master is closed.
    void vanish();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The head on TCP, 127.0.0.1 only. Port 0 picks a free port. One client at a time; a new
// client replaces the old one. Throws std::system_error when it cannot listen.
class TcpServer {
  public:
    explicit TcpServer(Head& head, uint16_t port = 0);
    ~TcpServer();
    TcpServer(const TcpServer&) = delete;
    TcpServer& operator=(const TcpServer&) = delete;
    uint16_t port() const;
    // Close the current client connection (the head goes away); the server keeps listening.
    // Takes effect before it returns: the client then reads end of stream.
    void dropClient();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A private port folder: maps COM n to a device path by a symbolic link `comN`, and points
// $VELOMUX_PORTS at the folder for as long as the object lives (the previous value, or its
// absence, comes back afterwards). Throws std::system_error when the folder or a link cannot be
// made.
class PortFolder {
  public:
    PortFolder();
    ~PortFolder();
    PortFolder(const PortFolder&) = delete;
    PortFolder& operator=(const PortFolder&) = delete;
    void map(int comNumber, const std::string& devicePath);  // replaces an earlier mapping
    const std::string& path() const;

  private:
    std::string path_;
    bool hadPrevious_ = false;
    std::string previous_;
};

}  // namespace headsim
