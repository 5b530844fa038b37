#include "common/private_profile.h"

#include "common/decimal_text.h"
#include "common/settings_file.h"
#include "support/file_replace.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <mutex>
#include <optional>
#include <vector>

namespace {

constexpr char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";

struct IniFile {
    QByteArray original;       // the whole file as read; empty when there was no file
    QByteArray byteOrderMark;  // kept, so that an editor that wrote it finds it again
    QList<QByteArray> lines;   // without their line ends
    QByteArray lineEnd = "\n";
    bool endsWithLineEnd = true;
};

// Far larger than any settings file, small enough that reading one stays quick and bounded.
constexpr size_t kMaxFileBytes = 16 << 20;
// The name the writer gives its partial files (see support/file_replace.h).
constexpr char kWriterName[] = "orbanel";

thread_local support::FileError t_lastWriteError = 0;

// The contents of the regular file at `path` (following links); an empty text when nothing is
// there. nullopt when something is there that is not a regular file of at most kMaxFileBytes, or
// that cannot be read. The kind is checked before anything is opened, so a named pipe or a
// device is never opened at all.
std::optional<QByteArray> ReadSmallRegularFile(const QString& path) {
    support::FileError failure = 0;
    const auto text = support::ReadRegularFile(path.toStdString(), kMaxFileBytes, &failure);
    if (!text) {
        return failure == ENOENT || failure == ENOTDIR ? std::optional<QByteArray>(QByteArray())
                                                       : std::nullopt;
    }
    return QByteArray::fromStdString(*text);
}

// The lines of `text`, a file's whole contents.
IniFile Parse(QByteArray text) {
    IniFile ini;
    ini.original = text.isNull() ? QByteArray("") : text;
    // Editors that save UTF-8 may put a byte order mark first; it is not part of the first
    // section's name.
    if (text.startsWith(kUtf8ByteOrderMark)) {
        ini.byteOrderMark = text.left(3);
        text.remove(0, 3);
    }
    if (text.isEmpty()) {
        return ini;
    }
    if (text.contains("\r\n")) {
        ini.lineEnd = "\r\n";
    }
    ini.endsWithLineEnd = text.endsWith('\n');
    ini.lines = text.split('\n');
    if (ini.endsWithLineEnd) {
        ini.lines.removeLast();
    }
    for (QByteArray& line : ini.lines) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
    }
    return ini;
}

// Defined below, beside the values of failed writes that it sets.
std::optional<IniFile> Load(const QString& filePath);

QByteArray Serialise(const IniFile& ini) {
    QByteArray text = ini.byteOrderMark;
    for (const QByteArray& line : ini.lines) {
        text += line + ini.lineEnd;
    }
    return text;
}

bool SameName(const QByteArray& a, const QString& b) {
    return QString::fromUtf8(a).compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// The section name of a "[name]" line, or nullopt for any other line.
std::optional<QByteArray> SectionName(const QByteArray& line) {
    const QByteArray trimmed = line.trimmed();
    if (!trimmed.startsWith('[')) {
        return std::nullopt;
    }
    const qsizetype close = trimmed.indexOf(']');
    const QByteArray name = close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1);
    return name.trimmed();
}

// Index of the first line of `section` after its header, and the index one past its last line.
struct Span {
    qsizetype begin = -1;
    qsizetype end = -1;
};

Span FindSection(const IniFile& ini, const QString& section) {
    Span span;
    for (qsizetype i = 0; i < ini.lines.size(); ++i) {
        const auto name = SectionName(ini.lines[i]);
        if (!name) {
            continue;
        }
        if (span.begin >= 0) {
            span.end = i;
            return span;
        }
        if (SameName(*name, section)) {
            span.begin = i + 1;
        }
    }
    if (span.begin >= 0) {
        span.end = ini.lines.size();
    }
    return span;
}

qsizetype FindKey(const IniFile& ini, Span span, const QString& key) {
    for (qsizetype i = span.begin; i < span.end; ++i) {
        const QByteArray& line = ini.lines[i];
        const qsizetype equals = line.indexOf('=');
        if (equals >= 0 && SameName(line.left(equals).trimmed(), key)) {
            return i;
        }
    }
    return -1;
}

std::optional<QByteArray> ReadValue(const QString& section, const QString& key,
                                    const QString& filePath) {
    const auto ini = Load(filePath);
    if (!ini) {
        return std::nullopt;
    }
    const Span span = FindSection(*ini, section);
    if (span.begin < 0) {
        return std::nullopt;
    }
    const qsizetype index = FindKey(*ini, span, key);
    if (index < 0) {
        return std::nullopt;
    }
    const QByteArray& line = ini->lines[index];
    return line.mid(line.indexOf('=') + 1).trimmed();
}

QList<QByteArray> SectionLines(const IniFile& ini, const QString& section, int bufferSize) {
    QList<QByteArray> result;
    const Span span = FindSection(ini, section);
    qsizetype room = bufferSize > 0 ? bufferSize - 2 : -1;
    for (qsizetype i = span.begin; i >= 0 && i < span.end; ++i) {
        const QByteArray line = ini.lines[i].trimmed();
        if (line.isEmpty()) {
            continue;
        }
        if (room >= 0 && line.size() + 1 > room) {
            if (room > 0) {
                result.append(line.left(room));
            }
            break;
        }
        result.append(line);
        if (room >= 0) {
            room -= line.size() + 1;
        }
    }
    return result;
}

void SetKey(IniFile& ini, const QString& section, const QString& key, const QString& value) {
    const QByteArray entry = key.trimmed().toUtf8() + '=' + value.toUtf8();
    const Span span = FindSection(ini, section);
    if (span.begin < 0) {
        ini.lines.append('[' + section.trimmed().toUtf8() + ']');
        ini.lines.append(entry);
    } else if (const qsizetype index = FindKey(ini, span, key); index >= 0) {
        ini.lines[index] = entry;
    } else {
        // After the section's last non-blank line, so the blank line before the next section
        // stays where it was.
        qsizetype insertAt = span.end;
        while (insertAt > span.begin && ini.lines[insertAt - 1].trimmed().isEmpty()) {
            --insertAt;
        }
        ini.lines.insert(insertAt, entry);
    }
}

// A value whose write failed: it holds for reads in this process all the same, as the panel
// tells the operator ("This choice holds until the panel ends"), until a write of the same key
// succeeds.
struct UnsavedValue {
    QString filePath;
    QString section;
    QString key;
    QString value;

    bool Names(const QString& file, const QString& otherSection, const QString& otherKey) const {
        return filePath == file &&
               section.trimmed().compare(otherSection.trimmed(), Qt::CaseInsensitive) == 0 &&
               key.trimmed().compare(otherKey.trimmed(), Qt::CaseInsensitive) == 0;
    }
};

// Written by whichever thread writes, read by every reader.
std::mutex g_unsavedLock;
std::vector<UnsavedValue> g_unsaved;

void KeepUnsaved(const QString& filePath, const QString& section, const ProfileEntries& entries,
                 bool written) {
    const std::lock_guard<std::mutex> hold(g_unsavedLock);
    for (const auto& entry : entries) {
        // A named variable, not a structured binding: lambdas may not capture those everywhere.
        const QString& key = entry.first;
        std::erase_if(g_unsaved, [&](const UnsavedValue& unsaved) {
            return unsaved.Names(filePath, section, key);
        });
        if (!written) {
            g_unsaved.push_back({filePath, section, key, entry.second});
        }
    }
}

// The file as readers see it: what it holds, with the values of failed writes set. A missing
// file is an empty one. nullopt when there is something at the path that is not a settings file
// (see ReadSmallRegularFile) and no failed write to set: the reader then takes its defaults.
std::optional<IniFile> Load(const QString& filePath) {
    auto read = ReadSmallRegularFile(filePath);
    std::optional<IniFile> ini;
    if (read) {
        ini = Parse(std::move(*read));
    }
    const std::lock_guard<std::mutex> hold(g_unsavedLock);
    for (const UnsavedValue& unsaved : g_unsaved) {
        if (unsaved.filePath == filePath) {
            if (!ini) {
                ini = IniFile{};
            }
            SetKey(*ini, unsaved.section, unsaved.key, unsaved.value);
        }
    }
    return ini;
}

}  // namespace

QString GetPrivateProfileString(const QString& section, const QString& key,
                                const QString& defaultValue, const QString& filePath,
                                int bufferSize) {
    QByteArray value = ReadValue(section, key, filePath).value_or(defaultValue.toUtf8());
    if (bufferSize > 0 && value.size() > bufferSize - 1) {
        value.truncate(bufferSize - 1);
    }
    return QString::fromUtf8(value);
}

int GetPrivateProfileInt(const QString& section, const QString& key, int defaultValue,
                         const QString& filePath) {
    const auto value = ReadValue(section, key, filePath);
    if (!value) {
        return defaultValue;
    }
    // A value that does not begin with a number reads as 0; one beyond the range as its end.
    const auto number = ReadDecimal(QByteArrayView(*value), DecimalForm::Leading);
    return number ? number->Clamped32() : 0;
}

QList<QByteArray> GetPrivateProfileSection(const QString& section, const QString& filePath,
                                           int bufferSize) {
    return GetPrivateProfileSections({section}, filePath, bufferSize).value(0);
}

QList<QList<QByteArray>> GetPrivateProfileSections(const QStringList& sections,
                                                   const QString& filePath, int bufferSize) {
    QList<QList<QByteArray>> result(sections.size());
    const auto ini = Load(filePath);
    if (!ini) {
        return result;
    }
    for (qsizetype s = 0; s < sections.size(); ++s) {
        result[s] = SectionLines(*ini, sections[s], bufferSize);
    }
    return result;
}

bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& filePath) {
    return WritePrivateProfileStrings(section, {{key, value}}, filePath);
}

bool WritePrivateProfileStrings(const QString& section, const ProfileEntries& entries,
                                const QString& filePath) {
    EnsureSettingsFolderBeforeWrite(filePath);
    t_lastWriteError = support::ChangeFile(
        filePath.toStdString(), kMaxFileBytes,
        [&](const std::string& current) -> std::optional<std::string> {
            IniFile ini = Parse(QByteArray::fromStdString(current));
            for (const auto& [key, value] : entries) {
                SetKey(ini, section, key, value);
            }
            const QByteArray text = Serialise(ini);
            // Storing what the file already holds (the same connection as last time) would only
            // cost the wait for the disk.
            if (text == ini.original) {
                return std::nullopt;
            }
            return text.toStdString();
        },
        kWriterName);
    KeepUnsaved(filePath, section, entries, t_lastWriteError == 0);
    return t_lastWriteError == 0;
}

QString ProfileWriteError() {
    return QString::fromStdString(support::DescribeFileError(t_lastWriteError));
}
