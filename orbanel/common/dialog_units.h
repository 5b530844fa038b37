// Dialog templates give positions in dialog units. One horizontal unit is 1.75 pixels and one
// vertical unit 1.5 pixels, the metrics of the panel's 9-point font on the head's original
// platform, so pixel constants such as the preset marker's keep their meaning.
#pragma once

#include <QRect>
#include <QWidget>

inline int DluX(int units) {
    return (units * 7 + 2) / 4;
}

inline int DluY(int units) {
    return (units * 3 + 1) / 2;
}

inline QRect DluRect(int x, int y, int width, int height) {
    return QRect(DluX(x), DluY(y), DluX(width), DluY(height));
}

// Places `control` at a template position given in dialog units.
inline void PlaceControl(QWidget* control, int x, int y, int width, int height) {
    control->setGeometry(DluRect(x, y, width, height));
}
