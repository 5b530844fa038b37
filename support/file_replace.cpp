// The part of a save that is the same on every platform.
#include "support/file_replace.h"

namespace support {

std::string DescribeFileError(FileError error) {
    switch (error) {
        case 0:
            return "no error";
        case kNotRegularFile:
            return "not a regular file";
        case kFolderBusy:
            return "another program kept its folder locked";
        case kFileTooLarge:
            return "too large";
        default:
            return DescribeSystemFileError(error);
    }
}

FileError SaveFile(const std::string& path, std::string_view contents, std::string_view owner) {
    const std::string target = ReplacementTarget(path);
    const FolderWriteLock lock(target);
    if (lock.error() != 0) {
        return lock.error();
    }
    return ReplaceFileContents(target, contents, owner);
}

}  // namespace support
