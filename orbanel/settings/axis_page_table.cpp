/*
 * Supplies the values that turn the shared axis page into PAN or TILT and converts between shown
 * degrees and stored counts. Both conversions measure from the table's lower end, so they must
 * change together. The rounding choice in the table decides whether a limit reads back as it was
 * entered.
 */
#include "settings/axis_page_table.h"

namespace {

// The zero length is the mark that a table has no such region; OnRangeSet tests it before writing
// the copy.
constexpr MemRegion kNoRegion{0, 0, MemEncoding::Unsigned, "none"};

}  // namespace

const AxisPageTable kPanPageTable{
    .templateId = IDD_PAN_PAGE,
    .caption = "PAN",
    .encoder = kPanEncoder,
    .torqueUp = kPanTorqueUp,
    .torqueUpOnId = IDC_PAN_TORQUE_UP_ON,
    .torqueUpOffId = IDC_PAN_TORQUE_UP_OFF,
    .rangeLimit = kPanRangeLimit,
    .rangeLimitCopy = kPanRangeLimit2,
    .countsPerTurn = 204000,
    .lowerEndDegrees = 0,
    .maxDegrees = 170,
    .roundShownDegrees = true,
    .rangeTooLargeMessage = "OUT OF LIMIT",
    .rangeSetMessage = "SET PAN LIMIT.",
    .speedSetMessage = "SET PAN SPEED.",
    .speedInitialisedMessage = "INITIALIZE PAN SPEED.",
    .speedTable = kPanSpeedTable,
    .profileSections = {"PANPPS", "PANMOD", "PANCUR"},
    .profileDefaults = {32, 3, 255},
    .initialSpeeds = {{2, 4, 32, 64}, {3, 3, 3, 2}, {190, 190, 190, 255}},
};

const AxisPageTable kTiltPageTable{
    .templateId = IDD_TILT_PAGE,
    .caption = "TILT",
    .encoder = kTiltEncoder,
    .torqueUp = kTiltTorqueUp,
    .torqueUpOnId = IDC_TILT_TORQUE_UP_ON,
    .torqueUpOffId = IDC_TILT_TORQUE_UP_OFF,
    .rangeLimit = kTiltRangeLimit,
    .rangeLimitCopy = kNoRegion,
    .countsPerTurn = 32400,
    .lowerEndDegrees = -5,
    .maxDegrees = 88,
    .roundShownDegrees = false,
    .rangeTooLargeMessage = "MAX VALUE: OUT OF LIMIT",
    .rangeSetMessage = "SET TILT LIMIT.",
    .speedSetMessage = "SET TILT SPEED.",
    .speedInitialisedMessage = "INITIALIZE TILT SPEED.",
    .speedTable = kTiltSpeedTable,
    .profileSections = {"TILTPPS", "TILTMOD", "TILTCUR"},
    .profileDefaults = {4, 3, 128},
    .initialSpeeds = {{1, 2, 4, 13}, {3, 3, 3, 3}, {128, 128, 128, 170}},
};

// The degrees must not lie below the lower end, or the unsigned difference wraps; OnRangeSet
// checks this first. PAN 170 gives 170 * 204000 / 360 = 96333, with the fraction dropped.
uint32_t RangeCountsFor(const AxisPageTable& axis, int degrees) {
    const auto fromLowerEnd = static_cast<uint32_t>(degrees - axis.lowerEndDegrees);
    return fromLowerEnd * axis.countsPerTurn / 360u;
}

int RangeDegreesFor(const AxisPageTable& axis, uint32_t counts) {
    // 64 bits: a count read from the head can be anything up to 2^32 - 1.
    const uint64_t scaled = uint64_t{counts} * 360u;
    // PAN needs the half turn added: 96333 counts are 169.9994 degrees, which would be cut to 169
    // instead of 170. TILT has exactly 90 counts per degree, so cutting gives back 88 from 8370.
    const uint64_t whole = axis.roundShownDegrees
                               ? (scaled + axis.countsPerTurn / 2) / axis.countsPerTurn
                               : scaled / axis.countsPerTurn;
    return static_cast<int>(whole) + axis.lowerEndDegrees;
}
