// Number entry fields of the setting pages. The operator can type digits only; text the page
// itself puts there (the tilt range shows "-5" at its lower end) may keep its leading minus.
#pragma once

class QLineEdit;
class QWidget;

// A digits-only edit of at most 255 characters, tagged with `id`.
QLineEdit* CreateDigitEdit(QWidget* parent, int id);
