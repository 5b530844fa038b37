#include "app/zandor_app.h"

#include "app/zandor_dlg.h"

CZandorApp::CZandorApp(int& argc, char** argv) : QApplication(argc, argv) {}

bool CZandorApp::InitInstance() {
    // The toolkit's organisation name keeps the original framework's key text; the program
    // itself stores nothing under it, its preferences are in setting.ini.
    setOrganizationName(
        QString::fromUtf8("アプリケーション ウィザードで生成されたローカル アプリケーション"));
    setApplicationName(QStringLiteral("Orbanel"));

    // Leaving makes no library call: an open link ends with the process.
    CZandorDlg panel;
    panel.exec();
    return false;
}
