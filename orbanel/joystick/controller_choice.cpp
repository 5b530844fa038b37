/*
 * Keeps the operator's choice of controller in the settings file and turns it into an opened
 * device. The stored text is read three ways: missing, empty or a name. To take a controller, the
 * code lists the attached names, claims one of them and only then opens it. Device and claim are
 * handed back together, or else a text that tells the operator why not.
 */
#include "joystick/controller_choice.h"

#include "common/head_name.h"
#include "common/private_profile.h"
#include "common/settings_file.h"
#include "joystick/joystick_module.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kKey = QStringLiteral("CONTROLLER");
// No value can hold a line end, so this tells a missing key from an empty one.
const QString kMissing = QStringLiteral("\n");

QString Section() {
    return HeadSection(QStringLiteral("JOYSTICK"));
}

// The claim's key: the name and which of the controllers of that name it is, so that two of the
// same model can drive two heads.
std::string ClaimKey(const QString& name, int occurrence) {
    // The '#' keeps names that end in digits apart: the first PAD1 gives PAD1#1 and the eleventh
    // PAD gives PAD#11, where both would be PAD11 without it.
    return (name + QLatin1Char('#') + QString::number(occurrence)).toStdString();
}

QString HolderText(const std::optional<std::string>& holder) {
    if (!holder) {
        return QStringLiteral("ANOTHER PANEL");
    }
    if (holder->empty()) {
        return QStringLiteral("THE PANEL WITHOUT A HEAD NAME");
    }
    return QStringLiteral("THE PANEL OF HEAD %1").arg(QString::fromStdString(*holder));
}

}  // namespace

ControllerChoice ReadControllerChoice(const QString& settingsFile) {
    const QString value = GetPrivateProfileString(Section(), kKey, kMissing, settingsFile);
    if (value == kMissing) {
        return {};
    }
    if (value.isEmpty()) {
        return {ControllerChoice::Kind::None, {}};
    }
    return {ControllerChoice::Kind::Named, value};
}

bool WriteControllerChoice(const ControllerChoice& choice, const QString& settingsFile) {
    // Unset has no stored form, so nothing is written and a choice already in the file stays.
    if (choice.kind == ControllerChoice::Kind::Unset) {
        return true;
    }
    return WritePrivateProfileString(
        Section(), kKey, choice.kind == ControllerChoice::Kind::None ? QString() : choice.name,
        settingsFile);
}

QString ClaimFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // A relative path would depend on each panel's working directory, and panels that look in
    // different folders would not see each other's claims.
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir()) {
        return runtime;
    }
    return SettingsFolderPath();
}

QStringList AttachedControllers() {
    QStringList names;
    CJoyLayer* layer = StartedJoystickLayer();
    if (layer == nullptr) {
        return names;
    }
    // The order must stay the layer's: TakeController passes a position in this list to
    // OpenAttached.
    for (const std::string& name : layer->AttachedNames()) {
        names << QString::fromStdString(name);
    }
    return names;
}

TakeResult TakeController(const ControllerChoice& choice, const QString& head) {
    TakeResult result;
    CJoyLayer* layer = StartedJoystickLayer();
    if (layer == nullptr || choice.kind == ControllerChoice::Kind::None) {
        return result;
    }
    const QStringList names = AttachedControllers();
    const std::string folder = QDir::toNativeSeparators(ClaimFolder()).toStdString();
    QString firstRefusal;
    for (int index = 0; index < names.size(); ++index) {
        const QString& name = names[index];
        if (choice.kind == ControllerChoice::Kind::Named && name != choice.name) {
            continue;
        }
        // Counts this name up to and including this index: for PAD, WHEEL, PAD the indexes 0 and 2
        // give the occurrences 1 and 2.
        const int occurrence = static_cast<int>(names.mid(0, index + 1).count(name));
        support::ClaimResult claim =
            support::ClaimController(folder, ClaimKey(name, occurrence), head.toStdString());
        if (claim.claim) {
            // When the device does not open, the claim is dropped at the end of this pass, and a
            // named choice goes on to the next controller of that name.
            if (std::unique_ptr<CJoyDevice> device = layer->OpenAttached(index)) {
                result.taken = {std::move(device), std::move(claim.claim), name};
                return result;
            }
        } else if (firstRefusal.isEmpty()) {
            // Both texts go in with one arg call, so a %2 inside a controller's name is left as it
            // is.
            firstRefusal = claim.heldElsewhere
                               ? QStringLiteral("CONTROLLER \"%1\" IS IN USE BY %2.")
                                     .arg(name, HolderText(claim.holder))
                               : QStringLiteral("CONTROLLER \"%1\" CANNOT BE CLAIMED: %2.")
                                     .arg(name, QString::fromStdString(claim.error));
        }
        // Without a choice only the first controller is taken: the next one may be another
        // head's, waiting for its panel.
        if (choice.kind == ControllerChoice::Kind::Unset) {
            break;
        }
    }
    if (choice.kind == ControllerChoice::Kind::Named && !names.contains(choice.name)) {
        firstRefusal = QStringLiteral("CONTROLLER \"%1\" IS NOT ATTACHED.").arg(choice.name);
    }
    result.refusal = firstRefusal;
    return result;
}
