// The kit's paged list: pages appended through its last row, a superseded read's reply dropped, a
// failure with and without rows, a refresh that keeps the rows, the empty state.

#include "core/errors.h"
#include "core/widgets/lista_paginada.h"
#include "core/widgets/vista_lista.h"
#include "registro_pruebas.h"
#include "test_helpers.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <QCoro/QCoroSignal>

// A service of pages the test answers one request at a time: request n (1 for the first asked)
// ends when the test answers n, with its page or a failure.
class PaginasDePrueba : public QObject
{
    Q_OBJECT
public:
    QList<int> pedidas; // the page each request asked for, in order
    QList<int> respondidas; // the requests that have ended
    QString prefijo = QStringLiteral("a");
    int ultima = 3;
    int porPagina = 2;

    ListaPaginada<QString>::Lector lector()
    {
        return [this, prefijo = prefijo](int pagina) -> QCoro::Task<PaginatedResponse<QString>> {
            pedidas.append(pagina);
            const int numero = int(pedidas.size());
            for (;;) {
                const auto [n, bien] = co_await qCoro(this, &PaginasDePrueba::respondida);
                if (n != numero)
                    continue;
                respondidas.append(numero);
                if (!bien)
                    throw AppError(QStringLiteral("caído"));
                PaginatedResponse<QString> p {.currentPage = pagina, .lastPage = ultima};
                for (int i = 1; i <= porPagina; ++i)
                    p.data.append(prefijo + QString::number(pagina) + QLatin1Char('.') + QString::number(i));
                co_return p;
            }
        };
    }
    // Answers the request `numero` and waits until it has ended (the list takes its reply in on the
    // way out).
    void responder(int numero, bool bien = true)
    {
        Q_EMIT respondida(numero, bien);
        QVERIFY(testkit::waitUntil([&]() { return respondidas.contains(numero); }));
    }

Q_SIGNALS:
    void respondida(int numero, bool bien);
};

namespace {

struct ListaDePrueba
{
    PaginasDePrueba paginas;
    ListaPaginada<QString> lista {[](const QString &s) { return s; },
                                  [](const QString &s) { return DatosTarjeta {.titulo = s}; }};

    ListaDePrueba()
    {
        lista.setTextos(QStringLiteral("Nada por acá."), QStringLiteral("No pudimos cargar."));
        lista.resize(400, 500);
        lista.show();
    }
    QStringList titulos() const
    {
        QStringList t;
        for (int i = 0; i < lista.modelo()->rowCount(); ++i)
            t << lista.modelo()->tarjeta(i).titulo;
        return t;
    }
    void pie() { Q_EMIT lista.lista()->activada(lista.modelo()->rowCount() - 1); }
};

} // namespace

class TestListaPaginada : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void paginasPorLaUltimaFila();
    void respuestaSuperadaSeDescarta();
    void fallos();
    void vaciaYActivacion();
};

void TestListaPaginada::paginasPorLaUltimaFila()
{
    ListaDePrueba l;
    l.lista.leer(l.paginas.lector());
    QVERIFY(l.lista.cargando());
    QCOMPARE(l.paginas.pedidas, QList<int> {1});
    l.paginas.responder(1);
    QVERIFY(!l.lista.cargando() && l.lista.hayMas());
    QCOMPARE(l.titulos(), (QStringList {"a1.1", "a1.2", "Cargar más"}));

    // The last row reads the next page; while it runs the row says so and a second press sends nothing.
    l.pie();
    QCOMPARE(l.titulos().last(), QStringLiteral("Cargando..."));
    l.pie();
    QCOMPARE(l.paginas.pedidas, (QList<int> {1, 2}));
    l.paginas.responder(2);
    QCOMPARE(l.titulos(), (QStringList {"a1.1", "a1.2", "a2.1", "a2.2", "Cargar más"}));
    l.pie();
    l.paginas.responder(3);
    // The last page: no row asks for more.
    QCOMPARE(l.lista.modelo()->rowCount(), 6);
    QVERIFY(!l.lista.hayMas());
    QCOMPARE(l.lista.pagina(), 3);

    // A refresh reads page 1 and keeps the rows until its reply replaces them.
    QCoro::Task<> refresco = l.lista.cargar(true);
    QCOMPARE(l.paginas.pedidas.last(), 1);
    QCOMPARE(l.lista.modelo()->rowCount(), 6);
    l.paginas.responder(4);
    QCOMPARE(l.titulos(), (QStringList {"a1.1", "a1.2", "Cargar más"}));
}

void TestListaPaginada::respuestaSuperadaSeDescarta()
{
    ListaDePrueba l;
    l.lista.leer(l.paginas.lector());
    l.paginas.responder(1);
    l.pie(); // request 2: page 2 of the first input, left unanswered
    // Another input empties the list at once.
    l.paginas.prefijo = QStringLiteral("b");
    l.lista.leer(l.paginas.lector());
    QCOMPARE(l.lista.modelo()->rowCount(), 0);
    QVERIFY(l.lista.cargando());
    l.paginas.responder(3);
    QCOMPARE(l.titulos(), (QStringList {"b1.1", "b1.2", "Cargar más"}));
    // The old input's page arrives late and changes nothing.
    QSignalSpy cambios(&l.lista, &ListaPaginadaBase::estadoCambiado);
    l.paginas.responder(2);
    QCOMPARE(cambios.count(), 0);
    QCOMPARE(l.titulos(), (QStringList {"b1.1", "b1.2", "Cargar más"}));
    QVERIFY(!l.lista.cargando());
}

void TestListaPaginada::fallos()
{
    ListaDePrueba l;
    // Nothing listed: the failure text and "Reintentar", which reads page 1 again.
    l.lista.leer(l.paginas.lector());
    l.paginas.responder(1, false);
    QVERIFY(l.lista.fallo());
    QCOMPARE(l.lista.modelo()->rowCount(), 0);
    QVERIFY(l.lista.textoVacio()->isVisible());
    QCOMPARE(l.lista.textoVacio()->text(), QStringLiteral("No pudimos cargar."));
    QVERIFY(l.lista.reintentar()->isVisible());
    QTest::mouseClick(l.lista.reintentar(), Qt::LeftButton);
    QCOMPARE(l.paginas.pedidas, (QList<int> {1, 1}));
    l.paginas.responder(2);
    QVERIFY(!l.lista.fallo());

    // A next page that fails keeps the rows; the last row asks for it again.
    l.pie();
    l.paginas.responder(3, false);
    QCOMPARE(l.titulos(), (QStringList {"a1.1", "a1.2", "Reintentar"}));
    l.pie();
    QCOMPARE(l.paginas.pedidas.last(), 2);
    l.paginas.responder(4);
    QCOMPARE(l.lista.modelo()->rowCount(), 5);

    // A refresh that fails keeps what was listed.
    QCoro::Task<> refresco = l.lista.cargar(true);
    l.paginas.responder(5, false);
    QCOMPARE(l.titulos(), (QStringList {"a1.1", "a1.2", "a2.1", "a2.2", "Reintentar"}));
}

void TestListaPaginada::vaciaYActivacion()
{
    ListaDePrueba l;
    QStringList abiertas;
    l.lista.alActivar([&](const QString &s) { abiertas << s; });
    l.paginas.porPagina = 0;
    l.paginas.ultima = 1;
    l.lista.leer(l.paginas.lector());
    l.paginas.responder(1);
    QCOMPARE(l.lista.modelo()->rowCount(), 0);
    QCOMPARE(l.lista.textoVacio()->text(), QStringLiteral("Nada por acá."));
    QVERIFY(!l.lista.reintentar()->isVisible());

    l.paginas.porPagina = 2;
    QCoro::Task<> otra = l.lista.cargar(true);
    l.paginas.responder(2);
    Q_EMIT l.lista.lista()->activada(1);
    QCOMPARE(abiertas, QStringList {"a1.2"});
}

QUELVARA_TEST_MAIN(TestListaPaginada)
#include "tst_lista_paginada.moc"
