#include <cstdio>
#include <cstring>

#include "app/ending_watch.h"
#include "app/zandor_app.h"

int main(int argc, char** argv) {
    // Answered before any window or display is needed, so that it works from a plain shell.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("orbanel " ORBANEL_VERSION "\n");
        return 0;
    }
    {
        CZandorApp app(argc, argv);
        app.InitInstance();
    }
    EndByCaughtSignal();
    return 0;
}
