// CONNECT as a Windows operator waits for it, under Wine: through the real panel over a COM port
// that the Wine prefix maps to the simulated head's paced pseudo-terminal (scripts/windows-bench.sh
// runs the head natively beside Wine), against the raw exchanges of the same frames on the same
// port, made in turn with it. Each CONNECT is held to exactly the protocol's frames, read back from
// the head's request log. Prints one line of figures; exits 1 when the panel or the line failed.
//
// VELOMUX_TEST_COM and VELOMUX_TEST_CONTROL_PORT name the head's port and control channel;
// an argument gives the number of CONNECTs (20 unless given).
#include <winsock2.h>

#include <shlobj.h>
#include <windows.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "app/panel_ids.h"
#include "app/zandor_dlg.h"
#include "common/control_id.h"
#include "common/message_box.h"
#include "common/modal_dialog.h"
#include "joystick/joystick_module.h"
#include "operation_frames.h"
#include "remote_head.h"
#include "velomux.h"

namespace {

constexpr int kOk = 1;  // the framework's OK command, which no dialog header names
constexpr DWORD kLimitMs = 5000;

double NowMs() {
    static const double perMs = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return static_cast<double>(frequency.QuadPart) / 1000.0;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / perMs;
}

QString DocumentsFolder() {
    PWSTR path = nullptr;
    QString folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &path))) {
        folder = QDir::fromNativeSeparators(QString::fromWCharArray(path));
    }
    CoTaskMemFree(path);
    return folder;
}

// The settings that preselect the head's COM port in the connection dialog, as an operator's
// earlier choice would.
bool PreselectPort(int com) {
    const QString folder = DocumentsFolder() + QStringLiteral("/Tessaro/Orbanel");
    QFile settings(folder + QStringLiteral("/setting.ini"));
    const QByteArray text =
        "[CONNECTION]\r\nCONN=0\r\nCOMMPORT=" + QByteArray::number(com) + "\r\n";
    return !DocumentsFolder().isEmpty() && QDir().mkpath(folder) &&
           settings.open(QIODevice::WriteOnly) && settings.write(text) == text.size();
}

// The bare port: blocking transfers, a read that returns as soon as any byte is in.
class RawPort {
  public:
    explicit RawPort(int com) {
        const std::string name = "\\\\.\\COM" + std::to_string(com);
        m_port = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (m_port == INVALID_HANDLE_VALUE) {
            return;
        }
        DCB settings{};
        settings.DCBlength = sizeof settings;
        GetCommState(m_port, &settings);
        settings.BaudRate = CBR_38400;
        settings.ByteSize = 8;
        settings.Parity = NOPARITY;
        settings.StopBits = ONESTOPBIT;
        settings.fBinary = TRUE;
        settings.fOutxCtsFlow = FALSE;
        settings.fOutX = FALSE;
        settings.fInX = FALSE;
        COMMTIMEOUTS timeouts{MAXDWORD, MAXDWORD, kLimitMs, 0, kLimitMs};
        if (!SetCommState(m_port, &settings) || !SetCommTimeouts(m_port, &timeouts) ||
            !PurgeComm(m_port, PURGE_RXCLEAR | PURGE_TXCLEAR)) {
            CloseHandle(std::exchange(m_port, INVALID_HANDLE_VALUE));
        }
    }
    ~RawPort() {
        if (m_port != INVALID_HANDLE_VALUE) {
            CloseHandle(m_port);
        }
    }
    RawPort(const RawPort&) = delete;
    RawPort& operator=(const RawPort&) = delete;

    // The sum of the exchanges' times, each from the first request byte written to the last
    // response byte read; negative when one failed.
    double ExchangeMs(const Exchanges& exchanges) {
        if (m_port == INVALID_HANDLE_VALUE) {
            return -1.0;
        }
        double total = 0.0;
        for (const Exchange& exchange : exchanges) {
            const double start = NowMs();
            DWORD written = 0;
            if (!WriteFile(m_port, exchange.request.data(),
                           static_cast<DWORD>(exchange.request.size()), &written, nullptr) ||
                written != exchange.request.size()) {
                return -1.0;
            }
            uint8_t buffer[512];
            size_t got = 0;
            while (got < exchange.responseBytes) {
                DWORD n = 0;
                const DWORD want =
                    static_cast<DWORD>(std::min(sizeof buffer, exchange.responseBytes - got));
                if (!ReadFile(m_port, buffer, want, &n, nullptr) || n == 0) {
                    return -1.0;
                }
                got += n;
            }
            total += NowMs() - start;
        }
        return total;
    }

  private:
    HANDLE m_port = INVALID_HANDLE_VALUE;
};

QAbstractButton* Button(const QWidget* window, int id) {
    return window != nullptr ? FindControl<QAbstractButton>(window, id) : nullptr;
}

void Click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

void Settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// CONNECT through the connection dialog as the settings preselect it: the milliseconds from the
// release of the dialog's OK to the end of CONNECT, or negative when the panel did not connect.
double ConnectMs(CZandorDlg& panel) {
    double start = 0.0;
    SetModalRunner([&start](QDialog& dialog) {
        dialog.show();
        QCoreApplication::processEvents();
        QAbstractButton* ok = Button(&dialog, kOk);
        if (ok == nullptr) {
            return static_cast<int>(QDialog::Rejected);
        }
        QTest::mousePress(ok, Qt::LeftButton, {}, ok->rect().center());
        start = NowMs();
        QTest::mouseRelease(ok, Qt::LeftButton, {}, ok->rect().center());
        dialog.hide();
        return dialog.result();
    });
    QAbstractButton* connect = Button(&panel, IDC_CONNECT);
    if (connect == nullptr || !connect->isEnabled()) {
        return -1.0;
    }
    Settle();
    Click(connect);
    const double end = NowMs();
    SetModalRunner({});
    QAbstractButton* disconnect = Button(&panel, IDC_DISCONNECT);
    return disconnect != nullptr && disconnect->isEnabled() && start > 0.0 ? end - start : -1.0;
}

int Fail(const std::string& why) {
    std::fprintf(stderr, "connect_wine_bench: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "windows");
    }
    QApplication app(argc, argv);
    const velomux_wine::HeadPorts ports = velomux_wine::PortsFromEnvironment();
    const int runs = argc > 1 ? std::atoi(argv[1]) : 20;
    if (ports.com <= 0 || ports.control <= 0 || runs <= 0) {
        return Fail("VELOMUX_TEST_COM and VELOMUX_TEST_CONTROL_PORT name the head; runs > 0");
    }
    velomux_wine::RemoteHead head(ports.control);
    if (!head.connected() || !PreselectPort(ports.com)) {
        return Fail("no head on the control port, or no settings folder");
    }
    // Loaded up front, as the program does once its window is drawn, so that no CONNECT pays
    // for it.
    SetJoystickModulePath(QStringLiteral(ORBANEL_JOYSTICK_MODULE));
    StartJoystickLayer();
    SetMessageScript([](const QString& text, const QString&, MsgButtons, MsgIcon) {
        std::fprintf(stderr, "connect_wine_bench: message \"%s\"\n", text.toUtf8().constData());
        return MsgResult::Ok;
    });
    CZandorDlg panel;
    panel.show();
    Settle();

    const Exchanges expected = ConnectExchanges();
    double panelMs = 0.0;
    double rawMs = 0.0;
    double openMs = 0.0;  // the raw port's own opening, not part of its exchanges
    for (int run = 0; run < runs; ++run) {
        head.Clear();
        const double connect = ConnectMs(panel);
        if (connect < 0.0) {
            return Fail("the panel did not connect");
        }
        if (const std::string difference = FrameDifference(expected, head.Requests());
            !difference.empty()) {
            return Fail("CONNECT sent other frames: " + difference);
        }
        Click(Button(&panel, IDC_DISCONNECT));
        Settle();
        double raw = -1.0;
        {
            const double opening = NowMs();
            RawPort port(ports.com);
            openMs += NowMs() - opening;
            raw = port.ExchangeMs(expected);
        }
        if (raw < 0.0) {
            return Fail("the raw exchanges on the port failed");
        }
        panelMs += connect;
        rawMs += raw;
    }
    panel.close();
    PTZ_DevClose();
    SetMessageScript({});
    std::printf(
        "CONNECT (COM%d, paced, %d runs, %zu frames): panel %.2f ms, raw exchanges %.2f ms, "
        "wire %.2f ms, panel / raw %.3f; opening the raw port %.2f ms\n",
        ports.com, runs, FrameCount(expected), panelMs / runs, rawMs / runs, WireMs(expected),
        panelMs / rawMs, openMs / runs);
    return 0;
}
