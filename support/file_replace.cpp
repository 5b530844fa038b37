// The part of a save that is the same on every platform.
#include "support/file_replace.h"

namespace support {

FileError SaveFile(const std::string& path, std::string_view contents, std::string_view owner) {
    const std::string target = ReplacementTarget(path);
    const FolderWriteLock lock(target);
    if (lock.error() != 0) {
        return lock.error();
    }
    return ReplaceFileContents(target, contents, owner);
}

}  // namespace support
