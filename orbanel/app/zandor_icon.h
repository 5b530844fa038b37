// The application icon: a pan-tilt head, drawn at start-up.
#pragma once

#include <QIcon>

QIcon MakeZandorIcon();
