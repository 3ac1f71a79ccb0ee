// The phone-pairing dialogs against the fake service, the fake realtime server and the in-memory
// keychain: the first pairing with its QR code, a stored pairing accepted, refused or kept when no
// reply came, "Usar otro celular", the pairing dialog's scan log and cart seam, the remote scan
// dialog's one code, and closing in the middle of things.

#include "core/async.h"
#include "core/network/api_client.h"
#include "core/widgets/qr_code.h"
#include "fake_clock.h"
#include "fake_platform.h"
#include "fake_pusher.h"
#include "fake_service.h"
#include "models/sesion_pos_model.h"
#include "providers/cart_providers.h"
#include "providers/database_providers.h"
#include "providers/sesiones_pos_providers.h"
#include "registro_pruebas.h"
#include "screens/articulos/widgets/remote_scan_dialog.h"
#include "screens/pos/widgets/pairing_dialog.h"
#include "test_helpers.h"

#include <QLabel>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroSignal>

namespace {

const QString kBase = QStringLiteral("/gestion/api");
const QString kIdKey = QStringLiteral("sesion_pos_id");
const QString kPairingKey = QStringLiteral("sesion_pos_pairing_token");

// Opens the lookups of the pairing dialog's seam when the test says so.
class Puerta : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    // One emission resumes the lookups that are waiting on it at that moment. A lookup that starts
    // waiting afterwards needs another emission.
    void abierta();
};

// How the service answers when a stored pairing token is presented: with a session, with a 422, or
// with the connection cut before the first byte of the reply.
enum class Parear { Acepta, Rechaza, SinRespuesta };

// The world of one test. Members are destroyed in reverse order, so the window goes first, then
// the container, and the fakes and the database's directory outlive the providers that use them.
struct Entorno
{
    testkit::FakePlatform platform;
    FakeService service;
    FakePusher pusher;
    QTemporaryDir dir;
    std::unique_ptr<state::Container> container;
    // Numbers the sessions the default route creates, so the first new one is "s-1" with token
    // "pt-1". Tests that replace the route leave it at 0.
    int creadas = 0;
    QWidget ventana;

    // With `conToken` false the keychain holds no user token, which is the case where the dialogs
    // fail before they send a request.
    explicit Entorno(Parear parear = Parear::Acepta, bool conToken = true)
    {
        if (conToken)
            platform.setKeychainValue(QStringLiteral("auth_token"), QStringLiteral("tok"));
        // A private channel is joined only after the client gets a signature for it, so this route
        // has to exist before a dialog connects.
        FakePusher::installAuthRoute(service, kBase, QStringLiteral("tok"));
        service.on("POST", kBase + QStringLiteral("/sesiones-pos")).handle([this](const FakeRequest &) {
            ++creadas;
            return FakeResponse::json(201, Json {{"id", QStringLiteral("s-%1").arg(creadas).toStdString()},
                                                 {"pairing_token", QStringLiteral("pt-%1").arg(creadas).toStdString()}});
        });
        // One route, three answers. The reference lets each case set its own reply on it.
        auto &ruta = service.on("POST", kBase + QStringLiteral("/sesiones-pos/parear"));
        switch (parear) {
        case Parear::Acepta:
            ruta.respond(200, Json {{"id", "s-9"}});
            break;
        case Parear::Rechaza:
            ruta.respond(422, Json {{"message", "La sesión expiró."}});
            break;
        case Parear::SinRespuesta:
            // The request still reaches the service and is logged, so tests can count it, but no
            // byte of the reply comes back.
            ruta.respond(200, Json {{"id", "s-9"}}).cutAfter(0);
            break;
        }
        // Both values are captured by copy below, because these locals end with the constructor
        // while the container keeps the lambdas.
        const QString base = service.url(kBase);
        const QUrl socket = pusher.socketUrl();
        container = std::make_unique<state::Container>(std::initializer_list<state::Override> {
                state::override(apiClientProvider, [base](state::Ref &) { return std::make_shared<ApiClient>(base); }),
                state::override(appDatabaseProvider,
                                [this](state::Ref &) { return std::make_shared<AppDatabase>(dir.path()); }),
                state::override(realtimeEndpointProvider, [socket](state::Ref &ref) {
                    // The channel authorisation goes through the container's own client, and so to
                    // the same fake service as the other requests.
                    return RealtimeEndpoint {socket, ref.watch(apiClientProvider)};
                })});
        ventana.resize(800, 600);
        ventana.show();
    }

    // Stores a pairing as an earlier run would have left it; call it before the dialog opens.
    // "s-9" and "pt-9" differ from the created "s-1" and "pt-1", so a test can tell a kept pairing
    // from a new one.
    void guardarSesion()
    {
        platform.setKeychainValue(kIdKey, QStringLiteral("s-9"));
        platform.setKeychainValue(kPairingKey, QStringLiteral("pt-9"));
    }

    // The id and the token as stored now. An absent key gives an empty optional, which is not the
    // same as a stored empty text.
    QPair<std::optional<QString>, std::optional<QString>> guardada() const
    {
        return {platform.keychainValue(kIdKey), platform.keychainValue(kPairingKey)};
    }

    // The path is matched whole: "/sesiones-pos" does not count the requests to
    // "/sesiones-pos/parear", so creating and reusing a session are told apart.
    qsizetype pedidos(const char *ruta) const
    {
        return service.requestsTo("POST", (kBase + QString::fromLatin1(ruta)).toUtf8()).size();
    }

    // Waits for the session's channel to be joined. Call it before `codigo`, since an event sent
    // to a channel without subscribers reaches nobody.
    bool suscriptoA(const QString &sesion)
    {
        return testkit::waitUntil(
                [&]() { return pusher.subscriptions().contains(QStringLiteral("private-sesion-pos.") + sesion); });
    }

    // Plays the phone's part: it publishes one scanned code on the session's channel.
    void codigo(const QString &sesion, const QString &c)
    {
        pusher.trigger(QStringLiteral("private-sesion-pos.") + sesion, QStringLiteral("codigo.escaneado"),
                       Json {{"codigo", c.toStdString()}});
    }
};

// Finds a descendant at any depth by object name and type, or null. Tests use the null to check
// that a widget is not there.
template<typename W>
W *hijo(QWidget *w, const char *nombre)
{
    return w->findChild<W *>(QString::fromLatin1(nombre));
}

// A missing label and an empty one both give an empty text, so check the widget itself where the
// difference matters.
QString textoDe(QWidget *w, const char *nombre)
{
    auto *l = hijo<QLabel>(w, nombre);
    return l ? l->text() : QString();
}

// Empty while there is no QR, either because the session is still being made or because the phone
// is already paired.
QString qrDe(QWidget *w)
{
    auto *qr = hijo<QrCode>(w, "qr");
    return qr ? qr->text() : QString();
}

// The text zbarimg reads in a picture of the widget.
QString leerQr(QWidget *w)
{
    // Without the program the function returns a text that equals no pairing code, so the
    // comparison fails and names the cause.
    const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbar.isEmpty())
        return QStringLiteral("<sin zbarimg>");
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("qr.png"));
    w->grab().save(png);
    QProcess p;
    // "--raw" leaves out the symbol type before the text and "-q" the summary after it. What
    // remains is the code's content and a line end, which `trimmed` removes.
    p.start(zbar, {QStringLiteral("--raw"), QStringLiteral("-q"), png});
    // Bounded to 20 seconds. If the program has printed nothing by then the text is empty and the
    // comparison fails.
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

// Each test builds its own `Entorno`, so sessions, keychain and connections do not pass from one
// to the next. The slots ending in `_data` give the rows of the test that has the same name
// without it.
class TestEmparejamiento : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // With nothing stored there is no token to present, so the dialog goes straight to creating a
    // session, stores it and joins its channel.
    void primeraApertura()
    {
        Entorno e;
        PairingDialog d({}, *e.container, &e.ventana);
        d.show();
        // Checked before the event loop runs again, while no reply can have been handled yet.
        QVERIFY(hijo<QWidget>(&d, "iniciando"));
        QVERIFY(testkit::waitUntil([&]() { return !qrDe(&d).isEmpty(); }));
        QCOMPARE(qrDe(&d), QStringLiteral("tandel-pos:pt-1"));
        QCOMPARE(textoDe(&d, "pieQr"), QStringLiteral("Queda emparejado para todo el día — no hace falta volver a escanear."));
        QCOMPARE(e.pedidos("/sesiones-pos"), 1);
        QCOMPARE(e.pedidos("/sesiones-pos/parear"), 0);
        QCOMPARE(e.guardada().first, std::optional<QString>(QStringLiteral("s-1")));
        QCOMPARE(e.guardada().second, std::optional<QString>(QStringLiteral("pt-1")));
        QVERIFY(e.suscriptoA(QStringLiteral("s-1")));
        // The comparison above reads the widget's text; this one decodes the painted picture,
        // which also needs a quiet border and modules large enough to scan.
        QCOMPARE(leerQr(hijo<QrCode>(&d, "qr")), QStringLiteral("tandel-pos:pt-1"));
        testkit::foto(&d, QStringLiteral("emparejar-qr"));
    }

    // `sesion` is the id expected in the keychain at the end: "s-9" when the stored pairing is
    // kept, "s-1" when a new session replaced it.
    void sesionGuardada_data()
    {
        QTest::addColumn<int>("parear");
        QTest::addColumn<bool>("emparejado");
        QTest::addColumn<QString>("sesion");
        QTest::addColumn<QString>("qr");
        QTest::addColumn<bool>("error");
        QTest::newRow("aceptada") << int(Parear::Acepta) << true << "s-9" << "" << false;
        QTest::newRow("rechazada") << int(Parear::Rechaza) << false << "s-1" << "tandel-pos:pt-1" << false;
        // No reply: the pairing stays stored and the error shows; no new session.
        QTest::newRow("sin respuesta") << int(Parear::SinRespuesta) << false << "s-9" << "" << true;
    }

    void sesionGuardada()
    {
        QFETCH(int, parear);
        QFETCH(bool, emparejado);
        QFETCH(QString, sesion);
        QFETCH(QString, qr);
        QFETCH(bool, error);
        Entorno e {Parear(parear)};
        e.guardarSesion();
        PairingDialog d({}, *e.container, &e.ventana);
        d.show();
        // A start ends in one of two ways, with a token or with an error. Waiting for either one
        // lets the three rows share this line.
        QVERIFY(testkit::waitUntil([&]() { return d.pairingToken() || d.errorInicio(); }));
        // One request even when the reply is lost: the dialog does not try again by itself.
        QCOMPARE(e.pedidos("/sesiones-pos/parear"), 1);
        QVERIFY(e.service.requestsTo("POST", "/gestion/api/sesiones-pos/parear").value(0).json()
                == Json({{"pairing_token", "pt-9"}}));
        QCOMPARE(d.yaEmparejado(), emparejado);
        // Empty for the accepted row too, since a paired phone has nothing to scan.
        QCOMPARE(qrDe(&d), qr);
        QCOMPARE(e.guardada().first, std::optional<QString>(sesion));
        QCOMPARE(bool(d.errorInicio()), error);
        // A lost reply does not say that the pairing is bad, so nothing is created and "Usar otro
        // celular" is not offered. The checks after this block need a session and do not apply to
        // this row.
        if (error) {
            QVERIFY(textoDe(&d, "errorInicio").startsWith(QStringLiteral("No pudimos iniciar el emparejamiento: ")));
            QCOMPARE(e.pedidos("/sesiones-pos"), 0);
            QVERIFY(!hijo<QPushButton>(&d, "usarOtroCelular"));
            testkit::foto(&d, QStringLiteral("emparejar-error"));
            return;
        }
        if (emparejado) {
            QCOMPARE(textoDe(&d, "textoEmparejado"),
                     QStringLiteral("Celular ya emparejado — escaneá y se agrega solo al carrito."));
            QVERIFY(hijo<QPushButton>(&d, "usarOtroCelular"));
            QVERIFY(hijo<QLabel>(&d, "telefono"));
        }
        QVERIFY(e.suscriptoA(sesion));
    }

    // Both dialogs start in the same way; their error texts differ in one word.
    void sinSesionDeUsuario_data()
    {
        QTest::addColumn<bool>("escaneo");
        QTest::addColumn<QString>("texto");
        QTest::newRow("emparejar") << false << "No pudimos iniciar el emparejamiento: Exception: Sesión no válida.";
        QTest::newRow("escanear") << true << "No pudimos iniciar el escaneo: Exception: Sesión no válida.";
    }

    void sinSesionDeUsuario()
    {
        QFETCH(bool, escaneo);
        QFETCH(QString, texto);
        Entorno e(Parear::Acepta, false);
        e.guardarSesion();
        // Held by the base class, which has the start, its error and the action button that both
        // dialogs use here.
        std::unique_ptr<QrEmparejamientoDialog> d;
        if (escaneo)
            d = std::make_unique<RemoteScanDialog>(*e.container, &e.ventana);
        else
            d = std::make_unique<PairingDialog>(PairingDialog::Buscar(), *e.container, &e.ventana);
        d->show();
        QVERIFY(testkit::waitUntil([&]() { return d->errorInicio().has_value(); }));
        QCOMPARE(textoDe(d.get(), "errorInicio"), texto);
        // The missing user token is noticed before anything is sent, so not even the pairing
        // request goes out.
        QVERIFY(e.service.requests().isEmpty());
        // A failure on the user's side leaves the stored phone pairing as it was.
        QCOMPARE(e.guardada().first, std::optional<QString>(QStringLiteral("s-9")));
        // The one action still closes it.
        QTest::mouseClick(hijo<QPushButton>(d.get(), "accion"), Qt::LeftButton);
        QVERIFY(!d->isVisible());
    }

    // Scans: an own article goes to the cart and tops the log; a foreign or unknown one and a failed
    // lookup log their lines; the same code twice counts twice; "Usar otro celular" starts over.
    void escaneosYOtroCelular()
    {
        Entorno e;
        e.guardarSesion();
        QStringList carrito;
        // Stands in for the catalogue: "111" is found, "333" fails and the rest are unknown. The
        // code is taken by value so that the coroutine owns it. The exception travels inside the
        // task and comes out where the dialog awaits it.
        PairingDialog::Buscar buscar = [&carrito](QString codigo) -> QCoro::Task<std::optional<PairingDialog::ArticuloEscaneado>> {
            if (codigo == QLatin1String("333"))
                throw AppError(QStringLiteral("sin conexión"));
            if (codigo != QLatin1String("111"))
                co_return std::nullopt;
            // The second member is the action that adds one unit. The dialog runs it, and the test
            // counts the runs in `carrito`.
            co_return PairingDialog::ArticuloEscaneado {QStringLiteral("Yerba 1 kg"),
                                                        [&carrito]() { carrito.append(QStringLiteral("yerba")); }};
        };
        PairingDialog d(buscar, *e.container, &e.ventana);
        d.show();
        QVERIFY(e.suscriptoA(QStringLiteral("s-9")));
        const QStringList codigos {"111", "222", "111", "333"};
        for (const QString &c : codigos) {
            // One code at a time, waiting for its line: lookups may overlap, and codes sent
            // together could be logged in the order they end.
            const qsizetype antes = d.escaneos().size();
            e.codigo(QStringLiteral("s-9"), c);
            QVERIFY(testkit::waitUntil([&]() { return d.escaneos().size() == antes + 1; }));
        }
        // Newest first, so the list reads backwards from the order of sending: 333, 111, 222, 111.
        QCOMPARE(d.escaneos(), (QStringList {"✗ 333 — error al buscar", "✓ Yerba 1 kg",
                                             "✗ 222 — no encontrado, cargalo primero", "✓ Yerba 1 kg"}));
        QCOMPARE(carrito, (QStringList {"yerba", "yerba"}));
        auto *lista = hijo<QListView>(&d, "escaneos");
        QVERIFY(lista);
        QCOMPARE(lista->height(), 120);
        // The view's first row is the newest line, the same end of the list as in `escaneos`.
        QCOMPARE(lista->model()->index(0, 0).data().toString(), d.escaneos().first());
        testkit::foto(&d, QStringLiteral("emparejado-con-escaneos"));

        // A second tap while the first runs does nothing: one new session, the one whose QR shows.
        const int sesiones = e.pedidos("/sesiones-pos");
        auto *otro = hijo<QPushButton>(&d, "usarOtroCelular");
        QTest::mouseClick(otro, Qt::LeftButton);
        // The button is disabled within the click itself, before any reply, and that is what makes
        // the second click harmless.
        QVERIFY(!otro->isEnabled());
        QTest::mouseClick(otro, Qt::LeftButton);
        QVERIFY(testkit::waitUntil([&]() { return qrDe(&d) == QLatin1String("tandel-pos:pt-1"); }));
        // Gives a second request the chance to show up before they are counted.
        QCoreApplication::processEvents();
        QCOMPARE(e.pedidos("/sesiones-pos"), sesiones + 1);
        QVERIFY(d.escaneos().isEmpty());
        QVERIFY(!hijo<QListView>(&d, "escaneos"));
        QCOMPARE(e.guardada().first, std::optional<QString>(QStringLiteral("s-1")));
        QCOMPARE(e.guardada().second, std::optional<QString>(QStringLiteral("pt-1")));
        QVERIFY(e.suscriptoA(QStringLiteral("s-1")));
        // Starting over closes the old session's connection, leaving the new one alone. Two open
        // connections would let the old phone go on adding articles.
        QVERIFY(testkit::waitUntil([&]() { return e.pusher.openConnections() == 1; }));
    }

    // Wired to the catalogue and the cart: one unit per code of an own article, nothing for a general
    // catalogue's suggestion or an unknown code.
    void escaneosAlCatalogo()
    {
        Entorno e;
        e.guardarSesion();
        const QString ruta = kBase + QStringLiteral("/articulos/buscar-codigo/{codigo}");
        // The unconditional 404 answers what the two conditional routes below turn away, here
        // "a/b".
        e.service.on("GET", ruta).respond(404, Json {{"message", "No encontrado"}});
        e.service.on("GET", ruta)
                .onlyIf([](const FakeRequest &r) { return r.params.value(QStringLiteral("codigo")) == "779"; })
                .respond(200, Json {{"origen", "comercio"},
                                    {"articulo",
                                     {{"id", "art-1"}, {"descripcion", "Yerba 1 kg"}, {"precio_costo", 900},
                                      {"precio_venta", 1250}, {"precio_vigente", 1250}}}});
        e.service.on("GET", ruta)
                .onlyIf([](const FakeRequest &r) { return r.params.value(QStringLiteral("codigo")) == "780"; })
                .respond(200, Json {{"origen", "catalogo"}, {"sugerencia", {{"descripcion", "Azúcar"}}}});
        // No lookup is passed, so the dialog uses the container's own catalogue search and cart.
        PairingDialog d(*e.container, &e.ventana);
        d.show();
        QVERIFY(e.suscriptoA(QStringLiteral("s-9")));
        // "a/b" carries a slash, which a path takes as a separator unless it is encoded. Its line
        // must still show the code as it was scanned.
        for (const QString c : {"779", "780", "779", "a/b"}) {
            const qsizetype antes = d.escaneos().size();
            e.codigo(QStringLiteral("s-9"), c);
            QVERIFY(testkit::waitUntil([&]() { return d.escaneos().size() == antes + 1; }));
        }
        // The log is newest first: a/b, 779, 780, 779. That puts the two misses at 0 and 2.
        QCOMPARE(d.escaneos().value(0), QStringLiteral("✗ a/b — no encontrado, cargalo primero"));
        QCOMPARE(d.escaneos().value(2), QStringLiteral("✗ 780 — no encontrado, cargalo primero"));
        const auto carrito = e.container->read(cartProvider);
        // The two scans of 779 share one cart line with quantity 2; the suggestion for 780 adds
        // none.
        QCOMPARE(carrito.size(), 1);
        QCOMPARE(carrito[0].articulo.id, QStringLiteral("art-1"));
        QCOMPARE(carrito[0].cantidad, 2);
        // Four codes give two sounds, as many as the units added.
        QVERIFY(testkit::waitUntil([&]() { return e.platform.playedSounds().size() == 2; }));
    }

    // A flood of codes: a bounded number of lookups under way, one per distinct code (a repeat is
    // one more unit), a bounded queue, a bounded log; codes too long or with controls are refused
    // with a line and never looked up.
    void aluvionDeCodigos()
    {
        Entorno e;
        e.guardarSesion();
        Puerta puerta;
        // Counted inside the lookup, apart from the dialog's own count, so that the limit is
        // checked from both sides.
        int enCurso = 0;
        int maximo = 0;
        QStringList buscados;
        int agregados = 0;
        // Each lookup is noted before it waits, then stays at the gate until the test opens it.
        // The flood can therefore pile up with none of them finished.
        PairingDialog::Buscar buscar = [&](QString codigo) -> QCoro::Task<std::optional<PairingDialog::ArticuloEscaneado>> {
            buscados.append(codigo);
            maximo = qMax(maximo, ++enCurso);
            co_await qCoro(&puerta, &Puerta::abierta);
            --enCurso;
            co_return PairingDialog::ArticuloEscaneado {QStringLiteral("Yerba"), [&agregados]() { ++agregados; }};
        };
        PairingDialog d(buscar, *e.container, &e.ventana);
        d.show();
        QVERIFY(e.suscriptoA(QStringLiteral("s-9")));

        // One character over the limit. Further down a code of exactly the limit passes this check
        // and is turned away for another reason.
        e.codigo(QStringLiteral("s-9"), QString(PairingDialog::kMaxLargoCodigo + 1, QLatin1Char('7')));
        e.codigo(QStringLiteral("s-9"), QStringLiteral("77\n90"));
        // U+202E reverses the display order of the text after it, so a line of the log could show
        // something other than the code.
        e.codigo(QStringLiteral("s-9"), QStringLiteral("77\u202E90"));
        QVERIFY(testkit::waitUntil([&]() { return d.escaneos().size() == 3; }));
        QCOMPARE(d.escaneos().first(), QStringLiteral("✗ Código no válido — ignorado"));
        QVERIFY(buscados.isEmpty());

        // More codes than can be under way and waiting together, so the last ones find the queue
        // full.
        constexpr int kDistintos = 2000;
        for (int i = 0; i < kDistintos; ++i)
            e.codigo(QStringLiteral("s-9"), QStringLiteral("c%1").arg(i));
        // "c0" came first, so its lookup is still at the gate. The repeats join it as units and
        // take no place in the queue.
        for (int i = 0; i < 100; ++i)
            e.codigo(QStringLiteral("s-9"), QStringLiteral("c0"));
        e.codigo(QStringLiteral("s-9"), QString(PairingDialog::kMaxLargoCodigo, QLatin1Char('8')));
        // Every code has come once the last one is refused (the queue is full by then).
        QVERIFY(testkit::waitUntil([&]() {
            return d.escaneos().value(0).startsWith(QString(PairingDialog::kMaxLargoCodigo, QLatin1Char('8')).prepend(QStringLiteral("✗ ")));
        }, 60000));
        QCOMPARE(maximo, PairingDialog::kBusquedasALaVez);
        QCOMPARE(d.busquedasEnCurso(), PairingDialog::kBusquedasALaVez);
        QCOMPARE(d.codigosEnEspera(), PairingDialog::kMaxEnEspera);
        QCOMPARE(d.escaneos().size(), PairingDialog::kMaxLineas);
        // The line below the newest comes from the last distinct code, "c1999". The repeats of
        // "c0" logged nothing, as their lookup had not ended.
        QVERIFY(d.escaneos().value(1).endsWith(QStringLiteral("escanealo de nuevo")));

        // The lookups run their course, a few at a time; "c0" counts once per scan.
        for (int vuelta = 0; vuelta < 10000 && (enCurso > 0 || d.codigosEnEspera() > 0); ++vuelta) {
            Q_EMIT puerta.abierta();
            QCoreApplication::processEvents();
            QVERIFY(maximo <= PairingDialog::kBusquedasALaVez);
        }
        // `enCurso` drops before the dialog has handled the result, so its own count is the one to
        // wait for.
        QVERIFY(testkit::waitUntil([&]() { return d.busquedasEnCurso() == 0; }));
        // Those that were under way plus those that waited; the codes refused at the full queue
        // were never looked up.
        QCOMPARE(buscados.size(), PairingDialog::kBusquedasALaVez + PairingDialog::kMaxEnEspera);
        QCOMPARE(buscados.count(QStringLiteral("c0")), 1);
        // One unit per lookup and 100 more for the repeats: "c0" alone adds 101.
        QCOMPARE(agregados, buscados.size() + 100);
        QCOMPARE(d.escaneos().size(), PairingDialog::kMaxLineas);
    }

    // A lookup that ends after the dialog closed adds nothing anywhere.
    void nadaDespuesDeCerrar()
    {
        Entorno e;
        e.guardarSesion();
        Puerta puerta;
        int agregados = 0;
        bool empezo = false;
        bool termino = false;
        PairingDialog::Buscar buscar = [&](QString) -> QCoro::Task<std::optional<PairingDialog::ArticuloEscaneado>> {
            empezo = true;
            co_await qCoro(&puerta, &Puerta::abierta);
            termino = true;
            co_return PairingDialog::ArticuloEscaneado {QStringLiteral("Yerba"), [&agregados]() { ++agregados; }};
        };
        PairingDialog d(buscar, *e.container, &e.ventana);
        d.show();
        QVERIFY(e.suscriptoA(QStringLiteral("s-9")));
        e.codigo(QStringLiteral("s-9"), QStringLiteral("111"));
        // The lookup has to be at the gate before the dialog closes; otherwise there would be
        // nothing left to end late.
        QVERIFY(testkit::waitUntil([&]() { return empezo; }));
        QTest::mouseClick(hijo<QPushButton>(&d, "accion"), Qt::LeftButton);
        QVERIFY(testkit::waitUntil([&]() { return e.pusher.openConnections() == 0; }));
        Q_EMIT puerta.abierta();
        QVERIFY(testkit::waitUntil([&]() { return termino; }));
        // `termino` is set before the result is handed back, so the events run once more to let
        // the dialog receive it.
        QCoreApplication::processEvents();
        QCOMPARE(agregados, 0);
        QVERIFY(d.escaneos().isEmpty());
    }

    // A scan dialog asks for one code: the first to arrive is the result and closes it.
    void escaneoRemotoPrimerCodigo()
    {
        Entorno e;
        std::optional<QString> resultado;
        bool listo = false;
        // `launch` runs the coroutine up to its first wait, by which time the dialog exists. That
        // is why `findChild` works without waiting.
        launch(nullptr, [&]() -> QCoro::Task<> {
            resultado = co_await RemoteScanDialog::pedir(&e.ventana, e.container.get());
            listo = true;
        });
        auto *d = e.ventana.findChild<RemoteScanDialog *>();
        QVERIFY(d);
        QSignalSpy cierres(d, &QDialog::finished);
        QVERIFY(e.suscriptoA(QStringLiteral("s-1")));
        QCOMPARE(qrDe(d), QStringLiteral("tandel-pos:pt-1"));
        testkit::foto(d, QStringLiteral("escanear-qr"));
        // Two codes in a row: the second must neither replace the result nor finish the dialog
        // again.
        e.codigo(QStringLiteral("s-1"), QStringLiteral("7790001"));
        e.codigo(QStringLiteral("s-1"), QStringLiteral("7790002"));
        QVERIFY(testkit::waitUntil([&]() { return listo; }));
        QCOMPARE(resultado, std::optional<QString>(QStringLiteral("7790001")));
        QCOMPARE(cierres.size(), 1);
    }

    void cancelarMientrasSeCrea()
    {
        // Installed before `Entorno` is built, so the service's delay is measured on this clock
        // and the reply stays held until the test advances it.
        FakeClock reloj; // the new session's answer waits for it
        FakeClock::Installed instalado(reloj);
        Entorno e;
        // Takes the place of the default answer of the same route: the id is "s-5" and `creadas`
        // does not move.
        e.service.on("POST", kBase + QStringLiteral("/sesiones-pos"))
                .respond(201, Json {{"id", "s-5"}, {"pairing_token", "pt-5"}})
                .delay(std::chrono::milliseconds(200));
        // Starts with a text, because a cancelled dialog returns no value and an empty start would
        // look the same as the result.
        std::optional<QString> resultado = QStringLiteral("sin terminar");
        launch(nullptr, [&]() -> QCoro::Task<> {
            resultado = co_await RemoteScanDialog::pedir(&e.ventana, e.container.get());
        });
        auto *d = e.ventana.findChild<RemoteScanDialog *>();
        QVERIFY(d);
        // The service logs the request on arrival, so the test can cancel in the gap between the
        // request and its held reply.
        QVERIFY(testkit::waitUntil([&]() { return e.pedidos("/sesiones-pos") == 1; }));
        QTest::mouseClick(hijo<QPushButton>(d, "accion"), Qt::LeftButton);
        QVERIFY(testkit::waitUntil([&]() { return !resultado.has_value(); }));
        QVERIFY(!e.guardada().first);
        // The new session is stored when its reply arrives, and no connection follows.
        reloj.advance(std::chrono::milliseconds(200));
        QVERIFY(testkit::waitUntil([&]() { return e.guardada().first == QStringLiteral("s-5"); }));
        QCoreApplication::processEvents();
        QCOMPARE(e.pusher.connectionsAccepted(), 0);
    }
};

QUELVARA_TEST_MAIN(TestEmparejamiento)
#include "tst_emparejamiento.moc"
