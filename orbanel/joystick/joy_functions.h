// The codes of the joystick assignment: a code is the position of its text in the assignment
// dialog's list.
#pragma once

// Axis functions.
enum : int {
    kAxisFuncNone = 0,
    kAxisFuncPanControl = 1,
    kAxisFuncTiltControl = 2,
};

// Button functions.
enum : int {
    kButtonFuncNone = 0,
    kButtonFuncPanSpeed1 = 1,
    kButtonFuncPanSpeed4 = 4,
    kButtonFuncTiltSpeed1 = 5,
    kButtonFuncTiltSpeed4 = 8,
    kButtonFuncHomePosition = 9,
    kButtonFuncPreset1 = 10,
    kButtonFuncPreset8 = 17,
};
