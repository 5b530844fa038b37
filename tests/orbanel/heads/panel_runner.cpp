// One panel in a process of its own, for the tests of several panels at once: the link library
// holds one connection per process, so each head's panel needs its own, as operators run them.
// It attaches a virtual game controller of the given name (SDL's virtual controllers are seen
// only by the process that attaches them; two of one name stand for one controller that both
// panels see) and drives the panel as the tests of a single panel do.
//
// Usage: orbanel_panel_runner --head NAME --pad PADNAME (--serial N | --lan ADDRESS)
//
// Prints "ready" once the panel's window is up, then answers each command read from standard
// input with one line:
//   connect              CONNECT with the given line: "connected <0|1> joystick <0|1>"
//   pad <id> press|release   the left button on a pad arrow: "ok"
//   key <digit> press|release  a keypad digit: "ok"
//   axis <n> <position>  the virtual controller's axis n (0..2) at 0..65535: "ok"
//   idle <ms>            events (the joystick's poll among them) for that long: "ok"
//   messages             each message box shown so far, "message <text>", then "end"
//   quit                 EXIT: "bye"
#include "app/panel_ids.h"
#include "app/selport_dlg.h"
#include "app/zandor_dlg.h"
#include "common/control_id.h"
#include "common/head_name.h"
#include "common/ip_address_ctrl.h"
#include "common/message_box.h"
#include "common/modal_dialog.h"
#include "joystick/joystick_module.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <SDL.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

namespace {

QStringList g_messages;

void Idle(int ms) {
    QElapsedTimer waited;
    waited.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    } while (waited.elapsed() < ms);
}

SDL_Joystick* AttachPad(const char* name) {
    if (StartJoystickLayer() != 0) {
        return nullptr;
    }
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = 3;
    desc.nbuttons = 12;
    desc.name = name;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    return index < 0 ? nullptr : SDL_JoystickOpen(index);
}

void Reply(const std::string& line) {
    std::cout << line << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    SetJoystickModulePath(QStringLiteral(ORBANEL_JOYSTICK_MODULE));
    QString head;
    QString pad;
    int serial = 0;
    QString lan;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const QString value = QString::fromLocal8Bit(argv[i + 1]);
        if (option == "--head") {
            head = value;
        } else if (option == "--pad") {
            pad = value;
        } else if (option == "--serial") {
            serial = value.toInt();
        } else if (option == "--lan") {
            lan = value;
        }
    }
    SetHeadName(head);
    SDL_Joystick* stick = AttachPad(pad.toUtf8().constData());
    if (stick == nullptr) {
        std::fprintf(stderr, "no virtual controller: %s\n", SDL_GetError());
        return 1;
    }
    SetMessageScript([](const QString& text, const QString&, MsgButtons, MsgIcon) {
        g_messages << text;
        return MsgResult::Ok;
    });
    SetModalRunner([serial, lan](QDialog& dialog) {
        dialog.show();
        if (serial > 0) {
            FindControl<QRadioButton>(&dialog, IDC_SELPORT_RS232C)->click();
            FindControl<QComboBox>(&dialog, IDC_SELPORT_PORT)->setCurrentIndex(serial - 1);
        } else {
            FindControl<QRadioButton>(&dialog, IDC_SELPORT_LAN)->click();
            auto* ip = FindControl<CIpAddressCtrl>(&dialog, IDC_SELPORT_ADDRESS);
            const QStringList parts = lan.split(QLatin1Char('.'));
            for (int i = 0; i < 4; ++i) {
                ip->Field(i)->setText(parts.value(i));
            }
        }
        FindControl<QAbstractButton>(&dialog, 1)->click();
        const int result = dialog.result();
        dialog.hide();
        return result;
    });

    CZandorDlg panel;
    panel.show();
    if (!QTest::qWaitForWindowExposed(&panel)) {
        return 1;
    }
    // The controller is taken once the window has been drawn.
    Idle(300);
    Reply("ready");

    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "connect") {
            FindControl<QAbstractButton>(&panel, IDC_CONNECT)->click();
            panel.activateWindow();
            if (!QTest::qWaitForWindowActive(&panel)) {
                std::fprintf(stderr, "the panel did not become active\n");
            }
            Reply("connected " + std::to_string(panel.IsConnected() ? 1 : 0) + " joystick " +
                  std::to_string(panel.HasJoystick() ? 1 : 0));
        } else if (command == "pad") {
            int id = 0;
            std::string action;
            words >> id >> action;
            auto* button = FindControl<QAbstractButton>(&panel, id);
            if (action == "press") {
                QTest::mousePress(button, Qt::LeftButton);
            } else {
                QTest::mouseRelease(button, Qt::LeftButton);
            }
            Reply("ok");
        } else if (command == "key") {
            int digit = 0;
            std::string action;
            words >> digit >> action;
            QKeyEvent event(action == "press" ? QEvent::KeyPress : QEvent::KeyRelease,
                            Qt::Key_0 + digit, Qt::KeypadModifier);
            panel.PanSpeedSlider()->setFocus();
            QApplication::sendEvent(panel.PanSpeedSlider(), &event);
            // A release counts once the window system can no longer be repeating the key.
            Idle(action == "press" ? 0 : 100);
            Reply("ok");
        } else if (command == "axis") {
            int axis = 0;
            int position = 0;
            words >> axis >> position;
            SDL_JoystickSetVirtualAxis(stick, axis, static_cast<Sint16>(position - 32768));
            Reply("ok");
        } else if (command == "idle") {
            int ms = 0;
            words >> ms;
            Idle(ms);
            Reply("ok");
        } else if (command == "messages") {
            for (const QString& text : g_messages) {
                Reply("message " + text.toStdString());
            }
            Reply("end");
        } else if (command == "quit") {
            panel.done(QDialog::Rejected);
            Reply("bye");
            break;
        } else {
            Reply("unknown " + command);
        }
    }
    panel.EndPanel();
    SDL_JoystickClose(stick);
    return 0;
}
