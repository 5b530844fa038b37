#include <cstdio>
#include <cstring>

#include "app/ending_watch.h"
#include "app/zandor_app.h"
#include "common/dialog_units.h"
#include "common/head_name.h"

#include <QStringList>

int main(int argc, char** argv) {
    // Answered before any window or display is needed, so that it works from a plain shell.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("orbanel " ORBANEL_VERSION "\n");
        return 0;
    }
    // A panel for a head it cannot name would write into another panel's sections: refused
    // before the toolkit (and so any window or display) is started.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    QString head;
    QString error;
    if (!ParseHeadArgument(arguments, &head, &error)) {
        std::fprintf(stderr, "orbanel: %s\nusage: orbanel [--head NAME]\n", qPrintable(error));
        return 2;
    }
    SetHeadName(head);
    UseWholeDevicePixels();
    {
        CZandorApp app(argc, argv);
        app.InitInstance();
    }
    EndByCaughtSignal();
    return 0;
}
