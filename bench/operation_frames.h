// What each operator operation exchanges with the head, frame by frame, built from the protocol
// and not from the panel's code, so that the benchmark can hold the panel to exactly these frames
// and price them at the line's speed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frame.h"

// One request frame and the length of the response frame that answers it.
struct Exchange {
    headsim::Bytes request;
    size_t responseBytes = 0;
};
using Exchanges = std::vector<Exchange>;

// Wire time of every request and response byte at 10 bits per byte and 38400 baud.
double WireMs(const Exchanges& exchanges);
size_t FrameCount(const Exchanges& exchanges);

// CONNECT: both speed levels, the synchronisation mode and the preset label table.
Exchanges ConnectExchanges();
// OTHER SETTING with every page brought to the front once: NETWORK, PAN, TILT, SYSTEM INFO.
Exchanges OtherSettingExchanges();
// AUTO PILOT LOAD and SET (the 48 bytes of the program table).
Exchanges AutoPilotLoadExchanges();
Exchanges AutoPilotSetExchanges(const headsim::Bytes& program);
// PRESET SET of preset n with its 8-byte label record.
Exchanges PresetSetExchanges(int preset, const headsim::Bytes& record);
// The panel's button of preset n.
Exchanges PresetButtonExchanges(int preset);

// Empty when `received` holds exactly the requests of `expected`, in order; otherwise a
// description of the first difference.
std::string FrameDifference(const Exchanges& expected, const std::vector<headsim::Bytes>& received);
