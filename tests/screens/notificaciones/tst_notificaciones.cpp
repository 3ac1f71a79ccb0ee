// Notices: the models' defaults and strictness, the repository's requests, the shared entry (which
// keeps the last notices read when a reload fails), the bell's badge and timers, and the notices
// screen with its routing by kind.

#include "core/navigation/app_navigator.h"
#include "core/network/api_client.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/vista_asincrona.h"
#include "core/widgets/vista_lista.h"
#include "fake_clock.h"
#include "fake_service.h"
#include "lector_por_bus.h"
#include "providers/notificaciones_providers.h"
#include "registro_pruebas.h"
#include "screens/comun/notificaciones_boton.h"
#include "screens/notificaciones/notificaciones_screen.h"
#include "sesion_de_prueba.h"
#include "test_helpers.h"

#include <QAccessible>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <optional>

namespace {

const QString kRuta = QStringLiteral("/gestion/api/notificaciones");

Json aviso(const char *tipo, const char *nivel, const char *titulo)
{
    Json j = {{"tipo", tipo}, {"titulo", titulo}, {"detalle", "d"}, {"cantidad", 1}};
    if (nivel)
        j["nivel"] = nivel;
    return j;
}

// A run's container whose client talks to the fake service, with a user signed in.
struct Entorno
{
    Entorno() { testkit::sesionDePrueba(contenedor, testkit::usuarioDePrueba()); }
    FakeService servicio;
    state::Container contenedor {state::override(apiClientProvider, [this](state::Ref &) {
        return std::make_shared<ApiClient>(servicio.url(QStringLiteral("/gestion/api")));
    })};
    qsizetype pedidos() const { return servicio.requestsTo("GET", kRuta.toUtf8()).size(); }
};

NotificacionesModel modelo(qint64 total, QList<NotificacionModel> data = {})
{
    return NotificacionesModel {total, std::move(data)};
}

NotificacionModel notificacion(const QString &tipo, const QString &nivel)
{
    NotificacionModel n;
    n.tipo = tipo;
    n.nivel = nivel;
    n.titulo = QStringLiteral("Aviso de ") + tipo;
    return n;
}

// The page on top of the navigator.
QWidget *arriba(AppNavigator &nav)
{
    return nav.currentPage();
}

// Clicks the notice card of row `fila`.
void tocarAviso(NotificacionesScreen *screen, int fila)
{
    auto *vista = qobject_cast<QAbstractItemView *>(screen->lista()->vista());
    QTest::mouseClick(vista->viewport(), Qt::LeftButton, {},
                      vista->visualRect(vista->model()->index(fila, 0)).center());
}

} // namespace

class TestNotificaciones : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void modeloDefectosYEstrictez_data();
    void modeloDefectosYEstrictez();
    void faltantes();
    void repositorioPideYLee();
    void insignia_data();
    void insignia();
    void recargaFallidaConservaUltimoValor_data();
    void recargaFallidaConservaUltimoValor();
    void sinLecturaBuenaPantallaOfreceReintentar();
    void campanaRecargaCada180sYAlVolver();
    void recargaSegunLaSesion_data();
    void recargaSegunLaSesion();
    void avisoPorTipo_data();
    void avisoPorTipo();
    void totalSinAvisosMuestraTodoEnOrden();
    void arbolAccesibleTrasCadaRecarga();
    void arbolAccesibleLeidoMientrasCambia();
    void controlesDeIconoConNombre();
    void textoDelServicioSeMuestraTalCual();
};

void TestNotificaciones::modeloDefectosYEstrictez_data()
{
    QTest::addColumn<QByteArray>("json"); // one notice
    QTest::addColumn<bool>("valida");
    QTest::addColumn<QString>("nivel");
    QTest::addColumn<QString>("detalle");
    QTest::addColumn<qint64>("cantidad");
    QTest::newRow("completa") << QByteArray(
            R"({"tipo":"stock","nivel":"alerta","titulo":"t","detalle":"x","cantidad":4})")
                              << true << "alerta"
                              << "x" << qint64(4);
    QTest::newRow("solo lo requerido") << QByteArray(R"({"tipo":"otro","titulo":"t"})") << true << "aviso"
                                       << "" << qint64(0);
    QTest::newRow("nulos") << QByteArray(
            R"({"tipo":"otro","titulo":"t","nivel":null,"detalle":null,"cantidad":null})")
                           << true << "aviso"
                           << "" << qint64(0);
    QTest::newRow("sin tipo") << QByteArray(R"({"titulo":"t"})") << false << ""
                              << "" << qint64(0);
    QTest::newRow("sin titulo") << QByteArray(R"({"tipo":"stock"})") << false << ""
                                << "" << qint64(0);
    QTest::newRow("cantidad decimal")
            << QByteArray(R"({"tipo":"stock","titulo":"t","cantidad":2.0})") << false << ""
            << "" << qint64(0);
    QTest::newRow("nivel no texto") << QByteArray(R"({"tipo":"stock","titulo":"t","nivel":1})") << false << ""
                                    << "" << qint64(0);
}

void TestNotificaciones::modeloDefectosYEstrictez()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, valida);
    const Json uno = Json::parse(json.toStdString());
    if (!valida) {
        QVERIFY_THROWS_EXCEPTION(FormatError, NotificacionModel::fromJson(uno));
        // One bad notice refuses the whole reply.
        QVERIFY_THROWS_EXCEPTION(
                FormatError,
                NotificacionesModel::fromJson(Json {{"total", 1}, {"data", Json::array({uno})}}));
        return;
    }
    QFETCH(QString, nivel);
    QFETCH(QString, detalle);
    QFETCH(qint64, cantidad);
    const NotificacionModel n = NotificacionModel::fromJson(uno);
    QCOMPARE(n.nivel, nivel);
    QCOMPARE(n.detalle, detalle);
    QCOMPARE(n.cantidad, cantidad);
    QCOMPARE(n.esAlerta(), nivel == "alerta");

    // The reply: "total" as sent (not recounted) and 0 when absent; "data" required.
    QCOMPARE(NotificacionesModel::fromJson(Json {{"total", 7}, {"data", Json::array({uno})}}).total, 7);
    QCOMPARE(NotificacionesModel::fromJson(Json {{"data", Json::array()}}).total, 0);
    QVERIFY_THROWS_EXCEPTION(FormatError, NotificacionesModel::fromJson(Json {{"total", 1}}));
    QVERIFY_THROWS_EXCEPTION(FormatError, NotificacionesModel::fromJson(Json {{"data", Json::object()}}));
}

void TestNotificaciones::faltantes()
{
    const Json reply = Json::parse(R"({"data":[{"id":"a1","descripcion":"Gasas","stock_actual":0,
        "stock_minimo":20,"faltan":20,"marca":null}]})");
    const FaltantesModel m = FaltantesModel::fromJson(reply);
    QCOMPARE(m.sinStock, 0);
    QCOMPARE(m.data.size(), 1);
    QCOMPARE(m.data[0].faltan, 20);
    QVERIFY(!m.data[0].marca && !m.data[0].codigoBarras);
    QVERIFY_THROWS_EXCEPTION(FormatError, FaltantesModel::fromJson(Json {{"sin_stock", 2}}));
    QVERIFY_THROWS_EXCEPTION(FormatError,
                             FaltantesModel::fromJson(Json::parse(
                                     R"({"data":[{"id":"a1","descripcion":"x","stock_actual":"0",
                                                  "stock_minimo":1,"faltan":1}]})")));
}

void TestNotificaciones::repositorioPideYLee()
{
    FakeService servicio;
    servicio.on("GET", kRuta)
            .respond(200, Json {{"total", 2}, {"data", Json::array({aviso("point", nullptr, "p")})}});
    servicio.on("GET", "/gestion/api/articulos/stock-bajo")
            .respond(200, Json {{"data", Json::array()}, {"sin_stock", 3}});
    NotificacionesRepository repo(std::make_shared<ApiClient>(servicio.url(QStringLiteral("/gestion/api"))));

    const NotificacionesModel m = testkit::run(repo.listar());
    QCOMPARE(m.total, 2);
    QCOMPARE(m.data.value(0).tipo, "point");
    QCOMPARE(servicio.lastRequest().rawQuery, QByteArray());
    QCOMPARE(testkit::run(repo.faltantes()).sinStock, 3);

    servicio.on("GET", kRuta).respond(500, Json {{"message", "x"}});
    QVERIFY_THROWS_EXCEPTION(RequestError, testkit::run(repo.listar()));
}

void TestNotificaciones::insignia_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<bool>("alerta");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("ayuda");
    QTest::newRow("0") << qint64(0) << false << ""
                       << "Notificaciones";
    QTest::newRow("1 aviso") << qint64(1) << false << "1"
                             << "Notificaciones (1)";
    QTest::newRow("99 con alerta") << qint64(99) << true << "99"
                                   << "Notificaciones (99)";
    QTest::newRow("100") << qint64(100) << false << "99+"
                         << "Notificaciones (100)";
}

void TestNotificaciones::insignia()
{
    QFETCH(qint64, total);
    QFETCH(bool, alerta);
    QFETCH(QString, texto);
    QFETCH(QString, ayuda);
    // One alert among warnings turns the badge red.
    QList<NotificacionModel> data {notificacion("stock", "aviso"), notificacion("point", "aviso")};
    if (alerta)
        data.append(notificacion("presupuesto", "alerta"));
    state::Container contenedor({state::override(notificacionesProvider, modelo(total, data))});
    NotificacionesBoton boton;
    QVERIFY(testkit::waitUntil([&]() { return boton.toolTip() == ayuda; }));
    QCOMPARE(boton.insignia(), texto);
    // Red (deep enough for its white number) or orange (with a dark number); either reads at 4.5:1.
    const QColor fondo = boton.colorInsignia();
    QCOMPARE(fondo, alerta ? AppTheme::legible(QColor(0xE0, 0x50, 0x5F)) : QColor(0xF0, 0x8A, 0x24));
    QVERIFY(AppTheme::contraste(NotificacionesBoton::colorTextoInsignia(alerta), fondo) >= 4.5);
}

void TestNotificaciones::recargaFallidaConservaUltimoValor_data()
{
    QTest::addColumn<bool>("sinRespuesta"); // else a reply that cannot be read
    QTest::newRow("respuesta ilegible") << false;
    QTest::newRow("sin respuesta, con reintentos") << true;
}

// A reload that fails keeps the last notices on the bell and on the screen.
void TestNotificaciones::recargaFallidaConservaUltimoValor()
{
    QFETCH(bool, sinRespuesta);
    FakeClock reloj;
    FakeClock::Installed instalado(reloj);
    Entorno e;
    e.servicio.on("GET", kRuta)
            .respond(200, Json {{"total", 3}, {"data", Json::array({aviso("stock", "alerta", "s")})}});
    NotificacionesBoton boton;
    NotificacionesScreen pantalla;
    QVERIFY(testkit::waitUntil([&]() { return boton.insignia() == "3"; }));
    QCOMPARE(pantalla.avisos()->rowCount(), 1);

    if (sinRespuesta)
        e.servicio.setMode(FakeService::Mode::Refuse);
    else
        e.servicio.on("GET", kRuta).respond(200, Json {{"total", 5}});
    e.contenedor.invalidate(notificacionesProvider);
    // Retries wait on the clock: move it past each wait once the attempt before has failed.
    QVERIFY(testkit::waitUntil(
            [&]() {
                const auto &v = e.contenedor.read(notificacionesProvider);
                if (v.hasError() && !v.isLoading())
                    return true;
                if (const qint64 espera = reloj.nextDelay(); espera >= 0 && espera <= 6400)
                    reloj.advance(std::chrono::milliseconds(espera));
                return false;
            },
            20000));
    QCOMPARE(boton.insignia(), "3");
    QCOMPARE(boton.colorInsignia(), NotificacionesBoton::colorInsignia(true)); // still the alert's red
    QCOMPARE(pantalla.avisos()->rowCount(), 1);
    QVERIFY(!pantalla.findChild<QWidget *>("vistaError")->isVisible());
}

// Never read: no number on the bell, and the screen says the notices could not be loaded until a
// retry succeeds.
void TestNotificaciones::sinLecturaBuenaPantallaOfreceReintentar()
{
    Entorno e;
    e.servicio.on("GET", kRuta).respond(200, Json {{"total", 4}, {"data", "no es una lista"}});
    NotificacionesScreen pantalla;
    NotificacionesBoton boton;
    pantalla.resize(900, 700);
    pantalla.show();
    auto *error = pantalla.findChild<QWidget *>("vistaError");
    QVERIFY(testkit::waitUntil([&]() { return error->isVisible(); }));
    QCOMPARE(boton.insignia(), QString());
    QCOMPARE(boton.toolTip(), "Notificaciones");
    QCOMPARE(pantalla.findChild<QLabel *>("vistaErrorTexto")->text(),
             "No pudimos cargar las notificaciones.");

    e.servicio.on("GET", kRuta)
            .respond(200, Json {{"total", 2}, {"data", Json::array({aviso("point", nullptr, "p")})}});
    QTest::mouseClick(pantalla.findChild<QPushButton *>("botonReintentar"), Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&]() { return pantalla.avisos()->rowCount() == 1; }));
    QVERIFY(!error->isVisible());
    QCOMPARE(boton.insignia(), "2");
}

void TestNotificaciones::campanaRecargaCada180sYAlVolver()
{
    FakeClock reloj;
    FakeClock::Installed instalado(reloj);
    Entorno e;
    e.servicio.on("GET", kRuta).respond(200, Json {{"total", 1}, {"data", Json::array()}});
    const auto pedidos = [&]() {
        return e.pedidos();
    };
    // No read started: a reload shows loading from its start until its reply, which the service has
    // logged by then.
    const auto sinRecarga = [&](qsizetype hechos) {
        return !e.contenedor.read(notificacionesProvider).isLoading() && pedidos() == hechos;
    };

    QWidget ventana;
    auto *boton = new NotificacionesBoton(&ventana);
    ventana.show();
    QVERIFY(testkit::waitUntil([&]() { return boton->insignia() == "1"; }));
    QCOMPARE(pedidos(), 1);

    reloj.advance(std::chrono::seconds(179));
    QVERIFY(sinRecarga(1));
    reloj.advance(std::chrono::seconds(1));
    QVERIFY(testkit::waitUntil([&]() { return sinRecarga(2); }));

    // Back to the foreground (the signal Qt sends when the application state changes).
    const qsizetype antes = pedidos();
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    QCoreApplication::processEvents();
    QVERIFY(sinRecarga(antes));
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    QVERIFY(testkit::waitUntil([&]() { return pedidos() == antes + 1; }));
    QVERIFY(testkit::waitUntil([&]() { return sinRecarga(antes + 1); }));
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive); // no change: nothing
    QCoreApplication::processEvents();
    QVERIFY(sinRecarga(antes + 1));

    // A bell that is gone stops its timer: nothing is left on the clock.
    delete boton;
    QCOMPARE(reloj.nextDelay(), -1);
    reloj.advance(std::chrono::seconds(180));
    QCOMPARE(pedidos(), antes + 1);
}

void TestNotificaciones::recargaSegunLaSesion_data()
{
    QTest::addColumn<QString>("cambio");
    QTest::addColumn<bool>("recarga");
    QTest::newRow("otro usuario") << "usuario" << true;
    QTest::newRow("otro nombre del comercio") << "comercio" << true;
    QTest::newRow("otro nombre del usuario") << "nombre" << false;
    QTest::newRow("otros permisos") << "permisos" << false;
}

// The notices follow who is signed in and the business's name, not other changes of the user; a
// sign-out empties them without asking the service.
void TestNotificaciones::recargaSegunLaSesion()
{
    QFETCH(QString, cambio);
    QFETCH(bool, recarga);
    Entorno e;
    e.servicio.on("GET", kRuta).respond(200, Json {{"total", 2}, {"data", Json::array()}});
    NotificacionesBoton boton;
    QVERIFY(testkit::waitUntil([&]() { return boton.insignia() == "2"; }));
    QCOMPARE(e.pedidos(), 1);

    UserModel u = testkit::usuarioDePrueba();
    if (cambio == "usuario")
        u.id = "8";
    else if (cambio == "comercio")
        u.nombreComercio = "Residencia Nueva";
    else if (cambio == "nombre")
        u.name = "Ana María Pérez";
    else
        u.permissions = {"ver_reportes"};
    e.servicio.on("GET", kRuta).respond(200, Json {{"total", 4}, {"data", Json::array()}});
    testkit::cambiarSesion(e.contenedor, AuthState::data(u));
    if (recarga) {
        QVERIFY(testkit::waitUntil([&]() { return boton.insignia() == "4"; }));
        QCOMPARE(e.pedidos(), 2);
    } else {
        QCoreApplication::processEvents();
        QVERIFY(!e.contenedor.read(notificacionesProvider).isLoading()); // no read started
        QCOMPARE(e.pedidos(), 1);
        QCOMPARE(boton.insignia(), "2");
    }

    const qsizetype antes = e.pedidos();
    testkit::cambiarSesion(e.contenedor, AuthState::data(std::nullopt));
    QVERIFY(testkit::waitUntil([&]() { return boton.insignia().isEmpty(); }));
    QCOMPARE(e.pedidos(), antes);
}

void TestNotificaciones::avisoPorTipo_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("nivel");
    QTest::addColumn<QString>("icono");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("pantalla"); // the page pushed; empty: nothing happens
    const QColor rojo(0xE0, 0x50, 0x5F);
    const QColor ambar(0xE8, 0xA2, 0x3C);
    QTest::newRow("stock alerta") << "stock"
                                  << "alerta"
                                  << "remove_shopping_cart" << rojo << "StockFaltanteScreen";
    QTest::newRow("stock aviso") << "stock"
                                 << "aviso"
                                 << "inventory" << ambar << "StockFaltanteScreen";
    QTest::newRow("point") << "point"
                           << "aviso"
                           << "point_of_sale" << ambar << "PointCobrosScreen";
    QTest::newRow("presupuesto") << "presupuesto"
                                 << "alerta"
                                 << "quote_request" << rojo << "PresupuestosListScreen";
    QTest::newRow("otro") << "sistema"
                          << "aviso"
                          << "notifications" << ambar << "";
    QTest::newRow("mayúsculas") << "Stock"
                                << "aviso"
                                << "notifications" << ambar << "";
}

void TestNotificaciones::avisoPorTipo()
{
    QFETCH(QString, tipo);
    QFETCH(QString, nivel);
    QFETCH(QString, icono);
    QFETCH(QColor, color);
    QFETCH(QString, pantalla);
    state::Container contenedor(
            {state::override(notificacionesProvider, modelo(1, {notificacion(tipo, nivel)}))});
    AppNavigator nav;
    auto *screen = new NotificacionesScreen;
    nav.push(screen);
    nav.resize(1000, 700);
    nav.show();
    QVERIFY(testkit::waitUntil([&]() { return screen->avisos()->rowCount() == 1; }));
    const DatosTarjeta tarjeta = screen->avisos()->tarjeta(0);
    QCOMPARE(tarjeta.icono, icono);
    QCOMPARE(tarjeta.tinte, color);

    tocarAviso(screen, 0);
    QApplication::processEvents();
    if (pantalla.isEmpty()) {
        QCOMPARE(nav.depth(), 1);
        return;
    }
    QCOMPARE(nav.depth(), 2);
    QCOMPARE(arriba(nav)->objectName(), pantalla);
}

// The badge counts "total" as sent; the screen lists what "data" holds, and always offers the
// missing-stock report.
void TestNotificaciones::totalSinAvisosMuestraTodoEnOrden()
{
    state::Container contenedor({state::override(notificacionesProvider, modelo(3))});
    AppNavigator nav;
    auto *screen = new NotificacionesScreen;
    nav.push(screen);
    auto *boton = new NotificacionesBoton;
    screen->cuerpo()->layout()->addWidget(boton);
    nav.resize(1000, 700);
    nav.show();
    auto *titulo = screen->findChild<QLabel *>("vacioTitulo");
    QVERIFY(testkit::waitUntil([&]() { return titulo->isVisible(); }));
    QCOMPARE(boton->insignia(), "3");
    QCOMPARE(screen->titulo(), "Notificaciones");
    QCOMPARE(titulo->text(), "Todo en orden");
    QCOMPARE(screen->findChild<QLabel *>("vacioDetalle")->text(),
             "No hay productos en el stock mínimo ni cobros pendientes.");
    auto *informe = screen->findChild<QPushButton *>("botonStockFaltante");
    QCOMPARE(informe->text(), "Ver informe de stock faltante");
    QTest::mouseClick(informe, Qt::LeftButton);
    QCOMPARE(arriba(nav)->objectName(), "StockFaltanteScreen");
}

// With the accessibility bridge on (it reads the changed objects at every event), the tree is read
// right after each reload of the list: every node answers, and the list's rows are the notices just
// read. It needs the accessibility bus (con_accesibilidad.sh runs it so); offscreen there is no
// accessibility layer to read.
void TestNotificaciones::arbolAccesibleTrasCadaRecarga()
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QSKIP("sin bus de accesibilidad: lo corre con_accesibilidad.sh");
    {
        QWidget ventana; // the bridge turns on once a window exists and the bus answers
        ventana.show();
        QVERIFY(testkit::waitUntil([]() { return QAccessible::isActive(); }));
    }
    Entorno e;
    const QList<QStringList> lecturas {{"s1", "s2", "s3"}, {"s2"}, {}, {"p1", "s2", "s1"}, {"s1"}};
    const auto responder = [&](const QStringList &titulos) {
        Json data = Json::array();
        for (const QString &t : titulos)
            data.push_back(aviso("stock", "aviso", t.toUtf8().constData()));
        e.servicio.on("GET", kRuta).respond(200, Json {{"total", titulos.size()}, {"data", data}});
    };
    responder(lecturas.first());
    AppNavigator nav;
    auto *screen = new NotificacionesScreen;
    nav.push(screen);
    nav.resize(1000, 700);
    nav.show();
    for (const QStringList &titulos : lecturas) {
        if (&titulos != &lecturas.first()) {
            responder(titulos);
            e.contenedor.invalidate(notificacionesProvider);
        }
        QVERIFY(testkit::waitUntil([&]() {
            QStringList vistos;
            for (const NotificacionModel &n : screen->avisos()->filas())
                vistos << n.titulo;
            return vistos == titulos && e.contenedor.read(notificacionesProvider).hasData();
        }));
        QVERIFY(testkit::leerArbolAccesible(&nav) > titulos.size());
        QAccessibleInterface *lista = QAccessible::queryAccessibleInterface(screen->lista()->vista());
        QStringList nombres;
        for (int i = 0; i < lista->childCount(); ++i)
            nombres << lista->child(i)->text(QAccessible::Name).section(QLatin1Char('.'), 0, 0);
        QCOMPARE(nombres, titulos);
    }
}

// A screen reader that reads the notices as they open and as they change: fifty times the page is
// opened anew (the last one closed) and its rows then change, the tree read at once after each step
// and again after every event, with no wait, while the rows come, go, move, change and the list
// empties and fills again. Each node is read as a reader reads it: its texts, state and place, its
// parent, its relations (a label and what it names) and its children; and a reader over the
// accessibility bus asks the same of the bridge from another thread all along.
void TestNotificaciones::arbolAccesibleLeidoMientrasCambia()
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QSKIP("sin bus de accesibilidad: lo corre con_accesibilidad.sh");
    {
        QWidget ventana;
        ventana.show();
        QVERIFY(testkit::waitUntil([]() { return QAccessible::isActive(); }));
    }
    Entorno e;
    // Each reading: the notices' titles in order ("a" a warning, "A" the same notice as an alert).
    const QList<QStringList> lecturas {{"a", "b", "c"}, {"c", "a"}, {}, {"b"}, {"B", "d", "a"},
                                       {"a", "B", "d"}, {"e", "f", "g", "h"}, {}, {"h"}, {"a", "b"}};
    const auto responder = [&](const QStringList &titulos) {
        Json data = Json::array();
        for (const QString &t : titulos) {
            const bool alerta = t.front().isUpper();
            data.push_back(aviso("stock", alerta ? "alerta" : "aviso", t.toLower().toUtf8().constData()));
        }
        e.servicio.on("GET", kRuta).respond(200, Json {{"total", titulos.size()}, {"data", data}});
    };
    std::function<void(QAccessibleInterface *, int)> leer = [&](QAccessibleInterface *nodo, int profundidad) {
        if (!nodo || !nodo->isValid() || profundidad > 40)
            return;
        (void)nodo->text(QAccessible::Name);
        (void)nodo->text(QAccessible::Description);
        (void)nodo->text(QAccessible::Value);
        (void)nodo->role();
        (void)nodo->state();
        (void)nodo->rect();
        (void)QAccessible::uniqueId(nodo);
        if (QAccessibleInterface *padre = nodo->parent()) {
            (void)padre->indexOfChild(nodo);
            (void)QAccessible::uniqueId(padre);
        }
        for (const auto &[otro, relacion] : nodo->relations()) {
            if (otro && otro->isValid())
                (void)otro->text(QAccessible::Name);
        }
        (void)nodo->focusChild();
        for (int i = 0; i < nodo->childCount(); ++i)
            leer(nodo->child(i), profundidad + 1);
    };
    const auto leerArbol = [&](QWidget *w) { leer(QAccessible::queryAccessibleInterface(w), 0); };
    // And a reader over the bus, asking from its own thread all along.
    testkit::LectorPorBus lector;
    lector.start();

    responder(lecturas.first());
    AppNavigator nav;
    nav.push(new QWidget); // the page the notices open over
    nav.resize(1000, 700);
    nav.show();
    NotificacionesScreen *screen = nullptr;
    // Until the list shows these titles, reading at once after every event.
    const auto leerHasta = [&](const QStringList &titulos) {
        QStringList esperados;
        for (const QString &t : titulos)
            esperados << t.toLower();
        return testkit::waitUntil([&]() {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            leerArbol(&nav);
            QStringList vistos;
            for (const NotificacionModel &n : screen->avisos()->filas())
                vistos << n.titulo;
            return vistos == esperados && !e.contenedor.read(notificacionesProvider).isLoading();
        });
    };
    for (int vuelta = 0; vuelta < 50; ++vuelta) {
        // The notices opened anew (the last page closed), read while they are being built...
        const QStringList &primeros = lecturas.at(vuelta % lecturas.size());
        responder(primeros);
        e.contenedor.invalidate(notificacionesProvider);
        if (screen)
            nav.pop();
        leerArbol(&nav);
        screen = new NotificacionesScreen;
        nav.push(screen);
        leerArbol(&nav);
        QVERIFY(leerHasta(primeros));
        // ... and while their rows change under the reader.
        const QStringList &luego = lecturas.at((vuelta + 3) % lecturas.size());
        responder(luego);
        e.contenedor.invalidate(notificacionesProvider);
        leerArbol(&nav);
        QVERIFY(leerHasta(luego));
        QAccessibleInterface *lista = QAccessible::queryAccessibleInterface(screen->lista()->vista());
        QStringList nombres;
        for (int i = 0; i < lista->childCount(); ++i)
            nombres << lista->child(i)->text(QAccessible::Name).section(QLatin1Char('.'), 0, 0);
        QStringList esperados;
        for (const QString &t : luego)
            esperados << t.toLower();
        QCOMPARE(nombres, esperados);
    }
    const int leidas = lector.vueltas();
    QVERIFY(testkit::waitUntil([&]() { return lector.vueltas() > leidas; })); // the reader went round
    QVERIFY(lector.nodos() > 0); // it read this application's tree
}

// Every control that shows only an icon says what it is to a screen reader.
void TestNotificaciones::controlesDeIconoConNombre()
{
    Entorno e;
    e.servicio.on("GET", kRuta).respond(200, Json {{"total", 0}, {"data", Json::array()}});
    AppNavigator nav;
    auto *screen = new NotificacionesScreen;
    nav.push(screen);
    nav.resize(1000, 700);
    nav.show();
    QVERIFY(testkit::waitUntil([&]() { return screen->vista()->estado() == VistaAsincrona::Estado::contenido; }));
    QStringList nombres;
    for (QAbstractButton *b : screen->findChildren<QAbstractButton *>()) {
        if (!b->isVisible() || !b->text().isEmpty())
            continue;
        QVERIFY2(!b->accessibleName().isEmpty(), qPrintable(b->objectName() + " " + b->metaObject()->className()));
        nombres << b->accessibleName();
    }
    for (const char *nombre : {"Volver", "Actualizar", "Notificaciones", "Cerrar sesión"})
        QVERIFY2(nombres.contains(QString::fromUtf8(nombre)), nombre);
}

// A notice's texts come from the service: "<b>x</b>" reaches the card as those eight characters
// (the card paints plain text only).
void TestNotificaciones::textoDelServicioSeMuestraTalCual()
{
    NotificacionModel n = notificacion("stock", "aviso");
    n.titulo = QStringLiteral("<b>x</b>");
    n.detalle = QStringLiteral("<i>y</i>");
    state::Container contenedor({state::override(notificacionesProvider, modelo(1, {n}))});
    AppNavigator nav;
    auto *screen = new NotificacionesScreen;
    nav.push(screen);
    nav.resize(1000, 700);
    nav.show();
    QVERIFY(testkit::waitUntil([&]() { return screen->avisos()->rowCount() == 1; }));
    const DatosTarjeta &tarjeta = screen->avisos()->tarjeta(0);
    QCOMPARE(tarjeta.titulo, QStringLiteral("<b>x</b>"));
    QCOMPARE(screen->avisos()->data(screen->avisos()->index(0, 0)).toString(), QStringLiteral("<b>x</b>"));
}

QUELVARA_TEST_MAIN(TestNotificaciones)
#include "tst_notificaciones.moc"
