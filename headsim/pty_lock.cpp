#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>

#include "pty_lock.h"

namespace headsim::detail {

void releaseDeadClient(int slave) {
    int exclusive = 0;
    if (slave < 0 || ioctl(slave, TIOCGEXCL, &exclusive) != 0 || exclusive == 0) {
        return;
    }
    // While the flag is set no new client can open the line, so the lock tried here cannot be
    // one that a client is about to take.
    if (flock(slave, LOCK_EX | LOCK_NB) != 0) {
        return;  // a live client holds the line
    }
    ioctl(slave, TIOCNXCL);
    flock(slave, LOCK_UN);
}

}  // namespace headsim::detail
