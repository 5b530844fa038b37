/*
 * Asks Qt for the folder, so a QCoreApplication must exist first.
 */
#include "common/program_folder.h"

#include <QCoreApplication>

QString ProgramFolder() {
    return QCoreApplication::applicationDirPath();
}
