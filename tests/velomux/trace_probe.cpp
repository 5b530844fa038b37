// A program that uses the link library as any other does, for tests of what the trace does to a
// whole process: opens the head at 127.0.0.1:PORT, reads the synchronisation mode COUNT times and
// closes. Exit status 0 when every call succeeded, 1 otherwise.
#include <cstdlib>

#include "velomux.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    int failed = PTZ_LanOpen("127.0.0.1", std::atoi(argv[1])) != 0;
    for (int i = std::atoi(argv[2]); i > 0; --i) {
        int32_t mode = -1;
        failed |= PTZ_GetPanTiltSyncMode(&mode) != 0;
    }
    failed |= PTZ_DevClose() != 0;
    return failed;
}
