#include "app/zandor_app.h"

#include "app/ending_watch.h"
#include "app/zandor_dlg.h"

CZandorApp::CZandorApp(int& argc, char** argv) : QApplication(argc, argv) {}

bool CZandorApp::InitInstance() {
    // The toolkit's organisation name keeps the original framework's key text; the program
    // itself stores nothing under it, its preferences are in setting.ini.
    setOrganizationName(
        QString::fromUtf8("アプリケーション ウィザードで生成されたローカル アプリケーション"));
    setApplicationName(QStringLiteral("Orbanel"));

    CZandorDlg panel;
    // The session's end closes the windows, which ends the panel as its close button does; what
    // ends it from outside its window (a signal, the window destroyed, the display gone) the
    // watch sees.
    const CEndingWatch watch(&panel);
    panel.exec();
    // Also when the loop was left without the panel's own ending (the application was told to
    // exit): a motion must not outlive the program, nor the link's lock the next program.
    panel.EndPanel();
    return false;
}
