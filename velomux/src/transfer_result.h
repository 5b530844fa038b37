#pragma once

namespace velomux {

// Outcome of one transfer on either line; the failures carry the error codes they record.
enum TransferResult : int {
    kTransferOk = 0,
    kTransferSyscall = 1002,  // a system call failed, or the line hung up
    kTransferTimeout = 1004,  // not every byte moved within the limit
};

}  // namespace velomux
