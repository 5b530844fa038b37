// The least a Qt Widgets program does to show a dialog window of the panel's size with one button
// on it: the yardstick for the panel's start-up, built with the same compiler, flags and toolkit.
#include <QApplication>
#include <QDialog>
#include <QPushButton>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QDialog window;
    window.setWindowTitle(QStringLiteral("Orbanel"));
    window.setFixedSize(585, 404);  // the panel's 334 x 269 dialog units
    auto* exit = new QPushButton(QStringLiteral("EXIT"), &window);
    QObject::connect(exit, &QPushButton::clicked, &window, &QDialog::reject);
    window.exec();
    return 0;
}
