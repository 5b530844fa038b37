// The folder of the running program, where rimso.ini and the joystick module lie beside it.
#pragma once

#include <QString>

// The folder, without a trailing separator.
QString ProgramFolder();
