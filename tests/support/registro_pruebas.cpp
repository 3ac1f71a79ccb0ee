#include "registro_pruebas.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Watches the program from a thread of its own: a run still going past its deadline prints every
// thread's stack (through gdb, where it is installed) and ends with a failure, instead of waiting
// silently until ctest kills it. Armed for the whole run, then again, shorter, once the tests have
// ended: leaving must not take long (a thread that never ends, a wait at exit). Wall-clock time
// on purpose: it watches the process, not the program's clock.
class Vigia
{
public:
    static void armar(std::chrono::seconds plazo, const char *que)
    {
        static Vigia *vigia = new Vigia; // lives until the process ends: exit itself is watched
        vigia->que_.store(que);
        vigia->fin_.store(ahora() + std::chrono::duration_cast<std::chrono::milliseconds>(plazo).count());
    }

private:
    Vigia()
    {
        // gdb, a child of this process, may read it even where only parents may trace children.
        prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
        std::thread([this]() { vigilar(); }).detach();
    }

    static long long ahora()
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }

    [[noreturn]] void vigilar()
    {
        while (ahora() < fin_.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::fprintf(stderr, "\n*** %s: la prueba sigue corriendo después de su plazo; pilas de sus hilos:\n",
                     que_.load());
        std::fflush(stderr);
        const std::string gdb = "gdb -p " + std::to_string(getpid())
                + " -batch -nx -ex 'thread apply all bt 30' 1>&2 2>/dev/null </dev/null";
        if (std::system(gdb.c_str()) != 0)
            std::fprintf(stderr, "(sin gdb no hay pilas)\n");
        std::fflush(stderr);
        _exit(3);
    }

    std::atomic<long long> fin_ {0x7fffffffffffffffLL};
    std::atomic<const char *> que_ {""};
};

// Seconds from QUELVARA_VIGIA_S, else `porDefecto`.
std::chrono::seconds plazoVigia(int porDefecto)
{
    bool ok = false;
    const int dado = qEnvironmentVariableIntValue("QUELVARA_VIGIA_S", &ok);
    return std::chrono::seconds(ok && dado > 0 ? dado : porDefecto);
}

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

    // A HOME of its own (with the XDG folders under it) for each run: copies of a program that run
    // side by side must not meet in the user's folders (pictures, documents, settings, caches),
    // nor leave anything there. The keychain's run through the throw-away keyring has one already.
    std::unique_ptr<QTemporaryDir> casa;
    if (!qEnvironmentVariableIsSet("QUELVARA_TEST_KEYRING")) {
        casa = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quelvara-casa-XXXXXX"));
        if (casa->isValid()) {
            qputenv("HOME", QFile::encodeName(casa->path()));
            for (const auto &[variable, carpeta] : {std::pair {"XDG_CONFIG_HOME", ".config"},
                                                   std::pair {"XDG_DATA_HOME", ".local/share"},
                                                   std::pair {"XDG_CACHE_HOME", ".cache"}}) {
                const QString ruta = casa->filePath(QString::fromLatin1(carpeta));
                QDir().mkpath(ruta);
                qputenv(variable, QFile::encodeName(ruta));
            }
        }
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

    // Under ctest's own limit of 300 s, so that the stacks are printed before it kills the run.
    Vigia::armar(plazoVigia(270), "tiempo total");
    int resultado = 0;
    for (const auto *prueba : elegidas) {
        const std::unique_ptr<QObject> objeto(prueba->crear());
        QTest::setMainSourcePath(prueba->fuente);
        resultado |= QTest::qExec(objeto.get(), argc, argv);
    }
    Vigia::armar(std::chrono::seconds(30), "salida");
    return resultado;
}
