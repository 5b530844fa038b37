#include "common/replace_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace {

constexpr char kTempInfix[] = ".tmp-";
constexpr int kTagLength = 6;
constexpr char kTagCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Names are drawn at random; only a folder crowded with leftovers could make this many collide.
constexpr int kCreateAttempts = 100;

QByteArray RandomTag() {
    QByteArray tag(kTagLength, '\0');
    for (char& c : tag) {
        c = kTagCharacters[QRandomGenerator::global()->bounded(
            static_cast<quint32>(sizeof kTagCharacters - 1))];
    }
    return tag;
}

bool IsTempName(const QString& name, const QString& base) {
    const QString prefix = base + QLatin1String(kTempInfix);
    if (name.size() != prefix.size() + kTagLength || !name.startsWith(prefix)) {
        return false;
    }
    for (QChar c : QStringView(name).right(kTagLength)) {
        if (c.unicode() > 0x7F || !c.isLetterOrNumber()) {
            return false;
        }
    }
    return true;
}

// Whether `path` still names the file open as `fd`, and not a file renamed or created there
// since it was opened.
bool StillNamed(int fd, const QByteArray& path) {
    struct stat opened {};
    struct stat named {};
    return fstat(fd, &opened) == 0 && lstat(path.constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

int LockExclusive(int fd, int flags) {
    int result = 0;
    do {
        result = flock(fd, LOCK_EX | flags);
    } while (result != 0 && errno == EINTR);
    return result;
}

// A writer holds the lock on its temporary file until the file is renamed or removed, and the
// lock ends with the writer's process; so a temporary file that can be locked is abandoned.
void RemoveAbandonedTemps(const QString& filePath) {
    const QFileInfo target(filePath);
    const QString base = target.fileName();
    const QDir folder = target.absoluteDir();
    const QStringList names =
        folder.entryList({base + QLatin1String(kTempInfix) + QLatin1Char('*')},
                         QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!IsTempName(name, base)) {
            continue;
        }
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        const int fd = open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) {
            continue;
        }
        if (LockExclusive(fd, LOCK_NB) == 0 && StillNamed(fd, path)) {
            unlink(path.constData());
        }
        close(fd);
    }
}

// A new temporary file beside `target`, locked, with the target's permissions when it exists
// (the process's default ones otherwise). -1 when none can be made.
int CreateLockedTemp(const QByteArray& target, QByteArray* tempPath) {
    struct stat existing {};
    const bool targetExists = stat(target.constData(), &existing) == 0;
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        const QByteArray path = target + kTempInfix + RandomTag();
        const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return -1;
        }
        // Between the creation and the lock, another writer's clean-up may have taken the file
        // for abandoned and removed it; then start over with a new one. Where the file system
        // has no locks, no clean-up can take the file either.
        LockExclusive(fd, 0);
        if (!StillNamed(fd, path)) {
            close(fd);
            continue;
        }
        if (targetExists && fchmod(fd, existing.st_mode & 07777) != 0) {
            unlink(path.constData());
            close(fd);
            return -1;
        }
        *tempPath = path;
        return fd;
    }
    return -1;
}

bool WriteAll(int fd, const QByteArray& contents) {
    const char* data = contents.constData();
    qsizetype left = contents.size();
    while (left > 0) {
        const ssize_t written = write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

}  // namespace

bool ReplaceFileContents(const QString& filePath, const QByteArray& contents) {
    RemoveAbandonedTemps(filePath);
    const QByteArray target = QFile::encodeName(filePath);
    QByteArray tempPath;
    const int fd = CreateLockedTemp(target, &tempPath);
    if (fd < 0) {
        return false;
    }
    // On disk before it takes the old file's place, so a power cut cannot leave it empty either.
    const bool replaced = WriteAll(fd, contents) && fdatasync(fd) == 0 &&
                          rename(tempPath.constData(), target.constData()) == 0;
    if (!replaced) {
        unlink(tempPath.constData());
    }
    // Only now: the lock marks the temporary file as in use until it has its final name.
    close(fd);
    return replaced;
}

QString ReplacementTarget(const QString& filePath) {
    // As the kernel does, give up after this many links in a row; the path left then fails to
    // open with ELOOP, and a writer refuses it.
    constexpr int kMaxLinks = 40;
    QByteArray path = QFile::encodeName(filePath);
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat entry {};
        if (lstat(path.constData(), &entry) != 0 || !S_ISLNK(entry.st_mode)) {
            break;
        }
        QByteArray link(PATH_MAX, '\0');
        const ssize_t length =
            readlink(path.constData(), link.data(), static_cast<size_t>(link.size()));
        if (length < 0 || length >= link.size()) {
            break;
        }
        link.truncate(length);
        if (!link.startsWith('/')) {
            const qsizetype slash = path.lastIndexOf('/');
            link.prepend(slash < 0 ? QByteArray() : path.left(slash + 1));
        }
        path = link;
    }
    return QFile::decodeName(path);
}

FolderWriteLock::FolderWriteLock(const QString& filePath) {
    const QByteArray folder = QFile::encodeName(QFileInfo(filePath).absolutePath());
    m_fd = open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd >= 0) {
        LockExclusive(m_fd, 0);
    }
}

FolderWriteLock::~FolderWriteLock() {
    if (m_fd >= 0) {
        close(m_fd);
    }
}
