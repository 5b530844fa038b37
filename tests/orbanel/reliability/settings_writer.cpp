// Writes a settings file from a process of its own: kills writers in the middle of their work, on
// request, or writes keys of its own while another process does the same.
//
// Usage: orbanel_settings_writer <settings file>
//        orbanel_settings_writer <settings file> <prefix> <count>
//        orbanel_settings_writer <settings file> --head <name> <count>
//
// With a prefix and a count it sets KEYS/<prefix><n> to n for n = 0 .. count - 1, one write each,
// and exits 0, or 1 at the first write that fails.
//
// With --head it is the panel of that head storing, count times, what its CONNECTION SELECT
// and JOY STICK store, through the same functions: for n = 1 .. count, COM port n and every
// assignment code n % 18, then exits 0 (1 at the first write that fails).
//
// Without them:
// For each line read from standard input, holding a number of microseconds, it starts a writer
// process that sets CONNECTION/COMMPORT in the file to the next number, again and again, counting
// on from what the file holds; kills it with SIGKILL that many microseconds later; and then
// answers "killed" (or "exited <status>" when the writer stopped by itself) on standard output.
// The writers are forked from this single-threaded program, so that a kill costs no program
// start and many kills fit into a short test.
#include "common/head_name.h"
#include "common/private_profile.h"
#include "joystick/joystick_assignment.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

[[noreturn]] void WriteUntilKilled(const QString& path) {
    const QString section = QStringLiteral("CONNECTION");
    const QString key = QStringLiteral("COMMPORT");
    int counter = GetPrivateProfileInt(section, key, 0, path);
    for (;;) {
        ++counter;
        if (!WritePrivateProfileString(section, key, QString::number(counter), path)) {
            _exit(1);
        }
    }
}

int WriteKeys(const QString& path, const QString& prefix, int count) {
    for (int n = 0; n < count; ++n) {
        if (!WritePrivateProfileString(QStringLiteral("KEYS"), prefix + QString::number(n),
                                       QString::number(n), path)) {
            std::fprintf(stderr, "writing %s%d failed\n", qPrintable(prefix), n);
            return 1;
        }
    }
    return 0;
}

int WriteAsHead(const QString& path, const QString& head, int count) {
    SetHeadName(head);
    for (int n = 1; n <= count; ++n) {
        std::array<int, kJoyAssignmentCount> codes{};
        codes.fill(n % 18);
        if (!WritePrivateProfileStrings(HeadSection(QStringLiteral("CONNECTION")),
                                        {{QStringLiteral("CONN"), QStringLiteral("0")},
                                         {QStringLiteral("COMMPORT"), QString::number(n)}},
                                        path) ||
            !WriteJoyAssignments(codes, path)) {
            std::fprintf(stderr, "head %s: write %d failed\n", qPrintable(head), n);
            return 1;
        }
    }
    return 0;
}

void SleepUs(long us) {
    timespec left{us / 1'000'000, (us % 1'000'000) * 1'000};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4 && argc != 5) {
        std::fprintf(stderr,
                     "usage: %s <settings file> [<prefix> <count> | --head <name> <count>]\n",
                     argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    if (argc == 5 && std::strcmp(argv[2], "--head") == 0) {
        return WriteAsHead(path, QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]));
    }
    if (argc == 4) {
        return WriteKeys(path, QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    }
    char line[64];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        const long delayUs = std::strtol(line, nullptr, 10);
        const pid_t writer = fork();
        if (writer < 0) {
            return 1;
        }
        if (writer == 0) {
            WriteUntilKilled(path);
        }
        SleepUs(delayUs);
        kill(writer, SIGKILL);
        int status = 0;
        while (waitpid(writer, &status, 0) < 0 && errno == EINTR) {
        }
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
            std::puts("killed");
        } else {
            std::printf("exited %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        }
        std::fflush(stdout);
    }
    return 0;
}
