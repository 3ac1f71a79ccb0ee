// The search-picker piece (CajaBusqueda<T>): the pause, the replies that no longer count, the
// failures said to the user, and a picker that closes or goes while a search is under way.

#include "core/widgets/caja_busqueda.h"
#include "core/widgets/snack_bar.h"
#include "fake_clock.h"
#include "registro_pruebas.h"
#include "test_helpers.h"

#include <QCoro/QCoroSignal>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;

// One search the test answers: the hits, or a failure with its text.
class PedidoBusqueda : public QObject
{
    Q_OBJECT
public:
    QString texto;
    QStringList hits;
    QString fallo;

    void responder(QStringList h)
    {
        hits = std::move(h);
        Q_EMIT respondido();
    }
    void fallar(QString f)
    {
        fallo = std::move(f);
        Q_EMIT respondido();
    }

Q_SIGNALS:
    void respondido();
};

namespace {

struct EntornoCajaBusqueda
{
    FakeClock reloj;
    FakeClock::Installed instalado {reloj};
    QWidget ventana;
    QList<std::shared_ptr<PedidoBusqueda>> pedidos;
    QPointer<CajaBusqueda<QString>> caja;

    EntornoCajaBusqueda()
    {
        auto *lista = &pedidos;
        caja = new CajaBusqueda<QString>(
                {.nombre = QStringLiteral("prueba")}, [](const QString &s) { return s; },
                [](const QString &s) { return DatosTarjeta {.titulo = s}; },
                [lista](QString texto) -> QCoro::Task<QList<QString>> {
                    auto pedido = std::make_shared<PedidoBusqueda>();
                    pedido->texto = texto;
                    lista->append(pedido);
                    co_await qCoro(pedido.get(), &PedidoBusqueda::respondido);
                    if (!pedido->fallo.isEmpty())
                        throw std::runtime_error(pedido->fallo.toStdString());
                    co_return pedido->hits;
                },
                &ventana);
        ventana.resize(400, 300);
        ventana.show();
    }
    // Types `texto` over the field and lets the pause end.
    void buscar(const QString &texto)
    {
        caja->campo()->setText(texto);
        reloj.advance(kPausaBusqueda);
    }
    QString aviso() const { return SnackBar::current(&ventana) ? SnackBar::current(&ventana)->text() : QString(); }
};

} // namespace

class TestCajaBusqueda : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pausaYRespuesta();
    void respuestaSuperadaOFallida();
    void cerradaOIdaConLaBusquedaEnCurso();
};

void TestCajaBusqueda::pausaYRespuesta()
{
    EntornoCajaBusqueda e;
    QTest::keyClicks(e.caja->campo(), QStringLiteral("ga"));
    e.reloj.advance(kPausaBusqueda - 1ms);
    QVERIFY(e.pedidos.isEmpty());
    QTest::keyClicks(e.caja->campo(), QStringLiteral("l"));
    e.reloj.advance(kPausaBusqueda - 1ms);
    QVERIFY(e.pedidos.isEmpty());
    e.reloj.advance(1ms);
    QVERIFY(testkit::waitUntil([&] { return e.pedidos.size() == 1; }));
    QCOMPARE(e.pedidos[0]->texto, QStringLiteral("gal"));
    QVERIFY(e.caja->cargando());
    e.pedidos[0]->responder({QStringLiteral("Galletas"), QStringLiteral("Galleta")});
    QVERIFY(testkit::waitUntil([&] { return !e.caja->cargando(); }));
    QCOMPARE(e.caja->resultados(), (QList<QString> {QStringLiteral("Galletas"), QStringLiteral("Galleta")}));
    QCOMPARE(e.caja->modelo()->rowCount(), 2);

    // Blanks empty the hits at once and ask nothing.
    e.buscar(QStringLiteral("   "));
    QVERIFY(e.caja->resultados().isEmpty());
    QCOMPARE(e.pedidos.size(), 1);
}

void TestCajaBusqueda::respuestaSuperadaOFallida()
{
    EntornoCajaBusqueda e;
    e.buscar(QStringLiteral("a"));
    e.buscar(QStringLiteral("ab"));
    QVERIFY(testkit::waitUntil([&] { return e.pedidos.size() == 2; }));
    e.pedidos[1]->responder({QStringLiteral("Abril")});
    QVERIFY(testkit::waitUntil([&] { return !e.caja->cargando(); }));
    e.pedidos[0]->responder({QStringLiteral("Ana")}); // late: the text it answers is gone
    QCoreApplication::processEvents();
    QCOMPARE(e.caja->resultados(), QList<QString> {QStringLiteral("Abril")});

    // A failure keeps the hits and says why.
    e.buscar(QStringLiteral("abc"));
    QVERIFY(testkit::waitUntil([&] { return e.pedidos.size() == 3; }));
    e.pedidos[2]->fallar(QStringLiteral("sin servicio"));
    QVERIFY(testkit::waitUntil([&] { return !e.caja->cargando(); }));
    QCOMPARE(e.aviso(), QStringLiteral("No pudimos buscar: sin servicio"));
    QCOMPARE(e.caja->resultados(), QList<QString> {QStringLiteral("Abril")});

    // The late failure of a superseded search says nothing.
    e.buscar(QStringLiteral("x"));
    e.buscar(QStringLiteral("xy"));
    QVERIFY(testkit::waitUntil([&] { return e.pedidos.size() == 5; }));
    delete SnackBar::current(&e.ventana);
    e.pedidos[3]->fallar(QStringLiteral("tarde"));
    e.pedidos[4]->responder({QStringLiteral("Xilofón")});
    QVERIFY(testkit::waitUntil([&] { return !e.caja->cargando(); }));
    QCOMPARE(e.caja->resultados(), QList<QString> {QStringLiteral("Xilofón")});
    QVERIFY(e.aviso().isEmpty());
}

void TestCajaBusqueda::cerradaOIdaConLaBusquedaEnCurso()
{
    {
        // Closed during the pause: nothing is asked.
        EntornoCajaBusqueda e;
        QTest::keyClicks(e.caja->campo(), QStringLiteral("ma"));
        e.caja->cerrar();
        e.reloj.advance(1s);
        QVERIFY(e.pedidos.isEmpty());
    }
    {
        // Closed with a search under way: its reply changes nothing and says nothing.
        EntornoCajaBusqueda e;
        e.buscar(QStringLiteral("ma"));
        QVERIFY(testkit::waitUntil([&] { return e.pedidos.size() == 1; }));
        e.caja->cerrar();
        e.pedidos[0]->fallar(QStringLiteral("tarde"));
        QCoreApplication::processEvents();
        QVERIFY(e.caja->resultados().isEmpty());
        QVERIFY(e.aviso().isEmpty());
    }
    {
        // Gone with a search under way: its reply finds nothing to touch.
        EntornoCajaBusqueda e;
        e.buscar(QStringLiteral("ma"));
        QVERIFY(testkit::waitUntil([&] { return e.pedidos.size() == 1; }));
        delete e.caja.data();
        e.pedidos[0]->responder({QStringLiteral("Marta")});
        QCoreApplication::processEvents();
        QVERIFY(!e.caja);
        QVERIFY(e.aviso().isEmpty());
    }
}

QUELVARA_TEST_MAIN(TestCajaBusqueda)
#include "tst_caja_busqueda.moc"
