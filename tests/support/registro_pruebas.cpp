#include "registro_pruebas.h"

#include <QApplication>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

std::vector<testkit::PruebaRegistrada> &registradas()
{
    static std::vector<testkit::PruebaRegistrada> todas;
    return todas;
}

QString nombreDe(const testkit::PruebaRegistrada &prueba)
{
    return QFileInfo(QString::fromLocal8Bit(prueba.fuente)).completeBaseName();
}

} // namespace

bool testkit::registrarPrueba(const PruebaRegistrada &prueba)
{
    registradas().push_back(prueba);
    return true;
}

int main(int argc, char **argv)
{
    auto &todas = registradas();
    // In source order, whatever order the static registrations ran in.
    std::sort(todas.begin(), todas.end(),
              [](const auto &a, const auto &b) { return nombreDe(a) < nombreDe(b); });
    for (const auto &prueba : todas) {
        if (prueba.hijo && argc == prueba.argcHijo && qstrcmp(argv[1], prueba.opcionHijo) == 0)
            return prueba.hijo(argc, argv);
    }
    if (argc == 2 && qstrcmp(argv[1], "--clases") == 0) {
        for (const auto &prueba : todas)
            std::printf("%s (%s)\n", qPrintable(nombreDe(prueba)), prueba.clase);
        return 0;
    }

    std::vector<const testkit::PruebaRegistrada *> elegidas;
    if (argc > 1) {
        const QString nombre = QString::fromLocal8Bit(argv[1]);
        for (const auto &prueba : todas) {
            if (nombreDe(prueba) == nombre || nombre == QLatin1String(prueba.clase))
                elegidas.push_back(&prueba);
        }
        if (!elegidas.empty()) {
            // The class's name is not one of QTest's arguments.
            std::copy(argv + 2, argv + argc + 1, argv + 1);
            --argc;
        }
    }
    if (elegidas.empty()) {
        for (const auto &prueba : todas)
            elegidas.push_back(&prueba);
    }

    for (const auto *prueba : elegidas)
        prueba->initMain();
    const bool ventanas = std::any_of(elegidas.begin(), elegidas.end(), [](const auto *prueba) {
        return prueba->app == testkit::AppDePrueba::Ventanas;
    });
    std::unique_ptr<QCoreApplication> app;
    if (ventanas)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi, true);

    int resultado = 0;
    for (const auto *prueba : elegidas) {
        const std::unique_ptr<QObject> objeto(prueba->crear());
        QTest::setMainSourcePath(prueba->fuente);
        resultado |= QTest::qExec(objeto.get(), argc, argv);
    }
    return resultado;
}
