// Number entry fields of the setting pages. The operator can type digits only; text the page
// itself puts there (the tilt range shows "-5" at its lower end) may keep its leading minus.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

class QLineEdit;
class QWidget;

// A digits-only edit of at most 255 characters, tagged with `id`.
QLineEdit* CreateDigitEdit(QWidget* parent, int id);

// The decimal number `text` holds: digits with an optional leading minus. A number too large to
// represent comes back as the largest (or smallest) int64_t, so a range check still refuses it.
// nullopt for empty text or anything but a number.
std::optional<int64_t> ParseDecimal(const QString& text);
