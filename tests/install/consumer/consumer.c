/* A program of a library user: opens the head on the COM port given, reads its version texts and
 * names the file the link library was loaded from. */
#define _GNU_SOURCE
#include <link.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <velomux.h>

static int name_library(struct dl_phdr_info* info, size_t size, void* data) {
    char resolved[4096];
    (void)size;
    (void)data;
    if (strstr(info->dlpi_name, "libvelomux.so") != NULL &&
        realpath(info->dlpi_name, resolved) != NULL) {
        printf("library %s\n", resolved);
    }
    return 0;
}

int main(int argc, char** argv) {
    PtzSystemInfo info;
    int32_t errorClass = 0, errorCode = 0;
    if (argc != 2) {
        fprintf(stderr, "usage: consumer COM-PORT-NUMBER\n");
        return 2;
    }
    dl_iterate_phdr(name_library, NULL);
    if (PTZ_DevOpen(atoi(argv[1])) != PTZ_OK || PTZ_GetSystemInfo(&info) != PTZ_OK) {
        PTZ_GetLastError(&errorClass, &errorCode);
        fprintf(stderr, "head did not answer: class %d, code %d\n", errorClass, errorCode);
        return 1;
    }
    printf("main %s, pan %s, tilt %s\n", info.mainVersion, info.panVersion, info.tiltVersion);
    return PTZ_DevClose() == PTZ_OK ? 0 : 1;
}
