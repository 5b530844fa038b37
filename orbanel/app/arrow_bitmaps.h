// The direction pad's arrows: a black triangle pointing the arrow's way on a grey field.
#pragma once

#include <QPixmap>
#include <QSize>

enum class PadArrow { Up, UpRight, Right, DownRight, Down, DownLeft, Left, UpLeft };

// The field's size for a font of base 7 x 12, which the panel grows with its own font as it grows
// every pixel constant (DialogUnits::PixelX, PixelY): the picture fills its button at any font
// and DPI.
inline constexpr QSize kArrowBitmapSize(61, 36);

// A field of `size`, its triangle grown with the field's smaller proportion so that it keeps its
// shape.
QPixmap MakeArrowBitmap(PadArrow arrow, QSize size = kArrowBitmapSize);
