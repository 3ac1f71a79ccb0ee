// The realtime client against the fake Pusher server over a real loopback socket, with time on the
// fake clock: the channel's authorisation, which events reach the callback, the ping and a silent
// server given up, a drop followed by a new authorisation, and disconnecting.

#include "core/async.h"
#include "core/network/api_client.h"
#include "core/realtime/reverb_client.h"
#include "fake_clock.h"
#include "fake_pusher.h"
#include "fake_service.h"
#include "registro_pruebas.h"
#include "test_helpers.h"

#include <QCryptographicHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QUrlQuery>
#include <QtEndian>

using namespace std::chrono_literals;

namespace {

// The fake service mounts its routes under this path and the ApiClient is given the same path as
// its base, so both sides of the authorisation request agree on it.
const QString kBaseReverbClient = QStringLiteral("/gestion/api");
const QString kSesion = QStringLiteral("ses-42");
// The private channel that belongs to kSesion: the text after the last dot is the session id
// passed to conectarASesion, so the two constants have to change together.
const QString kCanalReverbClient = QStringLiteral("private-sesion-pos.ses-42");
const QString kToken = QStringLiteral("tok-usuario");

// One client joined to its two fake servers under a fake clock. Declaration order matters: the
// clock is installed before the client exists, and service and pusher come before client because
// its initialiser asks both for their addresses. Destruction runs the other way, so the client
// goes first.
struct EntornoReverbClient
{
    FakeClock clock;
    FakeClock::Installed installed {clock};
    FakeService service;
    FakePusher pusher;
    ReverbClient client {RealtimeEndpoint {pusher.socketUrl(), std::make_shared<ApiClient>(service.url(kBaseReverbClient))}};
    QStringList codigos;
    // Latched by the callback: one code delivered on another thread leaves it true for the rest of
    // the test, whatever the later deliveries do.
    bool fueraDelHilo = false;
    // Says that the first connection attempt has ended, not that it worked: autorizacionRechazada
    // sees it true without a subscription.
    bool conectado = false;

    // The client sends kToken whatever is given here. Any other tokenAceptado therefore makes the
    // authorisation route refuse it, which is how a rejected login is set up.
    explicit EntornoReverbClient(const QString &tokenAceptado = kToken)
    {
        FakePusher::installAuthRoute(service, kBaseReverbClient, tokenAceptado);
    }

    void conectar()
    {
        // Starts the connection and returns without waiting for it. The coroutine keeps a pointer
        // to this object, and the destructor disconnects before the members go.
        launch(nullptr, [this]() -> QCoro::Task<> {
            auto callback = [this](const QString &c) {
                const QThread *hilo = QThread::currentThread();
                fueraDelHilo = fueraDelHilo || hilo != QCoreApplication::instance()->thread();
                codigos.append(c);
            };
            co_await client.conectarASesion(callback, kSesion, kToken);
            conectado = true;
        });
    }

    bool suscripto(int conexion = 1)
    {
        // Both halves are needed. The flag alone could still be true from the connection before a
        // drop, and the count alone is reached before the channel has been authorised.
        return testkit::waitUntil([&]() { return client.suscripto() && pusher.connectionsAccepted() == conexion; });
    }

    QList<FakeRequest> autorizaciones() const
    {
        // Refused requests are counted as well as accepted ones, in order of arrival, so index 1
        // is the authorisation of the second connection.
        return service.requestsTo("POST", (kBaseReverbClient + QStringLiteral("/broadcasting/auth")).toUtf8());
    }

    // Counts the frames the server has received, not those the client has sent, so a test waits
    // for the number to be reached after moving the clock.
    int pings() const { return int(pusher.received().filter(QStringLiteral("pusher:ping")).size()); }

    // Waits for the disconnection while the clock, both servers and the code list are still alive.
    // Left to member destruction, the client would get no such wait.
    ~EntornoReverbClient() { testkit::run(client.desconectar()); }
};

QString formValue(const FakeRequest &r, const QString &key)
{
    // The body is a form, written like a URL query, so QUrlQuery can split it. FullyDecoded undoes
    // the percent-encoding so that values compare equal to the plain text.
    return QUrlQuery(QString::fromUtf8(r.body)).queryItemValue(key, QUrl::FullyDecoded);
}

// A WebSocket server that greets its first connection with the head of one text frame announcing
// `size` bytes, then writes its body as the connection drains, so that the server itself holds
// little of it. Later connections are only greeted.
class MarcoEnorme : public QObject
{
public:
    explicit MarcoEnorme(qint64 size) : size_(size)
    {
        // No port is given, so the system picks a free one; url() can name it only after this
        // call.
        server_.listen(QHostAddress(QHostAddress::LocalHost));
        connect(&server_, &QTcpServer::newConnection, this, [this]() {
            // One newConnection signal can stand for several waiting sockets, hence the loop. The
            // counter is raised before it is compared, so exactly the first socket gets primera.
            while (QTcpSocket *socket = server_.nextPendingConnection())
                servir(socket, ++conexiones_ == 1);
        });
    }

    QUrl url() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1/app/k").arg(server_.serverPort())); }
    // Bytes of the body handed to the socket so far. Some may still be waiting in its buffer, so
    // this is an upper bound on what the client was sent.
    qint64 enviados() const { return enviados_; }
    bool cerrado() const { return cerrado_; }

private:
    void servir(QTcpSocket *socket, bool primera)
    {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, primera]() {
            const QByteArray pedido = socket->readAll();
            const int desde = int(pedido.indexOf("Sec-WebSocket-Key:"));
            // Frames the client sends after the handshake also arrive here. They do not carry the
            // header, so they end at this return and are not answered with another handshake.
            if (desde < 0)
                return;
            // 18 is the length of the header name with its colon. The value runs from there to the
            // end of its line, and trimmed() drops the space after the colon.
            const QByteArray clave = pedido.mid(desde + 18, pedido.indexOf("\r\n", desde) - desde - 18).trimmed();
            // The WebSocket handshake requires this exact answer: the key followed by the
            // protocol's fixed identifier, hashed with SHA-1 and written in base64. A client
            // refuses the upgrade if it differs.
            const QByteArray acepta = QCryptographicHash::hash(QByteArray(clave + "258EAFA5-E914-47DA-95CA-C5AB0DC11B85"),
                                                               QCryptographicHash::Sha1).toBase64();
            socket->write(QByteArray("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                     "Sec-WebSocket-Accept: " + acepta + "\r\n\r\n"));
            if (!primera)
                return;
            // 0x81 marks a final text frame. 0x7f says that the length follows in eight bytes,
            // with the mask bit clear as a server's frames must have it.
            QByteArray cabeza("\x81\x7f", 2);
            // The length travels with its highest byte first. For 300 MiB, 0x12C00000, the eight
            // bytes are 00 00 00 00 12 C0 00 00.
            quint64 largo = qToBigEndian(quint64(size_));
            cabeza.append(reinterpret_cast<const char *>(&largo), 8);
            socket->write(cabeza);
            mas(socket);
        });
        connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket]() { mas(socket); });
        // Only the end of the first connection is remembered. A later one closing leaves cerrado_
        // as it was, so the test cannot take it for the refusal of the big frame.
        connect(socket, &QTcpSocket::disconnected, socket, [this, primera]() { cerrado_ = cerrado_ || primera; });
    }

    void mas(QTcpSocket *socket)
    {
        // Tops the socket up in 64 KiB pieces while fewer than 256 KiB wait in it, so less than
        // 320 KiB is ever queued. Each bytesWritten signal calls it again, and it stops by itself
        // once the body is complete or the socket is no longer connected.
        static const QByteArray pieza(64 * 1024, 'a');
        while (socket->state() == QAbstractSocket::ConnectedState && enviados_ < size_
               && socket->bytesToWrite() < 4 * pieza.size()) {
            // The last piece is cut to what remains, so the body never exceeds the announced
            // length. 300 MiB is exactly 4800 full pieces; another size would end in a shorter
            // one.
            const QByteArray siguiente = pieza.left(qMin<qint64>(pieza.size(), size_ - enviados_));
            socket->write(siguiente);
            enviados_ += siguiente.size();
        }
    }

    QTcpServer server_;
    qint64 size_;
    qint64 enviados_ = 0;
    int conexiones_ = 0;
    bool cerrado_ = false;
};

} // namespace

class TestReverbClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The socket address keeps the host of the REST base and drops its path. https becomes wss
    // with port 443 written out; http becomes ws on port 8080, whatever port the REST base had.
    void endpointDeLaDireccion_data()
    {
        QTest::addColumn<QString>("restBase");
        QTest::addColumn<QString>("url");
        QTest::newRow("https") << "https://app.quelvara.com.ar/gestion/api"
                               << "wss://app.quelvara.com.ar:443/app/k123?protocol=7&client=quelvara-qt&version=1.0";
        QTest::newRow("http") << "http://127.0.0.1:8000/gestion/api"
                              << "ws://127.0.0.1:8080/app/k123?protocol=7&client=quelvara-qt&version=1.0";
    }

    void endpointDeLaDireccion()
    {
        QFETCH(QString, restBase);
        QFETCH(QString, url);
        // Compared in encoded form, so the text that would go on the wire is checked and not a
        // prettified version of it.
        QCOMPARE(RealtimeEndpoint::socketUrlFor(restBase, QStringLiteral("k123")).toString(QUrl::FullyEncoded), url);
    }

    void autorizaYSuscribe()
    {
        EntornoReverbClient e;
        e.conectar();
        QVERIFY(testkit::waitUntil([&]() { return e.conectado; }));
        QVERIFY(e.suscripto());
        // Compared as a whole list, so a second subscription to the same channel would fail here
        // too.
        QCOMPARE(e.pusher.subscriptions(), QStringList {kCanalReverbClient});
        const auto auth = e.autorizaciones();
        QCOMPARE(auth.size(), 1);
        QCOMPARE(auth[0].bearerToken(), std::optional<QString>(kToken));
        QVERIFY(auth[0].header("Content-Type").startsWith("application/x-www-form-urlencoded"));
        QCOMPARE(auth[0].header("Accept"), QByteArray("application/json"));
        // An authorisation holds for one connection only: the socket id sent must be the one the
        // server gave to this connection.
        QCOMPARE(formValue(auth[0], QStringLiteral("socket_id")), e.pusher.socketIds().value(0));
        QCOMPARE(formValue(auth[0], QStringLiteral("channel_name")), kCanalReverbClient);
        const QUrlQuery query(e.pusher.requestUrls().value(0));
        QCOMPARE(query.queryItemValue(QStringLiteral("protocol")), QStringLiteral("7"));
    }

    // Frames sent to a subscribed client, then one good code: only the expected codes arrive, in
    // order, on the UI thread, and nothing breaks the connection.
    void eventos_data()
    {
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<QStringList>("esperados");
        // Builds a frame whose data is itself JSON in text form, so the client has to parse twice:
        // the frame first, then the string inside it. Rows that need data as a plain object write
        // the frame by hand.
        const auto evento = [](const QString &canal, const QString &nombre, const QString &data) {
            return QString::fromStdString(
                    Json {{"event", nombre.toStdString()}, {"channel", canal.toStdString()}, {"data", data.toStdString()}}
                            .dump());
        };
        const QString ok = evento(kCanalReverbClient, "codigo.escaneado", R"({"codigo":"7790001"})");
        QTest::newRow("un código") << QStringList {ok} << QStringList {"7790001", "fin"};
        // Equal codes in a row are both delivered: scanning the same product twice means two
        // units, so the client may not filter repeats.
        QTest::newRow("el mismo dos veces") << QStringList {ok, ok} << QStringList {"7790001", "7790001", "fin"};
        QTest::newRow("data como objeto")
                << QStringList {R"({"event":"codigo.escaneado","channel":"private-sesion-pos.ses-42","data":{"codigo":"A/1"}})"}
                << QStringList {"A/1", "fin"};
        QTest::newRow("otro evento") << QStringList {evento(kCanalReverbClient, "otro.evento", R"({"codigo":"1"})")}
                                     << QStringList {"fin"};
        QTest::newRow("otro canal")
                << QStringList {evento("private-sesion-pos.otra", "codigo.escaneado", R"({"codigo":"1"})")}
                << QStringList {"fin"};
        QTest::newRow("codigo vacío") << QStringList {evento(kCanalReverbClient, "codigo.escaneado", R"({"codigo":""})")}
                                      << QStringList {"fin"};
        QTest::newRow("codigo numérico") << QStringList {evento(kCanalReverbClient, "codigo.escaneado", R"({"codigo":779})")}
                                         << QStringList {"fin"};
        QTest::newRow("sin codigo") << QStringList {evento(kCanalReverbClient, "codigo.escaneado", R"({"cod":"1"})")}
                                    << QStringList {"fin"};
        QTest::newRow("data no objeto") << QStringList {evento(kCanalReverbClient, "codigo.escaneado", R"(["1"])"),
                                                        evento(kCanalReverbClient, "codigo.escaneado", "no es json")}
                                        << QStringList {"fin"};
        // Nested far deeper than any event: refused as unreadable, the connection goes on.
        const std::string profundo = std::string(12000, '[') + "0" + std::string(12000, ']');
        // Here the 12000 levels belong to the frame itself, so the first parse has to refuse them.
        QTest::newRow("data profunda")
                << QStringList {QString::fromStdString(R"({"event":"codigo.escaneado","channel":"private-sesion-pos.ses-42","data":{"x":)"
                                                       + profundo + "}}")}
                << QStringList {"fin"};
        // The same nesting hidden in the data text: the frame parses, and it is the second parse
        // that has to refuse.
        QTest::newRow("data profunda en texto")
                << QStringList {evento(kCanalReverbClient, "codigo.escaneado", QString::fromStdString(R"({"x":)" + profundo + "}"))}
                << QStringList {"fin"};
        // A greeting arriving on a connection already greeted, and unreadable as well. It must
        // neither restart the subscription nor close the socket.
        QTest::newRow("saludo profundo")
                << QStringList {QString::fromStdString(R"({"event":"pusher:connection_established","data":{"x":)" + profundo + "}}")}
                << QStringList {"fin"};
        // Four ways to be no event: invalid JSON, a list instead of an object, a name that is not
        // text, and no name at all.
        QTest::newRow("marcos rotos") << QStringList {"{no es json", "[]", R"({"event":5})", R"({"data":{}})"}
                                      << QStringList {"fin"};
    }

    void eventos()
    {
        QFETCH(QStringList, frames);
        QFETCH(QStringList, esperados);
        EntornoReverbClient e;
        e.conectar();
        QVERIFY(e.suscripto());
        for (const QString &f : frames)
            e.pusher.sendRaw(f);
        // The good code doubles as an end mark. Frames keep their order, so once it has arrived
        // the ones before it have been handled, and a code missing from the list was really
        // refused and is not just late.
        e.pusher.trigger(kCanalReverbClient, QStringLiteral("codigo.escaneado"), Json {{"codigo", "fin"}});
        QVERIFY(testkit::waitUntil([&]() { return e.codigos.contains(QStringLiteral("fin")); }));
        QCOMPARE(e.codigos, esperados);
        QVERIFY(!e.fueraDelHilo);
        // A reconnection would also have let the final code through, so the count shows that the
        // first connection survived the frames.
        QCOMPARE(e.pusher.connectionsAccepted(), 1);
    }

    void pingYServidorMudo()
    {
        EntornoReverbClient e;
        e.pusher.setActivityTimeout(30); // shorter than the client's 120 s: the server's wins
        e.conectar();
        QVERIFY(e.suscripto());
        // Frames arrive in order: once a code sent after the pong is in, the pong was handled.
        int marcas = 0;
        // Sends a numbered code and waits until it comes back through the callback. The number
        // makes each mark distinct, so an earlier one cannot satisfy the wait.
        const auto tras = [&]() {
            const QString marca = QStringLiteral("marca-%1").arg(++marcas);
            e.pusher.trigger(kCanalReverbClient, QStringLiteral("codigo.escaneado"), Json {{"codigo", marca.toStdString()}});
            return testkit::waitUntil([&]() { return e.codigos.contains(marca); });
        };
        QVERIFY(tras());
        e.clock.advance(29s);
        QCOMPARE(e.pings(), 0);
        e.clock.advance(1s);
        QVERIFY(testkit::waitUntil([&]() { return e.pings() == 1; }));
        // The pong has to be handled before the clock moves again. Otherwise the next 30 seconds
        // would count as a server that never answered, and the connection would be given up.
        QVERIFY(tras());
        // Answered: the connection stays, and the next ping comes after the next quiet spell.
        e.clock.advance(30s);
        QVERIFY(testkit::waitUntil([&]() { return e.pings() == 2; }));
        QVERIFY(tras());
        QCOMPARE(e.pusher.connectionsAccepted(), 1);

        // From here the third ping goes out 90 s into the test and gets no answer: at 119 s the
        // connection still stands, and at 120 s it is replaced.
        e.pusher.setAnswerPings(false);
        e.clock.advance(30s);
        QVERIFY(testkit::waitUntil([&]() { return e.pings() == 3; }));
        e.clock.advance(29s);
        QCoreApplication::processEvents();
        QCOMPARE(e.pusher.connectionsAccepted(), 1);
        e.clock.advance(1s); // 30 s without a pong: given up and opened again at once
        // No extra second is needed here, unlike after an early drop, because the last attempt is
        // already two minutes old on the clock.
        QVERIFY(e.suscripto(2));
        QCOMPARE(e.autorizaciones().size(), 2);
    }

    // The reverse of the previous case: the server allows 500 s of silence but the client pings
    // after its own 120 s. The shorter of the two limits counts.
    void actividadDelServidorMasLarga()
    {
        EntornoReverbClient e;
        e.pusher.setActivityTimeout(500);
        e.conectar();
        QVERIFY(e.suscripto());
        e.clock.advance(119s);
        QCOMPARE(e.pings(), 0);
        e.clock.advance(1s);
        QVERIFY(testkit::waitUntil([&]() { return e.pings() == 1; }));
    }

    void caidaYReconexion()
    {
        EntornoReverbClient e;
        e.conectar();
        QVERIFY(e.suscripto());
        e.pusher.dropConnections();
        // The drop travels over a real socket, so the client learns of it only after some turns of
        // the event loop.
        QVERIFY(testkit::waitUntil([&]() { return !e.client.suscripto(); }));
        // The previous attempt was less than a second ago (on the clock): the retry waits for it.
        QCoreApplication::processEvents();
        QCOMPARE(e.pusher.connectionsAccepted(), 1);
        e.clock.advance(1s);
        QVERIFY(e.suscripto(2));
        const auto auth = e.autorizaciones();
        QCOMPARE(auth.size(), 2);
        // The second request must carry the second socket id. Reusing the first would ask for a
        // permission that the new connection cannot use.
        QCOMPARE(formValue(auth[1], QStringLiteral("socket_id")), e.pusher.socketIds().value(1));
        QVERIFY(e.pusher.socketIds().value(0) != e.pusher.socketIds().value(1));
        e.pusher.trigger(kCanalReverbClient, QStringLiteral("codigo.escaneado"), Json {{"codigo", "123"}});
        // The callback given to the first conectarASesion still serves after the reconnection, and
        // it is called once per code.
        QVERIFY(testkit::waitUntil([&]() { return e.codigos == QStringList {"123"}; }));
    }

    void autorizacionRechazada()
    {
        EntornoReverbClient e(QStringLiteral("otro-token"));
        e.conectar();
        QVERIFY(testkit::waitUntil([&]() { return e.autorizaciones().size() == 1; }));
        // A refusal also ends the wait in conectarASesion, so the caller is not held until some
        // later attempt is accepted.
        QVERIFY(testkit::waitUntil([&]() { return e.conectado; }));
        QVERIFY(e.pusher.subscriptions().isEmpty());
        QVERIFY(!e.client.suscripto());
        // The next connection asks again.
        e.pusher.dropConnections();
        e.clock.advance(1s);
        QVERIFY(testkit::waitUntil([&]() { return e.autorizaciones().size() == 2; }));
        QVERIFY(e.pusher.subscriptions().isEmpty());
    }

    void desconectarEnseguida()
    {
        EntornoReverbClient e;
        e.conectar();
        testkit::run(e.client.desconectar());
        // Disconnecting in the middle of an attempt has to release whoever awaits conectarASesion,
        // or that coroutine would hang for good.
        QVERIFY(testkit::waitUntil([&]() { return e.conectado; }));
        e.clock.advance(5s);
        QVERIFY(testkit::waitUntil([&]() { return e.pusher.openConnections() == 0; }));
        // Whether the socket reached the server before the disconnection depends on timing, so
        // none or one is accepted. The five seconds that passed must not have added a retry.
        QVERIFY(e.pusher.connectionsAccepted() <= 1);
        QVERIFY(!e.client.conectado());

        // The same client connects again, and a disconnect closes the server's side too.
        e.conectar();
        // Asks the client directly instead of using e.suscripto(), which wants an exact number of
        // connections: this one may be the first or the second.
        QVERIFY(testkit::waitUntil([&]() { return e.client.suscripto(); }));
        testkit::run(e.client.desconectar());
        testkit::run(e.client.desconectar()); // twice does nothing more
        QVERIFY(testkit::waitUntil([&]() { return e.pusher.openConnections() == 0; }));
        e.clock.advance(5s);
        QCoreApplication::processEvents();
        QCOMPARE(e.pusher.openConnections(), 0);
    }

    // A frame over the socket's limit ends the connection as its head is read: the body is never
    // taken in, and the client connects again.
    void marcoDemasiadoGrande()
    {
        FakeClock clock;
        FakeClock::Installed installed {clock};
        FakeService service;
        constexpr qint64 kTamanio = 300 * 1024 * 1024;
        MarcoEnorme servidor(kTamanio);
        // Built by hand because EntornoReverbClient joins its client to the fake Pusher server,
        // and this one has to talk to MarcoEnorme.
        ReverbClient client {RealtimeEndpoint {servidor.url(), std::make_shared<ApiClient>(service.url(kBaseReverbClient))}};
        int codigos = 0;
        // The peak is cleared first so that memory used by earlier tests does not count. What is
        // measured is the growth over the resident size read next.
        testkit::resetPeakMemory();
        const qint64 antes = testkit::residentMemory();
        launch(nullptr, [&]() -> QCoro::Task<> {
            co_await client.conectarASesion([&](const QString &) { ++codigos; }, kSesion, kToken);
        });
        QVERIFY(testkit::waitUntil([&]() { return servidor.cerrado(); }, 15000));
        const qint64 crecimiento = testkit::peakMemory() - antes;
        qInfo("marco de %lld MB: %lld MB enviados, pico +%lld MB", kTamanio >> 20, servidor.enviados() >> 20,
              crecimiento >> 20);
        // Server and client share the process, so the bound covers both. The server queues under
        // 320 KiB, which leaves nearly all of the 32 MiB for the client: far less than the 300 MiB
        // announced.
        QVERIFY2(crecimiento < 32 * 1024 * 1024, qPrintable(QString::number(crecimiento)));
        // The connection ended before the server had queued the whole body, so the client did not
        // wait for the rest of it.
        QVERIFY(servidor.enviados() < kTamanio);
        QCOMPARE(codigos, 0);
        testkit::run(client.desconectar());
    }

    void servidorInalcanzable()
    {
        // Nothing listens: the first attempt ends (the owner is not kept waiting) and retries go on.
        EntornoReverbClient e;
        // The address is taken before the server moves to another port. What stays in url is then
        // a place where a connection is refused.
        const QUrl url = e.pusher.socketUrl();
        e.pusher.listen(0);
        ReverbClient client {RealtimeEndpoint {url, std::make_shared<ApiClient>(e.service.url(kBaseReverbClient))}};
        bool listo = false;
        launch(nullptr, [&]() -> QCoro::Task<> {
            co_await client.conectarASesion([](const QString &) {}, kSesion, kToken);
            listo = true;
        });
        QVERIFY(testkit::waitUntil([&]() { return listo; }));
        QVERIFY(!client.suscripto());
        testkit::run(client.desconectar());
    }
};

QUELVARA_TEST_GUILESS_MAIN(TestReverbClient)
#include "tst_reverb_client.moc"
