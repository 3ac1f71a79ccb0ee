// The start-up benchmark's floor (bench_arranque): an empty QMainWindow of the program's first size,
// with the same start-up probe, built with the same flags as the program.

#include "sonda_arranque.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    instalarSondaArranque();
    QMainWindow window;
    auto *vacia = new QWidget;
    vacia->setObjectName(QStringLiteral("vacia"));
    window.setCentralWidget(vacia);
    window.resize(1280, 800);
    window.show();
    return QApplication::exec();
}
