/* Two heads from two threads, each through a head handle of its own: open it, read the versions,
 * turn the pan axis right for a moment, stop (tilt, then pan, however the move went), read where
 * the pan axis stands, and free the handle, which closes the line. The threads share nothing and
 * neither waits for the other.
 *
 *     two_heads COM_NUMBER ADDRESS[:PORT]
 *     two_heads 1 192.168.0.10          (COM1 and the head at 192.168.0.10, TCP port 2000)
 */
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <velomux.h>

struct job {
    char name[64];    /* "COM1", "192.168.0.10:2000" */
    int com;          /* the serial head's COM number, or 0 for the LAN head */
    char address[32]; /* the LAN head's dotted address */
    int tcp_port;
    int ok;
    char report[128];
};

static void describe_failure(struct job* job, VelomuxHead* head, const char* step) {
    int32_t error_class = 0;
    int32_t error_code = 0;
    velomux_last_error(head, &error_class, &error_code);
    snprintf(job->report, sizeof job->report, "%s failed, error class %d code %d", step,
             (int)error_class, (int)error_code);
}

static void* drive(void* argument) {
    struct job* job = argument;
    VelomuxHead* head = velomux_head_new();
    if (head == NULL) {
        snprintf(job->report, sizeof job->report, "no memory for a head");
        return NULL;
    }
    const int32_t opened = job->com > 0 ? velomux_open_serial(head, job->com)
                                        : velomux_open_lan(head, job->address, job->tcp_port);
    if (opened != PTZ_OK) {
        describe_failure(job, head, "opening");
        velomux_head_free(head);
        return NULL;
    }
    PtzSystemInfo info;
    int32_t pan = 0;
    const int32_t moved = velomux_get_system_info(head, &info) == PTZ_OK
                              ? velomux_act_motor(head, PTZ_AXIS_PAN, 1)
                              : PTZ_FAILED;
    if (moved == PTZ_OK) {
        const struct timespec moment = {0, 200L * 1000L * 1000L};
        nanosleep(&moment, NULL);
    }
    /* A lost answer does not mean the head did not start: stop it whatever happened. */
    const int32_t stopped_tilt = velomux_stop_motor(head, PTZ_AXIS_TILT);
    const int32_t stopped_pan = velomux_stop_motor(head, PTZ_AXIS_PAN);
    if (moved != PTZ_OK) {
        describe_failure(job, head, "moving");
    } else if (stopped_tilt != PTZ_OK || stopped_pan != PTZ_OK) {
        describe_failure(job, head, "stopping");
    } else if (velomux_get_motor_pos(head, PTZ_AXIS_PAN, &pan) != PTZ_OK) {
        describe_failure(job, head, "reading the pan position");
    } else {
        snprintf(job->report, sizeof job->report, "head %s, pan at %d", info.mainVersion, (int)pan);
        job->ok = 1;
    }
    velomux_head_free(head);
    return NULL;
}

int main(int argc, char** argv) {
    if (argc != 3 || atoi(argv[1]) < 1) {
        fprintf(stderr, "usage: two_heads COM_NUMBER ADDRESS[:PORT]\n");
        return 2;
    }
    struct job jobs[2];
    memset(jobs, 0, sizeof jobs);
    jobs[0].com = atoi(argv[1]);
    snprintf(jobs[0].name, sizeof jobs[0].name, "COM%d", jobs[0].com);
    snprintf(jobs[1].address, sizeof jobs[1].address, "%s", argv[2]);
    char* colon = strchr(jobs[1].address, ':');
    jobs[1].tcp_port = PTZ_LAN_PORT;
    if (colon != NULL) {
        *colon = '\0';
        jobs[1].tcp_port = atoi(colon + 1);
    }
    snprintf(jobs[1].name, sizeof jobs[1].name, "%s:%d", jobs[1].address, jobs[1].tcp_port);

    pthread_t threads[2];
    int started[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        started[i] = pthread_create(&threads[i], NULL, drive, &jobs[i]) == 0;
        if (!started[i]) {
            snprintf(jobs[i].report, sizeof jobs[i].report, "no thread for the head");
        }
    }
    int status = 0;
    for (int i = 0; i < 2; ++i) {
        if (started[i]) {
            pthread_join(threads[i], NULL);
        }
        printf("%s: %s\n", jobs[i].name, jobs[i].report);
        status |= !jobs[i].ok;
    }
    return status;
}
