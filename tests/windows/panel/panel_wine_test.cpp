// The panel on Windows, under Wine, against the simulated head running natively beside it: COM
// and LAN connections, the pad's frames, a preset recall with its marker, the settings file in
// the documents folder that Windows reports, failed writes and a settings folder that went, a panel
// without a joystick, and glyphs for the Japanese texts.
#include <winsock2.h>

#include <shlobj.h>
#include <windows.h>

#include <tlhelp32.h>

#include "app/about_dlg.h"
#include "app/selport_dlg.h"
#include "common/dialog_units.h"
#include "common/settings_file.h"
#include "panel_driver.h"
#include "remote_head.h"
#include "support/file_replace.h"
#include "support/windows_files.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGlyphRun>
#include <QRadioButton>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <cerrno>
#include <cstring>
#include <functional>

namespace {

using velomux_wine::HeadPorts;
using velomux_wine::RemoteHead;

// The documents folder as Windows reports it to any program.
QString WindowsDocumentsFolder() {
    PWSTR path = nullptr;
    QString folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &path))) {
        folder = QDir::fromNativeSeparators(QString::fromWCharArray(path));
    }
    CoTaskMemFree(path);
    return folder;
}

QString ExpectedSettingsFile() {
    return WindowsDocumentsFolder() + QStringLiteral("/Tessaro/Orbanel/setting.ini");
}

QByteArray ReadSettings() {
    QFile file(ExpectedSettingsFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteSettings(const QByteArray& text) {
    QDir().mkpath(QFileInfo(ExpectedSettingsFile()).path());
    QFile file(ExpectedSettingsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(text), text.size());
}

void RemoveSettingsFolders() {
    QDir(WindowsDocumentsFolder() + QStringLiteral("/Tessaro")).removeRecursively();
}

// The running threads of this process that began in `module`'s code.
int ThreadsStartedIn(HMODULE module) {
    using QueryThread = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    constexpr int kStartAddress = 9;  // ThreadQuerySetWin32StartAddress
    const auto query = reinterpret_cast<QueryThread>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationThread")));
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (query == nullptr || snapshot == INVALID_HANDLE_VALUE) {
        return -1;
    }
    int threads = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        const HANDLE thread = entry.th32OwnerProcessID == GetCurrentProcessId()
                                  ? OpenThread(THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID)
                                  : nullptr;
        if (thread == nullptr) {
            continue;
        }
        DWORD exitCode = 0;
        void* start = nullptr;
        HMODULE startModule = nullptr;
        if (GetExitCodeThread(thread, &exitCode) && exitCode == STILL_ACTIVE &&
            query(thread, kStartAddress, &start, sizeof start, nullptr) == 0 &&
            GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                   GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                               static_cast<LPCWSTR>(start), &startModule) &&
            startModule == module) {
            ++threads;
        }
        CloseHandle(thread);
    }
    CloseHandle(snapshot);
    return threads;
}

}  // namespace

class WinePanelTest : public PanelDriver {
  protected:
    WinePanelTest() {
        RemoveSettingsFolders();
        EXPECT_TRUE(head.connected()) << "no simulated head on control port " << ports.control;
        head.Clear();
    }
    ~WinePanelTest() override {
        endPanel();
        RemoveSettingsFolders();
    }

    std::vector<headsim::Bytes> requests() { return head.Requests(); }
    std::string lastMessage() const {
        return messages().empty() ? "no message" : messages().back().text.toStdString();
    }

    void connectSerial() {
        selectSerial(ports.com);
        click(IDC_CONNECT);
        ASSERT_TRUE(panel().IsConnected()) << lastMessage();
        head.Clear();
    }

    HeadPorts ports = velomux_wine::PortsFromEnvironment();
    RemoteHead head{ports.control};
};

TEST_F(WinePanelTest, ConnectsOverTheComPortAndOverLan) {
    ASSERT_GT(ports.com, 0) << "VELOMUX_TEST_COM is not set";
    const struct {
        const char* line;
        std::function<void()> select;
        QString title;
    } cases[] = {
        {"COM", [this] { selectSerial(ports.com); },
         QStringLiteral("Orbanel-COM%1").arg(ports.com)},
        {"LAN", [this] { selectLan(QStringLiteral("127.0.0.1")); }, QStringLiteral("127.0.0.1")},
    };
    for (const auto& c : cases) {
        c.select();
        click(IDC_CONNECT);
        ASSERT_TRUE(panel().IsConnected()) << c.line << ": " << lastMessage();
        EXPECT_TRUE(panel().windowTitle().contains(c.title)) << panel().windowTitle().toStdString();
        EXPECT_TRUE(control(IDC_DISCONNECT)->isEnabled()) << c.line;
        click(IDC_DISCONNECT);
        EXPECT_FALSE(panel().IsConnected()) << c.line;
    }
    EXPECT_TRUE(messages().empty());
}

// CONNECT reads the head's state on a thread of its own, which Qt is never asked about: Qt would
// watch such a thread with one more of its own while it runs, and start that one at every CONNECT.
TEST_F(WinePanelTest, TheHeadsStateIsReadOnAThreadQtDoesNotWatch) {
    const HMODULE qtCore = GetModuleHandleW(L"Qt6Core.dll");
    ASSERT_NE(qtCore, nullptr);
    int qtThreadsDuringTheRead = -1;
    // The first answer comes late, so that the reading thread is still at work when counted.
    ASSERT_TRUE(head.Fault("delay 1 0 0 100"));
    onModal([this, qtCore, &qtThreadsDuringTheRead](QDialog& dialog) {
        ChooseSerial(dialog, ports.com);
        ClickButton(FindControl<QAbstractButton>(&dialog, 1));
        for (int tries = 0; tries < 200 && head.Requests().empty(); ++tries) {
            Sleep(10);
        }
        qtThreadsDuringTheRead = ThreadsStartedIn(qtCore);
        return dialog.result();
    });
    click(IDC_CONNECT);
    EXPECT_TRUE(panel().IsConnected()) << lastMessage();
    EXPECT_EQ(qtThreadsDuringTheRead, 0);
}

TEST_F(WinePanelTest, PadPressStartsAndReleaseStopsTiltThenPan) {
    connectSerial();
    QWidget* right = control(IDC_PAD_RIGHT);
    QTest::mousePress(right, Qt::LeftButton);
    EXPECT_EQ(requests(), std::vector<headsim::Bytes>{ActMotorFrame(4, 1)});
    QTest::mouseRelease(right, Qt::LeftButton);
    EXPECT_EQ(requests(),
              (std::vector<headsim::Bytes>{ActMotorFrame(4, 1), kStopTiltFrame, kStopPanFrame}));
}

TEST_F(WinePanelTest, PresetRecallMovesTheHeadAndFramesTheButton) {
    connectSerial();
    click(kPresetButtonIds[5]);
    EXPECT_EQ(requests(), std::vector<headsim::Bytes>{RequestFrame(0x92, {6})});
    EXPECT_TRUE(control(IDC_MARKER_TOP)->isVisible());
    // Button 6's frame on the panel's pixel grid, which grows with the font as its units do.
    const DialogUnits units(&panel());
    EXPECT_EQ(control(IDC_MARKER_TOP)->geometry(),
              QRect(units.PixelX(78), units.PixelY(110), 2 * units.PixelX(3) + units.PixelX(60),
                    units.PixelY(3)));
    EXPECT_EQ(control(IDC_MARKER_TOP)->grab().toImage().pixelColor(1, 1), QColor(Qt::red));
}

TEST_F(WinePanelTest, SettingsLiveInTheDocumentsFolderAndHoldAtTheNextStart) {
    ASSERT_FALSE(WindowsDocumentsFolder().isEmpty());
    EXPECT_EQ(SettingsFilePath(), ExpectedSettingsFile());
    connectSerial();
    EXPECT_EQ(ReadSettings(),
              QStringLiteral("[CONNECTION]\nCONN=0\nCOMMPORT=%1\n").arg(ports.com).toLatin1());

    // The next panel offers the remembered port.
    endPanel();
    onModal([this](QDialog& dialog) {
        EXPECT_EQ(FindControl<QComboBox>(&dialog, IDC_SELPORT_PORT)->currentIndex(), ports.com - 1);
        EXPECT_TRUE(FindControl<QRadioButton>(&dialog, IDC_SELPORT_RS232C)->isChecked());
        ClickButton(FindControl<QAbstractButton>(&dialog, 2));
        return dialog.result();
    });
    click(IDC_CONNECT);
    EXPECT_FALSE(panel().IsConnected());
}

TEST_F(WinePanelTest, AWriteThatCannotHappenLeavesTheOldFile) {
    const QByteArray old = "[CONNECTION]\r\nCONN=1\r\nIPADDR=10.1.2.3\r\n";
    WriteSettings(old);
    {
        // Another panel holds the folder for longer than a writer waits.
        const support::FolderWriteLock other(ExpectedSettingsFile().toStdString());
        ASSERT_EQ(other.error(), 0);
        connectSerial();
    }
    EXPECT_EQ(ReadSettings(), old);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_TRUE(messages()[0].text.startsWith(QStringLiteral("The settings could not be saved")))
        << messages()[0].text.toStdString();
}

// A read-only setting.ini, which Windows will not replace: the operator reads why in the system's
// own words, with the path whole (never "C:" alone at a line's end), and the choice made holds
// for the rest of the run although the file keeps the older one.
TEST_F(WinePanelTest, AFailedSaveSaysWhyInWindowsWordsAndTheChoiceHoldsForTheRun) {
    const QByteArray old = "[CONNECTION]\r\nCONN=1\r\nIPADDR=10.1.2.3\r\n";
    WriteSettings(old);
    const std::wstring file = QDir::toNativeSeparators(ExpectedSettingsFile()).toStdWString();
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    connectSerial();
    EXPECT_EQ(ReadSettings(), old);
    ASSERT_EQ(messages().size(), 1u);
    const QString text = messages()[0].text;

    const QString reason = QString::fromStdString(support::DescribeFileError(EACCES));
    EXPECT_EQ(reason.toStdString(), support::SystemMessage(ERROR_ACCESS_DENIED));
    EXPECT_NE(reason.toStdString(), std::strerror(EACCES));
    EXPECT_TRUE(text.endsWith(": " + reason + ".\nThis choice holds until the panel ends."))
        << text.toStdString();

    // Where the text layout may end a line: nowhere inside the path, whose only place to break
    // was after the drive's colon.
    const QString path = QDir::toNativeSeparators(ExpectedSettingsFile());
    ASSERT_EQ(path.mid(1, 2), ":\\");
    QString shown = text;
    shown.remove(QChar(0x2060));
    const qsizetype start = shown.indexOf(path);
    ASSERT_GE(start, 0) << text.toStdString();
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    const qsizetype inText = text.indexOf(path.left(2));
    for (qsizetype at = breaks.toNextBoundary(); at >= 0; at = breaks.toNextBoundary()) {
        EXPECT_FALSE(at > inText && at < inText + path.size() + 1)
            << "a line may end after \"" << text.mid(inText, at - inText).toStdString() << "\"";
    }

    click(IDC_DISCONNECT);
    onModal([this](QDialog& dialog) {
        EXPECT_TRUE(FindControl<QRadioButton>(&dialog, IDC_SELPORT_RS232C)->isChecked());
        EXPECT_EQ(FindControl<QComboBox>(&dialog, IDC_SELPORT_PORT)->currentIndex(), ports.com - 1);
        ClickButton(FindControl<QAbstractButton>(&dialog, 2));
        return dialog.result();
    });
    click(IDC_CONNECT);
    EXPECT_FALSE(panel().IsConnected());
    EXPECT_EQ(ReadSettings(), old);
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(WinePanelTest, ASettingsFolderRemovedWhileThePanelRunsComesBackAtTheNextWrite) {
    panel();
    ASSERT_TRUE(QFileInfo::exists(QFileInfo(ExpectedSettingsFile()).path()));
    RemoveSettingsFolders();
    connectSerial();
    EXPECT_TRUE(messages().empty()) << lastMessage();
    EXPECT_EQ(ReadSettings(),
              QStringLiteral("[CONNECTION]\nCONN=0\nCOMMPORT=%1\n").arg(ports.com).toLatin1());
}

TEST_F(WinePanelTest, WithoutAJoystickThePanelRunsAsUsual) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel()));
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_FALSE(panel().HasJoystick());
    connectSerial();
    EXPECT_FALSE(control(IDC_JOYSTICK)->isEnabled());
    EXPECT_FALSE(panel().JoystickPollTimer().isActive());
    click(IDC_HOME);
    EXPECT_EQ(requests(), std::vector<headsim::Bytes>{RequestFrame(0x8F)});
}

// The version dialog's Japanese title and the wave dash of the TILT range are drawn with real
// glyphs from the fonts Windows offers (the prefix holds a CJK font), never the missing-glyph box.
TEST_F(WinePanelTest, JapaneseTextsAndTheWaveDashHaveGlyphs) {
    const CAboutDlg about(&panel());
    for (const QString& text : {about.windowTitle(), QStringLiteral("\uFF5E")}) {
        QTextLayout layout(text, panel().font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        ASSERT_FALSE(runs.isEmpty()) << text.toStdString();
        for (const QGlyphRun& run : runs) {
            for (quint32 glyph : run.glyphIndexes()) {
                EXPECT_NE(glyph, 0u)
                    << text.toStdString() << " in " << run.rawFont().familyName().toStdString();
            }
        }
    }
}
