/*
 * Builds the lists of exchanges that each panel operation is expected to make, and prices and
 * checks them. Small builders turn a command code and payload into a request frame plus the length
 * of its response, and the operation functions string these together in the order the head should
 * receive them. The same list then serves for the wire time, the frame count and the comparison
 * with the requests the head logged.
 */
#include "operation_frames.h"

#include <cstdio>

namespace {

constexpr double kMsPerByte = 10.0 * 1000.0 / 38400.0;
// A response frame is the acceptance byte or STX, the mark, a spare byte, the echo, the status,
// a spare byte, the data, a spare byte and the checksum.
constexpr size_t kResponseOverhead = 8;

// Only the length of the response is kept, not its content: one data byte makes a 9-byte response.
Exchange Command(uint8_t code, const headsim::Bytes& payload, size_t dataLength) {
    return {headsim::requestFrame(code, payload), kResponseOverhead + dataLength};
}

// The high byte of the address goes first: 0x7FB4 with 48 bytes becomes 7F B4 30. The length has
// one byte, so it must not exceed 255.
headsim::Bytes AddressAndLength(uint16_t address, size_t length) {
    return {static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address & 0xFF),
            static_cast<uint8_t>(length)};
}

Exchange MemRead(uint16_t address, size_t length) {
    return Command(0xF4, AddressAndLength(address, length), length);
}

Exchange MemWrite(uint16_t address, const headsim::Bytes& data) {
    headsim::Bytes payload = AddressAndLength(address, data.size());
    for (const uint8_t byte : data) {
        payload.push_back(byte);
    }
    return Command(0xF5, payload, 0);
}

Exchange Commit() {
    return Command(0xF6, {}, 0);
}

void Append(Exchanges& to, const Exchanges& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// An axis page's first showing: encoder switch, torque-up switch, range, then the three rows of
// the speed table.
Exchanges AxisPage(uint16_t encoder, uint16_t torqueUp, uint16_t range, size_t rangeLength,
                   uint16_t speedTable) {
    // The rows lie 0x10 apart, four bytes read from each: a table at 0x0300 is read at 0x0300,
    // 0x0310 and 0x0320.
    return {MemRead(encoder, 1),    MemRead(torqueUp, 1),          MemRead(range, rangeLength),
            MemRead(speedTable, 4), MemRead(speedTable + 0x10, 4), MemRead(speedTable + 0x20, 4)};
}

std::string Hex(const headsim::Bytes& bytes) {
    std::string text;
    // Room for a space, two digits and the terminating zero.
    char cell[4];
    for (const uint8_t byte : bytes) {
        std::snprintf(cell, sizeof cell, " %02X", byte);
        text += cell;
    }
    return text;
}

}  // namespace

// Adds up both directions, since a response follows its request rather than overlapping it.
double WireMs(const Exchanges& exchanges) {
    size_t bytes = 0;
    for (const Exchange& exchange : exchanges) {
        bytes += exchange.request.size() + exchange.responseBytes;
    }
    return static_cast<double>(bytes) * kMsPerByte;
}

size_t FrameCount(const Exchanges& exchanges) {
    return 2 * exchanges.size();
}

Exchanges ConnectExchanges() {
    return {Command(0x85, {0x04}, 1), Command(0x85, {0x00}, 1), Command(0x99, {}, 1),
            MemRead(0x7000, 136)};
}

// One read, six for each of the two axis pages and three for the last page: 16 exchanges, 32
// frames.
Exchanges OtherSettingExchanges() {
    Exchanges exchanges{MemRead(0x7F00, 12)};
    Append(exchanges, AxisPage(0x0127, 0x012E, 0x0122, 4, 0x0300));
    Append(exchanges, AxisPage(0x0525, 0x052B, 0x0526, 2, 0x0680));
    Append(exchanges, {Command(0x00, {}, 184), MemRead(0x7FED, 1), Command(0x10, {}, 4)});
    return exchanges;
}

Exchanges AutoPilotLoadExchanges() {
    return {MemRead(0x7FB4, 48)};
}

Exchanges AutoPilotSetExchanges(const headsim::Bytes& program) {
    return {MemWrite(0x7FB4, program), Commit()};
}

// Records are 8 bytes apart from 0x7000, so preset 6 is written at 0x7030.
Exchanges PresetSetExchanges(int preset, const headsim::Bytes& record) {
    const auto n = static_cast<uint8_t>(preset);
    return {Command(0x91, {n, 0x01}, 0), MemWrite(static_cast<uint16_t>(0x7000 + 8 * n), record),
            Commit()};
}

Exchanges PresetButtonExchanges(int preset) {
    return {Command(0x92, {static_cast<uint8_t>(preset)}, 0)};
}

// Runs to the end of the longer list, so a missing or surplus request is reported too, with "
// nothing" on the side that lacks it. Returns the first difference, counted from 1, or an empty
// string when all requests match in order.
std::string FrameDifference(const Exchanges& expected,
                            const std::vector<headsim::Bytes>& received) {
    for (size_t i = 0; i < expected.size() || i < received.size(); ++i) {
        const std::string want = i < expected.size() ? Hex(expected[i].request) : " nothing";
        const std::string got = i < received.size() ? Hex(received[i]) : " nothing";
        if (want != got) {
            return "request " + std::to_string(i + 1) + ": expected" + want + ", received" + got;
        }
    }
    return {};
}
