/*
 * Decodes the UTF-8 caption that both platforms' entries show.
 */
#include "app/version_entry.h"

QString VersionEntryText() {
    return QString::fromUtf8("バージョン情報 Zandor(&A)...");
}
