// The head this panel is for, named with --head: one panel per head, each keeping its connection
// and joystick choice in sections of its own in the shared setting.ini. A panel started without a
// name is the panel of old and uses the plain sections, so a file written by either stays valid
// for both.
#pragma once

#include <QString>
#include <QStringList>

inline constexpr int kHeadNameMaxLength = 32;

// Why `name` cannot name a head (letters, digits, '-' and '_', 1 to 32 of them), or an empty text
// when it can.
QString HeadNameError(const QString& name);

// Takes --head NAME (or --head=NAME) out of `arguments` (the program's, its name first): true with
// *name set (empty when the option is absent), false with *error saying what was wrong. Other
// arguments are left to the toolkit.
bool ParseHeadArgument(const QStringList& arguments, QString* name, QString* error);

// The head of this process's panel; empty for the panel without a name.
QString HeadName();
void SetHeadName(const QString& name);

// The setting.ini section of `base` (CONNECTION, JOYSTICK) for this panel: `base` itself without
// a head name, "<base> <NAME>" with one.
QString HeadSection(const QString& base);

// `title` with the head's name beside it, as the panel's window shows it.
QString TitleWithHeadName(const QString& title);
