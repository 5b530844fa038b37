/*
 * Turns one answer into an ordered list of steps, doing no input or output itself and keeping no
 * state between calls. Without a fault the list is a single write. Otherwise the fault's kind
 * decides how a working copy of the response is altered, cut up, delayed or replaced. Kinds that
 * change bytes inside the frame reseal it afterwards, so that the checksum does not add a second
 * defect.
 */
#include <algorithm>
#include <random>

#include "faults.h"
#include "frame.h"

namespace headsim::detail {

namespace {

constexpr int kDefaultOversize = 300;
constexpr uint8_t kOversizeFiller = 0xEE;

Step write(Bytes bytes) {
    return Step{Step::Kind::Write, std::move(bytes), {}};
}
Step pause(std::chrono::milliseconds ms) {
    return Step{Step::Kind::Pause, {}, ms};
}

}  // namespace

std::vector<Step> planAnswer(const Answer& answer) {
    Bytes response = answer.response;
    // Checked before the fault is read: an Answer's fault defaults to Silent, which would swallow
    // a normal response.
    if (!answer.faulty) {
        return {write(std::move(response))};
    }
    const Fault& fault = answer.fault;
    switch (fault.kind) {
        case FaultKind::Refuse:
            return {write({kNak})};
        case FaultKind::Silent:
            return {};
        case FaultKind::BadAccept:
            return {write({static_cast<uint8_t>(fault.value)})};
        case FaultKind::Short:
            response.pop_back();
            return {write(std::move(response))};
        case FaultKind::BadMark:
            response[1] = static_cast<uint8_t>(fault.value);
            resealResponse(response);
            return {write(std::move(response))};
        case FaultKind::WrongEcho: {
            const auto value = static_cast<uint8_t>(fault.value);
            // With code 0x20, a value of 0x31 is used as it is, but 0x20 would match and becomes
            // 0x21.
            response[3] = value != response[3] ? value : static_cast<uint8_t>(response[3] ^ 0x01);
            resealResponse(response);
            return {write(std::move(response))};
        }
        case FaultKind::BadStatus:
            response[4] = fault.value == 0 ? uint8_t{1} : static_cast<uint8_t>(fault.value);
            resealResponse(response);
            return {write(std::move(response))};
        case FaultKind::BadChecksum:
            // Not resealed, as that would undo the error; 0xFF wraps to 0x00, so the byte still
            // differs.
            response.back() = static_cast<uint8_t>(response.back() + 1);
            return {write(std::move(response))};
        case FaultKind::Split: {
            const size_t piece = fault.value > 0 ? static_cast<size_t>(fault.value) : 1;
            std::vector<Step> steps;
            // Ten bytes in pieces of 4 give writes of 4, 4 and 2 with two pauses, none before the
            // first or after the last.
            for (size_t at = 0; at < response.size(); at += piece) {
                if (at > 0) {
                    steps.push_back(pause(fault.delay));
                }
                const size_t end = std::min(response.size(), at + piece);
                steps.push_back(write(Bytes(response.begin() + static_cast<std::ptrdiff_t>(at),
                                            response.begin() + static_cast<std::ptrdiff_t>(end))));
            }
            return steps;
        }
        case FaultKind::Delay:
            return {pause(fault.delay), write(std::move(response))};
        case FaultKind::Close:
            return {Step{Step::Kind::Close, {}, {}}};
        case FaultKind::Garbage: {
            // A fixed seed makes the same value and count yield the same bytes on each run.
            std::mt19937 random(static_cast<std::mt19937::result_type>(fault.value));
            Bytes garbage(static_cast<size_t>(std::max(0, fault.count)));
            for (uint8_t& byte : garbage) {
                byte = static_cast<uint8_t>(random());
            }
            return {write(std::move(garbage))};
        }
        case FaultKind::Noise:
            response[2] = 0xA5;
            response[5] = 0x5A;
            // The checksum is last, so this is byte 6+D whatever the data length.
            response[response.size() - 2] = 0xC3;
            resealResponse(response);
            return {write(std::move(response))};
        case FaultKind::Oversize: {
            const int extra = fault.count > 0 ? fault.count : kDefaultOversize;
            response.insert(response.end(), static_cast<size_t>(extra), kOversizeFiller);
            return {write(std::move(response))};
        }
    }
    return {write(std::move(response))};
}

}  // namespace headsim::detail
