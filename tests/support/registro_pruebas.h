#pragma once
// The test classes of a program and the one main that runs them. Several test sources share one
// program (one link, and in CI one compile): each registers its class with QUELVARA_TEST_MAIN (or
// QUELVARA_TEST_GUILESS_MAIN) where it used to say QTEST_MAIN, and registro_pruebas.cpp's main runs
//   programa                     every class, one after the other (exit code non-zero if any failed)
//   programa tst_caja [args...]  only that class (its source's name, or the class name), with the
//                                usual QTest arguments: -functions, a function name, -o ...
//   programa --clases            the classes it holds
// A class run alone gets the same application object it had with its own QTEST_MAIN: a
// QCoreApplication for a GUI-less one.

#include <QObject>
#include <QtTest/qtest.h>

namespace testkit {

enum class AppDePrueba { Ventanas, SinVentanas };

struct PruebaRegistrada
{
    const char *fuente; // __FILE__ of the test: names it by its stem and is QFINDTESTDATA's base
    const char *clase;
    AppDePrueba app;
    void (*initMain)();
    QObject *(*crear)();
    // A child process the test starts from its own program: `programa <opcionHijo> ...` with
    // argcHijo arguments runs hijo in place of the tests.
    const char *opcionHijo = nullptr;
    int argcHijo = 0;
    int (*hijo)(int, char **) = nullptr;
};

bool registrarPrueba(const PruebaRegistrada &prueba);

} // namespace testkit

#define QUELVARA_TEST_REGISTRO(Clase, app, ...)                                                     \
    namespace {                                                                                    \
    [[maybe_unused]] const bool registroDe##Clase = ::testkit::registrarPrueba(                    \
        {__FILE__, #Clase, app, &QTest::Internal::callInitMain<Clase>,                            \
         []() -> QObject * { return new Clase; } __VA_OPT__(, ) __VA_ARGS__});                     \
    }

#define QUELVARA_TEST_MAIN(Clase) QUELVARA_TEST_REGISTRO(Clase, ::testkit::AppDePrueba::Ventanas)
#define QUELVARA_TEST_GUILESS_MAIN(Clase)                                                          \
    QUELVARA_TEST_REGISTRO(Clase, ::testkit::AppDePrueba::SinVentanas)
// The same, for a test that runs its own program as a child: `programa opcion ...` (argc arguments
// in all) calls funcion(argc, argv) and returns what it returns.
#define QUELVARA_TEST_MAIN_CON_HIJO(Clase, app, opcion, argc, funcion)                             \
    QUELVARA_TEST_REGISTRO(Clase, app, opcion, argc, &funcion)
