/*
 * Keeps the name of the head this process drives and builds the settings section and window title
 * from it. The name sits in one static that SetHeadName writes and the other functions read at
 * each call, so a section or title built before it is set lacks the name. ParseHeadArgument only
 * checks and returns a name: its caller has to pass it to SetHeadName, which checks nothing
 * itself.
 */
#include "common/head_name.h"

namespace {

QString& CurrentHeadName() {
    static QString name;
    return name;
}

bool IsNameCharacter(QChar c) {
    // ASCII only: the name becomes part of a section name that other tools read as bytes.
    const ushort u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' ||
           u == '_';
}

const QString kOption = QStringLiteral("--head");

}  // namespace

QString HeadNameError(const QString& name) {
    if (name.isEmpty()) {
        return QStringLiteral("the head name is empty");
    }
    if (name.size() > kHeadNameMaxLength) {
        return QStringLiteral("the head name \"%1\" is longer than %2 characters")
            .arg(name)
            .arg(kHeadNameMaxLength);
    }
    for (QChar c : name) {
        if (!IsNameCharacter(c)) {
            return QStringLiteral("the head name \"%1\" may hold only letters, digits, '-' and '_'")
                .arg(name);
        }
    }
    return {};
}

bool ParseHeadArgument(const QStringList& arguments, QString* name, QString* error) {
    name->clear();
    bool seen = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        QString value;
        if (argument == kOption) {
            if (i + 1 >= arguments.size()) {
                *error = QStringLiteral("--head needs a head name");
                return false;
            }
            // The increment also steps past the value, so the loop does not read it again as an
            // option.
            value = arguments[++i];
        } else if (argument.startsWith(kOption + QLatin1Char('='))) {
            // The extra 1 skips the '='. "--head=" leaves an empty value, which HeadNameError
            // refuses, so an empty *name with a true result can only mean the option is absent.
            value = argument.mid(kOption.size() + 1);
        } else {
            continue;
        }
        // Two names would leave the operator guessing which head the window drives.
        if (seen) {
            *error = QStringLiteral("--head is given more than once");
            // *name already holds the first value here, so it counts only when the result is true.
            return false;
        }
        seen = true;
        if (const QString why = HeadNameError(value); !why.isEmpty()) {
            *error = why;
            return false;
        }
        *name = value;
    }
    return true;
}

QString HeadName() {
    return CurrentHeadName();
}

void SetHeadName(const QString& name) {
    CurrentHeadName() = name;
}

QString HeadSection(const QString& base) {
    return CurrentHeadName().isEmpty() ? base : base + QLatin1Char(' ') + CurrentHeadName();
}

QString TitleWithHeadName(const QString& title) {
    return CurrentHeadName().isEmpty()
               ? title
               : title + QStringLiteral(" [") + CurrentHeadName() + QLatin1Char(']');
}
