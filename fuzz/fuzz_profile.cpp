// Feeds arbitrary bytes to the private-profile reader as the contents of setting.ini or of
// rimso.ini, and reads them one of the ways the panel does: keys of CONNECTION and JOYSTICK, and
// the keyless speed sections, cut to the panel's buffer and whole.
#include <unistd.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/private_profile.h"

namespace {

// The panel's buffer for one speed section, and for the address text.
constexpr int kSectionBytes = 4096;
constexpr int kAddressBytes = 32;

std::string g_path;
QString g_qpath;

[[noreturn]] void Fault(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A section is read as its non-blank lines with the blanks around each removed; only the last
// line of a cut section may end inside its text.
void CheckSectionLines(const QList<QByteArray>& lines, bool cut) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.isEmpty() || line.contains('\n')) {
            Fault("section line empty or holding a line end");
        }
        if (IsBlank(line.front()) || (IsBlank(line.back()) && !(cut && i == lines.size() - 1))) {
            Fault("section line keeps surrounding blanks");
        }
    }
}

void RemoveFile() {
    unlink(g_path.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(folder) + "/fuzz_profile-XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        Fault("cannot make the temporary file");
    }
    close(fd);
    g_path = pattern;
    g_qpath = QString::fromStdString(g_path);
    std::atexit(RemoveFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    // Byte 0 picks one way of reading, the rest is the file: every read loads the whole file
    // again, and one read per run keeps the runs fast.
    const uint8_t read = data[0];
    ++data;
    --size;
    FILE* file = std::fopen(g_path.c_str(), "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        Fault("cannot write the temporary file");
    }

    const QString connection = QStringLiteral("CONNECTION");
    switch (read % 5) {
        case 0:  // setting.ini
            GetPrivateProfileInt(connection, QStringLiteral("COMMPORT"), 1, g_qpath);
            break;
        case 1:
            GetPrivateProfileInt(QStringLiteral("JOYSTICK"), QStringLiteral("BUTTON_12_FUNC"), 12,
                                 g_qpath);
            break;
        case 2: {
            const QString address =
                GetPrivateProfileString(connection, QStringLiteral("IPADDR"),
                                        QStringLiteral("192.168.0.10"), g_qpath, kAddressBytes);
            // Decoding never yields more UTF-16 units than there were bytes.
            if (address.size() > kAddressBytes - 1) {
                Fault("value longer than the caller's buffer");
            }
            break;
        }
        case 3: {  // rimso.ini
            const QList<QByteArray> lines =
                GetPrivateProfileSection(QStringLiteral("PANPPS"), g_qpath, kSectionBytes);
            qsizetype used = 1;  // the list's terminator
            for (const QByteArray& line : lines) {
                used += line.size() + 1;
            }
            if (used > kSectionBytes) {
                Fault("section larger than the caller's buffer");
            }
            CheckSectionLines(lines, true);
            break;
        }
        default:
            CheckSectionLines(GetPrivateProfileSection(QStringLiteral("TILTCUR"), g_qpath), false);
            break;
    }
    return 0;
}
