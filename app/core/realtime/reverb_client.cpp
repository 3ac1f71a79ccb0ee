#include "core/realtime/reverb_client.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/json/json_reader.h"
#include "core/logging.h"
#include "core/network/realtime_config.h"
#include "core/settings.h"

#include <QCoreApplication>
#include <QUrlQuery>
#include <QWebSocket>

#include <coroutine>

namespace {

using namespace std::chrono_literals;

constexpr auto kActivityTimeout = 120s;
constexpr auto kPongTimeout = 30s;
constexpr auto kRetryGap = 1s;
// A socket whose handshake has not completed by then is given up and tried again.
constexpr auto kHandshakeTimeout = 30s;

const char *const kClientName = "quelvara-qt";
const char *const kClientVersion = "1.0";

const std::string kEventoCodigo = "codigo.escaneado";

// The most one frame or message may carry: a pairing event is a few hundred bytes. A larger one
// ends the connection (the socket closes it as it reads the frame's head), and it is tried again.
constexpr qint64 kMaxMessageBytes = 64 * 1024;

// The "data" of a frame: servers send it as JSON text, some as the object itself. Points into the
// frame, or into `decoded` when it came as text (parsed once, with the reader's limits); null when
// there is none or it is not an object.
const Json *dataObject(const Json &frame, Json &decoded)
{
    const Json *data = json::find(frame, "data");
    if (!data)
        return nullptr;
    if (data->is_object())
        return data;
    if (!data->is_string())
        return nullptr;
    try {
        decoded = json::parse(QByteArray::fromStdString(data->get_ref<const std::string &>()));
    } catch (const FormatError &) {
        return nullptr;
    }
    return decoded.is_object() ? &decoded : nullptr;
}

QString frameText(const std::string &event, Json data)
{
    Json frame {{"event", event}, {"data", std::move(data)}};
    return QString::fromUtf8(json::dump(frame));
}

} // namespace

// One connection of a ReverbClient: the socket of the current attempt (a new one per attempt, so a
// late signal of an old one never touches the new), the channel, the retry and activity timers.
class ReverbConnection : public QObject
{
public:
    struct Waiters
    {
        bool firstAttemptDone = false;
        std::coroutine_handle<> waiter;

        void finish()
        {
            if (firstAttemptDone)
                return;
            firstAttemptDone = true;
            if (auto h = std::exchange(waiter, {}))
                QMetaObject::invokeMethod(QCoreApplication::instance(), [h]() { h.resume(); }, Qt::QueuedConnection);
        }
    };

    ReverbConnection(RealtimeEndpoint endpoint, QString sesionId, QString token, ReverbClient::Callback onCodigo,
                     ReverbClient *owner)
        : QObject(owner), endpoint_(std::move(endpoint)), sesionId_(std::move(sesionId)),
          canal_(ReverbClient::canalDeSesion(sesionId_)), token_(std::move(token)), onCodigo_(std::move(onCodigo)),
          owner_(owner), waiters_(std::make_shared<Waiters>())
    {
    }

    ~ReverbConnection() override
    {
        cerrar();
    }

    std::shared_ptr<Waiters> waiters() const { return waiters_; }
    bool suscripto() const { return suscripto_; }

    void abrir()
    {
        if (cerrado_)
            return;
        reintento_.reset();
        ultimoIntento_ = appClock().now();
        socketId_.clear();
        suscripto_ = false;
        soltarSocket();
        socket_ = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
        QWebSocket *socket = socket_;
        socket->setMaxAllowedIncomingFrameSize(kMaxMessageBytes);
        socket->setMaxAllowedIncomingMessageSize(kMaxMessageBytes);
        connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString &texto) {
            if (socket == socket_)
                recibir(texto);
        });
        connect(socket, &QWebSocket::disconnected, this, [this, socket]() {
            if (socket == socket_)
                perdida(QStringLiteral("conexión cerrada"));
        });
        // The socket closes by itself on a frame over its limits; the connection is given up then,
        // without waiting for the server's part of the closing.
        connect(socket, &QWebSocket::aboutToClose, this, [this, socket]() {
            if (socket == socket_)
                perdida(QStringLiteral("conexión cerrándose"));
        });
        connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this, [this, socket](QAbstractSocket::SocketError) {
            if (socket == socket_)
                perdida(socket->errorString());
        });
        actividad_ = appClock().schedule(kHandshakeTimeout, [this]() { perdida(QStringLiteral("sin saludo del servidor")); });
        socket->open(endpoint_.socketUrl);
    }

    // Ends the connection for good: no retry, no callback.
    void cerrar()
    {
        cerrado_ = true;
        reintento_.reset();
        actividad_.reset();
        pong_.reset();
        suscripto_ = false;
        soltarSocket();
        waiters_->finish();
    }

private:
    void soltarSocket()
    {
        if (!socket_)
            return;
        QWebSocket *socket = std::exchange(socket_, nullptr);
        socket->disconnect(this);
        socket->close();
        socket->deleteLater();
    }

    void enviar(const QString &texto)
    {
        if (socket_ && socket_->isValid())
            socket_->sendTextMessage(texto);
    }

    // The connection is gone (or given up): tell once, and try again at once but at least 1 s
    // after the previous attempt.
    void perdida(const QString &motivo)
    {
        if (cerrado_ || !socket_)
            return;
        qCDebug(lcRealtime).noquote() << "ReverbClient: error de conexión:" << motivo;
        actividad_.reset();
        pong_.reset();
        suscripto_ = false;
        soltarSocket();
        waiters_->finish();
        const qint64 desde = ultimoIntento_.msecsTo(appClock().now());
        const auto espera = std::chrono::milliseconds(std::max<qint64>(0, qint64(std::chrono::milliseconds(kRetryGap).count()) - desde));
        if (espera.count() == 0)
            QMetaObject::invokeMethod(this, [this]() { abrir(); }, Qt::QueuedConnection);
        else
            reintento_ = appClock().schedule(espera, [this]() { abrir(); });
    }

    // Any traffic shows the connection alive: the pong wait ends and the activity count restarts.
    void hayActividad()
    {
        pong_.reset();
        actividad_ = appClock().schedule(tiempoDeActividad_, [this]() {
            enviar(frameText("pusher:ping", Json::object()));
            pong_ = appClock().schedule(kPongTimeout, [this]() { perdida(QStringLiteral("sin respuesta al ping")); });
        });
    }

    void recibir(const QString &texto)
    {
        hayActividad();
        Json frame;
        try {
            frame = json::parse(texto.toUtf8());
        } catch (const FormatError &) {
            qCDebug(lcRealtime) << "ReverbClient: mensaje ilegible ignorado";
            return;
        }
        const Json *evento = frame.is_object() ? json::find(frame, "event") : nullptr;
        if (!evento || !evento->is_string()) {
            qCDebug(lcRealtime) << "ReverbClient: mensaje sin evento ignorado";
            return;
        }
        const std::string nombre = evento->get<std::string>();
        const Json *canal = json::find(frame, "channel");
        const bool delCanal = canal && canal->is_string() && json::qstr(canal->get<std::string>()) == canal_;
        Json decoded;

        if (nombre == "pusher:connection_established") {
            establecida(dataObject(frame, decoded));
        } else if (nombre == "pusher:ping") {
            enviar(frameText("pusher:pong", Json::object()));
        } else if (nombre == "pusher_internal:subscription_succeeded") {
            if (delCanal) {
                suscripto_ = true;
                qCDebug(lcRealtime).noquote() << "ReverbClient: suscripto a" << canal_;
                if (owner_)
                    Q_EMIT owner_->suscripcionConfirmada();
            }
        } else if (nombre == "pusher:error") {
            const Json *data = dataObject(frame, decoded);
            qCDebug(lcRealtime).noquote() << "ReverbClient: error del servidor:"
                                          << (data ? QString::fromUtf8(json::dump(*data)) : QString());
        } else if (nombre == kEventoCodigo && delCanal) {
            codigoRecibido(dataObject(frame, decoded));
        }
    }

    void establecida(const Json *data)
    {
        const Json *id = data ? json::find(*data, "socket_id") : nullptr;
        if (!id || !id->is_string()) {
            qCDebug(lcRealtime) << "ReverbClient: saludo sin socket_id ignorado";
            return;
        }
        socketId_ = json::qstr(id->get<std::string>());
        tiempoDeActividad_ = kActivityTimeout;
        if (const Json *t = json::find(*data, "activity_timeout"); t && t->is_number() && t->get<double>() > 0)
            tiempoDeActividad_ = std::min<std::chrono::milliseconds>(
                    kActivityTimeout, std::chrono::milliseconds(qint64(t->get<double>() * 1000)));
        hayActividad();
        waiters_->finish();
        qCDebug(lcRealtime).noquote() << "ReverbClient: conexión establecida, suscribiendo al canal" << sesionId_;
        suscribir();
    }

    void suscribir()
    {
        QPointer<ReverbConnection> self(this);
        const QString socketId = socketId_;
        auto api = endpoint_.api;
        const QString canal = canal_;
        const QString token = token_;
        launch(this, [self, socketId, api, canal, token]() -> QCoro::Task<> {
            ApiClient::Query campos {{QStringLiteral("socket_id"), socketId}, {QStringLiteral("channel_name"), canal}};
            auto pedido = api->postForm(QStringLiteral("/broadcasting/auth"), std::move(campos), token);
            QString auth;
            try {
                const Json respuesta = co_await std::move(pedido);
                const Json *valor = respuesta.is_object() ? json::find(respuesta, "auth") : nullptr;
                if (!valor || !valor->is_string())
                    throw FormatError(QStringLiteral("La autorización del canal no trae «auth»"), QStringLiteral("auth"));
                auth = json::qstr(valor->get<std::string>());
            } catch (const std::exception &e) {
                qCDebug(lcRealtime).noquote() << "ReverbClient: autorización rechazada:" << QString::fromUtf8(e.what());
                co_return;
            }
            // The connection may have been replaced or closed meanwhile: the signature is only good
            // for the socket it was asked for.
            if (!self || self->cerrado_ || self->socketId_ != socketId)
                co_return;
            self->enviar(frameText("pusher:subscribe", Json {{"channel", json::str(canal)}, {"auth", json::str(auth)}}));
        });
    }

    void codigoRecibido(const Json *data)
    {
        qCDebug(lcRealtime).noquote() << "ReverbClient: evento recibido:"
                                      << (data ? QString::fromUtf8(json::dump(*data)) : QString());
        const Json *codigo = data ? json::find(*data, "codigo") : nullptr;
        if (!codigo || !codigo->is_string() || codigo->get<std::string>().empty())
            return;
        if (onCodigo_)
            onCodigo_(json::qstr(codigo->get<std::string>()));
    }

    RealtimeEndpoint endpoint_;
    QString sesionId_;
    QString canal_;
    QString token_;
    ReverbClient::Callback onCodigo_;
    QPointer<ReverbClient> owner_;
    std::shared_ptr<Waiters> waiters_;

    QWebSocket *socket_ = nullptr;
    QString socketId_;
    bool suscripto_ = false;
    bool cerrado_ = false;
    QDateTime ultimoIntento_;
    std::chrono::milliseconds tiempoDeActividad_ = kActivityTimeout;
    std::unique_ptr<TimerHandle> reintento_;
    std::unique_ptr<TimerHandle> actividad_;
    std::unique_ptr<TimerHandle> pong_;
};

namespace {

// Resumes when the connection's first attempt has ended (or the connection was closed).
struct PrimerIntento
{
    std::shared_ptr<ReverbConnection::Waiters> waiters;
    bool await_ready() const noexcept { return waiters->firstAttemptDone; }
    void await_suspend(std::coroutine_handle<> h) { waiters->waiter = h; }
    void await_resume() const noexcept { }
};

} // namespace

QUrl RealtimeEndpoint::socketUrlFor(const QString &restBase, const QString &appKey)
{
    const RealtimeConfig::Values config = RealtimeConfig::forBaseUrl(restBase);
    QUrl url;
    url.setScheme(config.scheme);
    url.setHost(config.host);
    url.setPort(config.port);
    url.setPath(QStringLiteral("/app/") + appKey);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("protocol"), QStringLiteral("7"));
    query.addQueryItem(QStringLiteral("client"), QString::fromLatin1(kClientName));
    query.addQueryItem(QStringLiteral("version"), QString::fromLatin1(kClientVersion));
    url.setQuery(query);
    return url;
}

RealtimeEndpoint RealtimeEndpoint::configured()
{
    return {socketUrlFor(settings::restBase(), settings::realtimeKey()), std::make_shared<ApiClient>()};
}

QString ReverbClient::canalDeSesion(const QString &sesionId)
{
    return QStringLiteral("private-sesion-pos.") + sesionId;
}

ReverbClient::ReverbClient(QObject *parent) : ReverbClient(RealtimeEndpoint::configured(), parent) { }

ReverbClient::ReverbClient(RealtimeEndpoint endpoint, QObject *parent) : QObject(parent), endpoint_(std::move(endpoint))
{
}

ReverbClient::~ReverbClient()
{
    delete std::exchange(connection_, nullptr);
}

bool ReverbClient::suscripto() const
{
    return connection_ && connection_->suscripto();
}

QCoro::Task<> ReverbClient::conectarASesion(Callback onCodigo, QString sesionId, QString token)
{
    delete std::exchange(connection_, nullptr); // owners disconnect first; a second call replaces the first
    auto *connection = new ReverbConnection(endpoint_, sesionId, std::move(token), std::move(onCodigo), this);
    connection_ = connection;
    // The awaiter is a local, not a temporary of the co_await: GCC 12 destroys such temporaries
    // twice, which released the shared state once too often.
    PrimerIntento primerIntento {connection->waiters()};
    connection->abrir();
    co_await primerIntento;
    qCDebug(lcRealtime).noquote() << "ReverbClient: connect() completó para sesión" << sesionId;
}

QCoro::Task<> ReverbClient::desconectar()
{
    if (ReverbConnection *connection = std::exchange(connection_, nullptr)) {
        connection->cerrar();
        connection->deleteLater();
    }
    co_return;
}
