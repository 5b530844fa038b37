/*
 * Gives the panel's buttons their accessible names, descriptions and tool tips, with the key texts
 * taken from the same module that maps key presses to buttons. The pad's texts come from a fixed
 * table in one pass, while a preset's are built per call, so a changed label needs another call.
 */
#include "app/control_names.h"

#include "app/panel_ids.h"
#include "app/panel_keys.h"
#include "common/control_id.h"

#include <QAbstractButton>

#include <array>

namespace {

struct PadName {
    int id;
    // Both texts are read as Latin-1 below, so they must stay within it.
    const char* name;
    const char* motion;
};

constexpr std::array<PadName, 9> kPadNames{{
    {IDC_PAD_UP_LEFT, "UP-LEFT", "Moves the head up and left while held"},
    {IDC_PAD_UP, "UP", "Moves the head up while held"},
    {IDC_PAD_UP_RIGHT, "UP-RIGHT", "Moves the head up and right while held"},
    {IDC_PAD_LEFT, "LEFT", "Moves the head left while held"},
    {IDC_HOME, "HOME", "Sends the head to its home position"},
    {IDC_PAD_RIGHT, "RIGHT", "Moves the head right while held"},
    {IDC_PAD_DOWN_LEFT, "DOWN-LEFT", "Moves the head down and left while held"},
    {IDC_PAD_DOWN, "DOWN", "Moves the head down while held"},
    {IDC_PAD_DOWN_RIGHT, "DOWN-RIGHT", "Moves the head down and right while held"},
}};

}  // namespace

void NamePadButtons(QWidget* panel) {
    for (const PadName& pad : kPadNames) {
        QWidget* button = FindControlWidget(panel, pad.id);
        // A panel without this control is no error; the remaining buttons still get their names.
        if (button == nullptr) {
            continue;
        }
        const QString name = QString::fromLatin1(pad.name);
        // For IDC_PAD_UP_LEFT this is "Keypad 7", so the tool tip becomes "UP-LEFT: hold Keypad
        // 7"; HOME's is "HOME: Keypad 5".
        const QString key = PadKeyText(pad.id);
        button->setAccessibleName(name);
        button->setAccessibleDescription(
            QStringLiteral("%1 (%2)").arg(QLatin1String(pad.motion), key));
        // The arrows move while their key is down; HOME acts once.
        const QString how = pad.id == IDC_HOME ? QString() : QStringLiteral("hold ");
        button->setToolTip(QStringLiteral("%1: %2%3").arg(name, how, key));
    }
}

void NamePresetButton(QAbstractButton* button, int preset, const QString& label) {
    const QString number = QStringLiteral("PRESET %1").arg(preset);
    // Preset 10 gives "Ctrl+0" and 16 "Ctrl+Shift+6"; outside 1..16 the text is empty.
    const QString key = PresetKeyText(preset);
    const QString name = label.isEmpty() ? number : number + QLatin1Char(' ') + label;
    button->setAccessibleName(name);
    button->setAccessibleDescription(
        QStringLiteral("Sends the head to preset %1 (%2)").arg(preset).arg(key));
    // The caption may be shrunk or cut; the tool tip is where the whole label can be read.
    button->setToolTip(QStringLiteral("%1: %2").arg(name, key));
}
