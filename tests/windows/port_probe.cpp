// Another program that wants the head's COM port: opens it through the library, prints what
// the open gave ("RESULT CLASS CODE"), and holds the port open until its standard input ends.
//   port_probe.exe COM
#include <cstdio>
#include <cstdlib>

#include "velomux.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: port_probe COM\n");
        return 2;
    }
    const int32_t result = PTZ_DevOpen(std::atoi(argv[1]));
    int32_t errorClass = 0;
    int32_t code = 0;
    PTZ_GetLastError(&errorClass, &code);
    std::printf("%d %d %d\n", static_cast<int>(result), static_cast<int>(errorClass),
                static_cast<int>(code));
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return PTZ_DevClose() == 0 || result != 0 ? 0 : 1;
}
