// The order of every read and save, the same on every platform: lock the folder, read, change,
// write a partial file, flush it, rename it over the old file, clean up. The single steps are
// the platform's (file_replace_platform.h).
#include "support/file_replace.h"

#include "support/file_replace_platform.h"
#include "support/partial_names.h"

#include <algorithm>
#include <cerrno>
#include <thread>

namespace support {
namespace {

// Names are drawn at random; only a folder crowded with leftovers could make this many collide.
constexpr int kCreateAttempts = 100;
constexpr std::chrono::milliseconds kLockRetry{20};
// Read and write calls take at most this many bytes at once (Windows' counts are 32-bit).
constexpr size_t kLargestTransfer = size_t{1} << 30;

std::optional<std::string> ReadOpenFile(platform::FileHandle file, size_t maxBytes,
                                        FileError* failure) {
    uint64_t size = 0;
    if (*failure = platform::SizeOf(file, &size); *failure != 0) {
        return std::nullopt;
    }
    if (size > maxBytes) {
        *failure = kFileTooLarge;
        return std::nullopt;
    }
    // One byte more than allowed, so that a file that grew since its size was read is noticed.
    std::string buffer(static_cast<size_t>(size) + 1, '\0');
    size_t filled = 0;
    for (;;) {
        if (filled == buffer.size()) {
            if (buffer.size() > maxBytes) {
                *failure = kFileTooLarge;
                return std::nullopt;
            }
            buffer.resize(std::min(buffer.size() * 2, maxBytes + 1));
        }
        size_t got = 0;
        *failure = platform::ReadSome(file, buffer.data() + filled,
                                      std::min(buffer.size() - filled, kLargestTransfer), &got);
        if (*failure != 0) {
            return std::nullopt;
        }
        if (got == 0) {
            buffer.resize(filled);
            return buffer;
        }
        filled += got;
    }
}

// A writer holds its partial file until it is renamed or removed, and the hold ends with the
// writer's process; so a partial file that nobody holds was left by a writer that died.
void RemoveAbandonedPartials(const std::string& target, std::string_view owner) {
    const std::string folder = platform::FolderOf(target);
    const std::string prefix = PartialPrefix(platform::NameOf(target), owner);
    for (const std::string& name : platform::EntryNames(folder)) {
        if (IsPartialName(name, prefix)) {
            platform::RemoveIfUnheld(platform::Join(folder, name));
        }
    }
}

// A new partial file beside `target`, held by this writer.
FileError CreatePartial(const std::string& target, std::string_view owner,
                        std::optional<platform::KeptTraits> kept, std::string* path,
                        platform::FileHandle* file) {
    const std::string stem =
        platform::Join(platform::FolderOf(target), PartialPrefix(platform::NameOf(target), owner));
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        *path = stem + RandomTag();
        const FileError error = platform::CreateHeldFile(*path, kept, file);
        if (error != EEXIST) {
            return error;
        }
    }
    return EEXIST;
}

FileError WriteInChunks(platform::FileHandle file, std::string_view contents) {
    while (!contents.empty()) {
        const size_t chunk = std::min(contents.size(), kLargestTransfer);
        if (const FileError error = platform::WriteAll(file, contents.substr(0, chunk));
            error != 0) {
            return error;
        }
        contents.remove_prefix(chunk);
    }
    return 0;
}

// The save of ChangeFile and SaveFile: `change` gets the file's contents when `maxBytes` is set.
FileError LockedSave(const std::string& path, std::optional<size_t> maxBytes,
                     const ChangeContents& change, std::string_view owner) {
    const std::string target = ReplacementTarget(path);
    const FolderWriteLock lock(target);
    if (lock.error() != 0) {
        return lock.error();
    }
    std::string current;
    if (maxBytes) {
        FileError error = 0;
        auto read = ReadRegularFile(target, *maxBytes, &error);
        if (read) {
            current = std::move(*read);
        } else if (error != ENOENT && error != ENOTDIR) {
            // What could not be seen is never replaced.
            return error;
        }
    }
    const auto contents = change(current);
    if (!contents) {
        return 0;
    }
    return ReplaceFileContents(target, *contents, owner);
}

}  // namespace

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

std::optional<std::string> ReadRegularFile(const std::string& path, size_t maxBytes,
                                           FileError* error) {
    FileError ignored = 0;
    FileError& failure = error != nullptr ? *error : ignored;
    platform::FileHandle file = platform::kNoFile;
    if (failure = platform::OpenRegularFile(path, &file); failure != 0) {
        return std::nullopt;
    }
    auto text = ReadOpenFile(file, maxBytes, &failure);
    platform::Close(file);
    return text;
}

FolderWriteLock::FolderWriteLock(const std::string& filePath, std::chrono::milliseconds wait) {
    const auto end = std::chrono::steady_clock::now() + wait;
    for (;;) {
        switch (platform::TryLockFolder(filePath, &handle_)) {
            case platform::FolderLockAttempt::kTaken:
            case platform::FolderLockAttempt::kNotPossible:
                return;
            case platform::FolderLockAttempt::kHeldByAnother:
                break;
        }
        if (std::chrono::steady_clock::now() >= end) {
            error_ = kFolderBusy;
            return;
        }
        std::this_thread::sleep_for(kLockRetry);
    }
}

FolderWriteLock::~FolderWriteLock() {
    if (handle_ != platform::kNoFile) {
        platform::Unlock(handle_);
    }
}

FileError ReplaceFileContents(const std::string& filePath, std::string_view contents,
                              std::string_view owner) {
    std::optional<platform::KeptTraits> kept;
    if (const FileError refusal = platform::CheckReplaceable(filePath, &kept); refusal != 0) {
        return refusal;
    }
    RemoveAbandonedPartials(filePath, owner);
    std::string partialPath;
    platform::FileHandle file = platform::kNoFile;
    if (const FileError error = CreatePartial(filePath, owner, kept, &partialPath, &file);
        error != 0) {
        return error;
    }
    // On disk before it takes the old file's place, so a power cut cannot leave it empty either.
    FileError error = WriteInChunks(file, contents);
    if (error == 0) {
        error = platform::Flush(file);
    }
    if (error == 0) {
        error = platform::RenameOver(partialPath, filePath);
    }
    if (error != 0) {
        platform::Remove(partialPath);
    }
    // Only now: the hold marks the partial file as in use until it has its final name.
    platform::Close(file);
    return error;
}

FileError ChangeFile(const std::string& path, size_t maxBytes, const ChangeContents& change,
                     std::string_view owner) {
    return LockedSave(path, maxBytes, change, owner);
}

FileError SaveFile(const std::string& path, std::string_view contents, std::string_view owner) {
    return LockedSave(
        path, std::nullopt,
        [contents](const std::string&) { return std::optional<std::string>(contents); }, owner);
}

}  // namespace support
