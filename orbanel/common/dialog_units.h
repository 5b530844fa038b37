// Dialog templates give positions in dialog units, which follow the dialog's font as they do on
// Windows: a horizontal unit is a quarter of the font's average Latin letter width, a vertical one
// an eighth of its height. A larger font, or the same font at a higher DPI, makes a larger window
// whose captions and fields still fit.
#pragma once

#include <QFont>
#include <QRect>

class QPaintDevice;
class QWidget;

class DialogUnits {
  public:
    // The units of `font` as it is drawn on `device` (its DPI sets the font's pixel size).
    DialogUnits(const QFont& font, const QPaintDevice* device);
    // The units of the dialog that holds `widget` (its own font when it is the dialog).
    explicit DialogUnits(const QWidget* widget);

    // The font's average letter width and its height, in pixels.
    int BaseX() const { return m_baseX; }
    int BaseY() const { return m_baseY; }

    int X(int units) const;
    int Y(int units) const;
    QRect Rect(int x, int y, int width, int height) const;

    // Constants the panel gives in pixels were drawn for a font of base 7 × 12 (the 9-point font
    // of the head's original platform at 96 DPI): they grow with the font as the units do.
    int PixelX(int pixels) const;
    int PixelY(int pixels) const;

  private:
    int m_baseX;
    int m_baseY;
};

// The same, for the dialog that holds `widget`.
int DluX(const QWidget* widget, int units);
int DluY(const QWidget* widget, int units);

// Places `control` at a template position given in the units of its dialog.
void PlaceControl(QWidget* control, int x, int y, int width, int height);

// Windows draws a high-DPI dialog with a larger font in whole pixels rather than stretching it by
// a fraction: the toolkit is asked to do the same (called before the application object exists).
void UseWholeDevicePixels();
