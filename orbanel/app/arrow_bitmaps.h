// The direction pad's arrows: a black triangle pointing the arrow's way on a grey field,
// 61 x 36 pixels.
#pragma once

#include <QPixmap>

enum class PadArrow { Up, UpRight, Right, DownRight, Down, DownLeft, Left, UpLeft };

QPixmap MakeArrowBitmap(PadArrow arrow);
