// Runner: the desktop host. Creates the application and the main window, loads App from beside the
// program and quits when the last window closes.

#include "main_window.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quelvara"));
    QApplication::setApplicationName(QStringLiteral("Gestión Quelvara"));
    QApplication::setApplicationDisplayName(QStringLiteral("Gestión Quelvara"));
    QApplication::setQuitOnLastWindowClosed(true);

    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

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
