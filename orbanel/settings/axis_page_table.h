// What sets the PAN page and the TILT page apart. Both pages are one implementation driven by
// one of these two tables.
#pragma once

#include "common/param_memory.h"
#include "settings/speed_profiles.h"

#include <cstdint>

// What the two pages number apart: their dialog templates, and their torque-up buttons (the TILT
// page's come one higher).
enum : int {
    IDD_PAN_PAGE = 143,
    IDD_TILT_PAGE = 144,
    IDC_PAN_TORQUE_UP_ON = 1046,
    IDC_PAN_TORQUE_UP_OFF = 1047,
    IDC_TILT_TORQUE_UP_ON = 1047,
    IDC_TILT_TORQUE_UP_OFF = 1048,
};

struct AxisPageTable {
    int templateId;
    const char* caption;

    MemRegion encoder;
    MemRegion torqueUp;
    int torqueUpOnId;
    int torqueUpOffId;

    // The range limit, and the region that repeats it in the same operation (length 0: none).
    MemRegion rangeLimit;
    MemRegion rangeLimitCopy;
    uint32_t countsPerTurn;
    // Where the range starts: the stored count is measured from here, and the TILT page shows it
    // in a disabled field before the upper limit. 0 means the range is symmetric (shown with
    // "±").
    int lowerEndDegrees;
    int maxDegrees;
    // Whether the shown degrees round half up (else they are cut down).
    bool roundShownDegrees;

    const char* rangeTooLargeMessage;
    const char* rangeSetMessage;
    const char* speedSetMessage;
    const char* speedInitialisedMessage;

    SpeedTableRegions speedTable;
    SpeedProfileSections profileSections;
    SpeedProfile profileDefaults;
    // What INITIALIZE stores for levels 1 to 4.
    SpeedRows initialSpeeds;
};

extern const AxisPageTable kPanPageTable;
extern const AxisPageTable kTiltPageTable;

// The count stored for an upper limit of `degrees` (computed in unsigned 32-bit arithmetic).
uint32_t RangeCountsFor(const AxisPageTable& axis, int degrees);
// The degrees shown for a stored count.
int RangeDegreesFor(const AxisPageTable& axis, uint32_t counts);
