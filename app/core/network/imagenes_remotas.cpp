#include "core/network/imagenes_remotas.h"

#include "core/clock.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <QCoro/QCoroNetworkReply>

#include <memory>

QNetworkAccessManager &redDeImagenes()
{
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

QCoro::Task<std::optional<QByteArray>> bajarImagen(QString url, qint64 maximo)
{
    const QUrl direccion(url);
    const QString esquema = direccion.scheme().toLower();
    if (url.isEmpty() || !direccion.isValid()
        || (esquema != QLatin1String("http") && esquema != QLatin1String("https")) || direccion.host().isEmpty())
        co_return std::nullopt;

    // The coroutine may end inside a signal of the reply (an abort below emits finished at once):
    // the reply goes from the event loop, never under that signal.
    struct BorrarLuego
    {
        void operator()(QObject *o) const { o->deleteLater(); }
    };
    QNetworkRequest pedido(direccion);
    pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    std::unique_ptr<QNetworkReply, BorrarLuego> propia(redDeImagenes().get(pedido));
    QPointer<QNetworkReply> reply = propia.get();
    // 5 s until the answer starts, then 8 s for the body.
    std::unique_ptr<TimerHandle> plazo = appClock().schedule(std::chrono::seconds(5), [reply]() {
        if (reply)
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&plazo, reply]() {
        plazo = appClock().schedule(std::chrono::seconds(8), [reply]() {
            if (reply)
                reply->abort();
        });
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, maximo]() {
        if (reply && reply->bytesAvailable() > maximo)
            reply->abort();
    });
    co_await reply.data();
    plazo.reset();
    if (!reply)
        co_return std::nullopt;
    // The handlers above refer to this frame, which the reply outlives until its deferred deletion.
    QObject::disconnect(reply, nullptr, reply, nullptr);
    const int estado = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || estado < 200 || estado >= 300)
        co_return std::nullopt;
    const QByteArray cuerpo = reply->readAll();
    if (cuerpo.isEmpty() || cuerpo.size() > maximo)
        co_return std::nullopt;
    co_return cuerpo;
}
