// Which game controller a panel reads: the operator's choice, stored per head in the panel's
// JOYSTICK section as CONTROLLER (the name the system gives the controller, or empty for none),
// and the taking of it. A controller drives at most one head: the panel that takes one claims it,
// and no other panel of the user takes it while the claim lasts.
#pragma once

#include "joystick/joy_layer.h"
#include "support/controller_claim.h"

#include <QString>
#include <QStringList>

#include <memory>

struct ControllerChoice {
    enum class Kind {
        Unset,  // nothing stored: the first attached controller, when no other panel has it
        None,   // no controller
        Named,  // the controller of that name (the first of that model that is free)
    };
    Kind kind = Kind::Unset;
    QString name;

    bool operator==(const ControllerChoice&) const = default;
};

ControllerChoice ReadControllerChoice(const QString& settingsFile);
// False when the file could not be written.
bool WriteControllerChoice(const ControllerChoice& choice, const QString& settingsFile);

// Where the claims live: $XDG_RUNTIME_DIR when it names a folder, else the settings folder.
QString ClaimFolder();

// The names of the attached controllers, in the system's order; empty without a joystick module.
QStringList AttachedControllers();

// A controller read by this panel, with its claim.
struct TakenController {
    std::unique_ptr<CJoyDevice> device;
    std::unique_ptr<support::ControllerClaim> claim;
    QString name;
};

struct TakeResult {
    TakenController taken;  // device null when none was taken
    // Why the chosen controller was not taken, in the operator's words; empty when it was, or
    // when nothing was to be taken (none chosen, none attached).
    QString refusal;
};

// Takes the controller `choice` names for the panel of head `head` (empty: the panel without a
// name).
TakeResult TakeController(const ControllerChoice& choice, const QString& head);
