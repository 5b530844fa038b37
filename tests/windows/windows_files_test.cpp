// What the Windows file handling takes for a device or a link, told from names and attributes
// alone. The system reports "C:\folder\NUL" as an existing file, and Wine makes no symbolic
// links, so these rules are checked here on their own as well as through the writer.
#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <string>

#include "support/windows_files.h"

namespace {

struct NameCase {
    const wchar_t* path;
    bool device;
};

const NameCase kNames[] = {
    {L"NUL", true},
    {L"nul", true},
    {L"C:\\users\\me\\NUL", true},
    {L"C:/users/me/nul.txt", true},
    {L"C:NUL", true},
    {L"NUL   .ini", true},
    {L"CON", true},
    {L"prn", true},
    {L"AUX.ini", true},
    {L"CONIN$", true},
    {L"conout$", true},
    {L"COM1", true},
    {L"com9.ini", true},
    {L"COM5:", true},
    {L"LPT1", true},
    {L"COM\u00B9", true},
    {L"\\\\.\\COM5", true},
    {L"//./pipe/orbanel", true},
    {L"\\\\?\\C:\\setting.ini", true},
    {L"\\??\\C:\\setting.ini", true},
    {L"setting.ini", false},
    {L"C:\\users\\me\\Documents\\Tessaro\\Orbanel\\setting.ini", false},
    {L"C:\\NUL\\setting.ini", false},  // only the last part names the device
    {L"NULL", false},
    {L"COM10", false},
    {L"COM", false},
    {L"CONSOLE.ini", false},
    {L"nul_settings.ini", false},
    {L"C:\\users\\me\\.nul", false},
    {L"\\\\server\\share\\setting.ini", false},
};

TEST(WindowsFiles, DeviceNamesAreToldFromTheirName) {
    for (const NameCase& c : kNames) {
        EXPECT_EQ(support::NamesDevice(c.path), c.device) << support::Utf8FromWide(c.path);
    }
}

struct KindCase {
    const char* what;
    uint32_t attributes;
    uint32_t tag;
    support::FileError kind;
};

// Tags from the system's headers, and two that name no link: a synchronised documents folder's
// placeholder and a deduplicated file.
constexpr uint32_t kCloudPlaceholder = 0x9000001A;
constexpr uint32_t kDeduplicated = 0x80000013;

const KindCase kKinds[] = {
    {"a file", FILE_ATTRIBUTE_ARCHIVE, 0, 0},
    {"a plain file", FILE_ATTRIBUTE_NORMAL, 0, 0},
    {"a read-only hidden file", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN, 0, 0},
    {"a folder", FILE_ATTRIBUTE_DIRECTORY, 0, EISDIR},
    {"a device", FILE_ATTRIBUTE_DEVICE, 0, support::kNotRegularFile},
    {"a symbolic link", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE,
     IO_REPARSE_TAG_SYMLINK, support::kNotRegularFile},
    {"a junction to a folder", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY,
     IO_REPARSE_TAG_MOUNT_POINT, EISDIR},
    {"a cloud placeholder", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE,
     kCloudPlaceholder, 0},
    {"a deduplicated file", FILE_ATTRIBUTE_REPARSE_POINT, kDeduplicated, 0},
};

TEST(WindowsFiles, OnlyAFileThatIsNoLinkIsRegular) {
    for (const KindCase& c : kKinds) {
        EXPECT_EQ(support::EntryKind(c.attributes, c.tag), c.kind) << c.what;
    }
}

TEST(WindowsFiles, TextCrossesBetweenUtf8AndUtf16) {
    const std::string utf8 = "\xE8\xA8\xAD\xE5\xAE\x9A\xE3\x80\x9C.ini";
    EXPECT_EQ(support::WideFromUtf8(utf8), std::wstring(L"\u8A2D\u5B9A\u301C.ini"));
    EXPECT_EQ(support::Utf8FromWide(L"\u8A2D\u5B9A\u301C.ini"), utf8);
    EXPECT_FALSE(support::WideFromUtf8("\xE8\xA8"));  // cut off in a character
}

TEST(WindowsFiles, SystemErrorsAreErrnoValuesWhereCallersLookAndSentencesElsewhere) {
    EXPECT_EQ(support::FileErrorFromSystem(ERROR_FILE_NOT_FOUND), ENOENT);
    EXPECT_EQ(support::FileErrorFromSystem(ERROR_PATH_NOT_FOUND), ENOENT);
    EXPECT_EQ(support::FileErrorFromSystem(ERROR_ACCESS_DENIED), EACCES);
    const support::FileError sharing = support::FileErrorFromSystem(ERROR_SHARING_VIOLATION);
    EXPECT_GE(sharing, support::kSystemErrorBase);
    const std::string sentence = support::DescribeFileError(sharing);
    EXPECT_EQ(sentence, support::SystemMessage(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(sentence.empty());
    EXPECT_NE(sentence.back(), '.');
    EXPECT_NE(sentence.back(), '\n');
}

}  // namespace
