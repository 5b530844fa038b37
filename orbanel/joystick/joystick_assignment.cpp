/*
 * Ties each slot of the joystick assignment, axes first and buttons after them, to a settings key
 * and a default code. Reading and writing build the same keys in the same head's section, so what
 * one stores the other finds. The text lists give each code its wording by position.
 */
#include "joystick/joystick_assignment.h"

#include "common/head_name.h"
#include "common/private_profile.h"

namespace {

// Each head's panel keeps its own section; the panel without a head name the plain one.
QString Section() {
    return HeadSection(QStringLiteral("JOYSTICK"));
}

constexpr int kAxisDefaults[] = {kAxisFuncPanControl, kAxisFuncTiltControl, kAxisFuncNone};

}  // namespace

// Keys count buttons from 1, so the first button slot gives BUTTON_1_FUNC. `slot` must not be
// negative, as it indexes the axis letters.
QString JoyAssignmentKey(int slot) {
    if (slot < kJoyFirstButtonSlot) {
        return QStringLiteral("AXIS_%1_FUNC").arg(QLatin1Char("XYZ"[slot]));
    }
    return QStringLiteral("BUTTON_%1_FUNC").arg(slot - kJoyFirstButtonSlot + 1);
}

// Buttons 1 to 12 default to the codes 1 to 12: button 9 to HOME POSITION and button 12 to
// PRESET3, so PRESET4 to PRESET8 need an assignment.
int JoyAssignmentDefault(int slot) {
    return slot < kJoyFirstButtonSlot ? kAxisDefaults[slot] : slot - kJoyFirstButtonSlot + 1;
}

int ReadJoyAssignment(int slot, const QString& settingsFile) {
    return GetPrivateProfileInt(Section(), JoyAssignmentKey(slot), JoyAssignmentDefault(slot),
                                settingsFile);
}

bool WriteJoyAssignments(const std::array<int, kJoyAssignmentCount>& codes,
                         const QString& settingsFile) {
    ProfileEntries entries;
    for (int slot = 0; slot < kJoyAssignmentCount; ++slot) {
        entries.append({JoyAssignmentKey(slot), QString::number(codes[static_cast<size_t>(slot)])});
    }
    return WritePrivateProfileStrings(Section(), entries, settingsFile);
}

const QStringList& AxisFuncTexts() {
    static const QStringList texts{QStringLiteral("NONE"), QStringLiteral("PAN CONTROL"),
                                   QStringLiteral("TILT CONTROL")};
    return texts;
}

// The order must match the kButtonFunc codes: HOME POSITION stands at 9 and PRESET8 at 17. Moving
// a text would change what the codes already stored mean to the operator.
const QStringList& ButtonFuncTexts() {
    static const QStringList texts{QStringLiteral("NONE"),        QStringLiteral("PAN SPEED1"),
                                   QStringLiteral("PAN SPEED2"),  QStringLiteral("PAN SPEED3"),
                                   QStringLiteral("PAN SPEED4"),  QStringLiteral("TILT SPEED1"),
                                   QStringLiteral("TILT SPEED2"), QStringLiteral("TILT SPEED3"),
                                   QStringLiteral("TILT SPEED4"), QStringLiteral("HOME POSITION"),
                                   QStringLiteral("PRESET1"),     QStringLiteral("PRESET2"),
                                   QStringLiteral("PRESET3"),     QStringLiteral("PRESET4"),
                                   QStringLiteral("PRESET5"),     QStringLiteral("PRESET6"),
                                   QStringLiteral("PRESET7"),     QStringLiteral("PRESET8")};
    return texts;
}
