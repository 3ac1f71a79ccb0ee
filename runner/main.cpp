// Runner: the desktop host. Creates the application and the main window, loads App from beside the
// program and quits when the last window closes.

#include "main_window.h"
#include "services/qt_texts.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quelvara"));
    QApplication::setApplicationName(QStringLiteral("Gestión Quelvara"));
    QApplication::setApplicationDisplayName(QStringLiteral("Gestión Quelvara"));
    QApplication::setQuitOnLastWindowClosed(true);

    nativeservices::installQtTexts(app);

    MainWindow window;
    QString error;
    const QString libraryPath = QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("App"));
    if (!window.startEngine(libraryPath, &error)) {
        QMessageBox::critical(nullptr, QStringLiteral("Gestión Quelvara"),
                              QStringLiteral("No se pudo cargar la aplicación: %1").arg(error));
        return 1;
    }
    window.show();
    return QApplication::exec();
}
