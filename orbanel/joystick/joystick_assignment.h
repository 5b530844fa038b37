// The stored joystick assignment: what each of the axes X, Y, Z and the buttons 1 to 12 does,
// kept as fifteen codes in section JOYSTICK of setting.ini. A code is the position of its text
// in the assignment dialog's list.
#pragma once

#include "joystick/joy_translator.h"

#include <QString>
#include <QStringList>

#include <array>

// The fifteen codes in storage order: the axes X, Y, Z, then buttons 1 to 12.
inline constexpr int kJoyAssignmentCount = 15;
inline constexpr int kJoyFirstButtonSlot = 3;

// The key of slot `slot` (0..14) in section JOYSTICK: AXIS_X_FUNC ... BUTTON_12_FUNC.
QString JoyAssignmentKey(int slot);
// What a slot does while its key is missing: X pans, Y tilts, Z does nothing, and button n has
// function n.
int JoyAssignmentDefault(int slot);
// The slot's code as stored in `settingsFile`, read with the profile integer rules: the default
// when the file, the section or the key is missing. The code is not checked against its range.
int ReadJoyAssignment(int slot, const QString& settingsFile);
// Stores the codes of all fifteen slots, in storage order, as decimal text in one replacement of
// the file, so that a crash leaves the whole old assignment or the whole new one. False when the
// file could not be written.
bool WriteJoyAssignments(const std::array<int, kJoyAssignmentCount>& codes,
                         const QString& settingsFile);

// The list texts in code order.
const QStringList& AxisFuncTexts();
const QStringList& ButtonFuncTexts();
