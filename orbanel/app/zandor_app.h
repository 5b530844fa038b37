// The application object: prepares the toolkit and runs the main control panel modally; when
// the panel closes, the program ends.
#pragma once

#include <QApplication>

class CZandorApp : public QApplication {
    Q_OBJECT

  public:
    CZandorApp(int& argc, char** argv);

    // Runs the whole program. Returns false: there is nothing to run after the panel.
    bool InitInstance();
};
