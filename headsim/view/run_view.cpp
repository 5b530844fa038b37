// The view's event loop beside the server's own loop.
#include "run_view.h"

#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QMetaObject>
#include <QScreen>
#include <thread>

#include "head_view.h"

namespace headsim {

int runWithView(const Head& head, const std::function<int()>& serve, int& argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Simulated head"));
    HeadView view(head);
    // The server's loop ends on the stop signals; closing the window sends one, so the comN link
    // is cleaned up the same way either way.
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&app, &QApplication::lastWindowClosed, [] { kill(getpid(), SIGTERM); });
    // Beside a panel that the window manager puts in the middle: the top right corner.
    const QRect screen = view.screen()->availableGeometry();
    view.move(screen.right() - view.width() - 40, screen.top() + 40);
    view.show();

    int status = 0;
    std::thread server([&] {
        status = serve();
        QMetaObject::invokeMethod(
            &app, [] { QApplication::quit(); }, Qt::QueuedConnection);
    });
    QApplication::exec();
    server.join();
    return status;
}

}  // namespace headsim
