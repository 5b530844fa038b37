#pragma once

#include "velomux.h"

namespace velomux {

// Outcome of one transfer on either line; the failures carry the error codes they record.
enum TransferResult : int {
    kTransferOk = PTZ_ERR_NONE,
    kTransferSyscall = PTZ_ERR_SYSCALL,  // a system call failed, or the line hung up
    kTransferTimeout = PTZ_ERR_TIMEOUT,  // not every byte moved within the limit
};

}  // namespace velomux
