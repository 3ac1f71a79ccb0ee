// Runner: the desktop host. Creates the application and the main window, loads App from beside the
// program and quits when the last window closes.

#include "instancia_unica.h"
#include "main_window.h"
#include "sonda_arranque.h"
#include "services/native_services.h"
#include "services/qt_texts.h"
#include "services/secure_storage_service.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QMessageBox>
#include <QThread>

#include <memory>

namespace {

struct EsperarHilo
{
    void operator()(QThread *hilo) const
    {
        hilo->wait();
        delete hilo;
    }
};

// The font database is read from fontconfig (its configuration parsed, every font listed) on its
// first use, which is App's first text. Read on a worker while the window and App are made, it is
// ready by then; its functions are thread-safe. The program waits for the worker before it ends.
std::unique_ptr<QThread, EsperarHilo> leerFuentesAparte()
{
    std::unique_ptr<QThread, EsperarHilo> hilo(QThread::create([]() { QFontDatabase::families(); }));
    hilo->start();
    return hilo;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    instalarSondaArranque();
    QApplication::setOrganizationName(QStringLiteral("Quelvara"));
    QApplication::setApplicationName(QStringLiteral("Gestión Quelvara"));
    QApplication::setApplicationDisplayName(QStringLiteral("Gestión Quelvara"));
    QApplication::setQuitOnLastWindowClosed(true);

    nativeservices::installQtTexts(app);

    // A second start brings the open window forward instead of opening the store twice.
    InstanciaUnica instancia;
    switch (instancia.tomar()) {
    case InstanciaUnica::Resultado::Primera:
        break;
    case InstanciaUnica::Resultado::Avisada:
        return 0;
    case InstanciaUnica::Resultado::SinRespuesta:
        QMessageBox::information(nullptr, QStringLiteral("Gestión Quelvara"),
                                 QStringLiteral("Gestión Quelvara ya está abierto en esta computadora."));
        return 0;
    }

    // App's first read is its stored session: asked now, the keychain answers while the window and
    // App are made.
    anticiparLecturaDelLlavero(SecureStorageService::kTokenKey);
    const auto fuentes = leerFuentesAparte();
    MainWindow window;
    QObject::connect(&instancia, &InstanciaUnica::mostrarPedido, &window, [&window]() {
        if (window.isMinimized())
            window.showNormal();
        window.show();
        window.raise();
        window.activateWindow();
    });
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
