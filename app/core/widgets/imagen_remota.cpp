/*
 * Serves an image from an in-memory cache or downloads it and caches the result. A cached image
 * reaches the callback before the function returns, so callers must be ready for it by then; a
 * downloaded one arrives later from the reply's finished signal.
 */
#include "core/widgets/imagen_remota.h"

#include "core/logging.h"
#include "core/network/imagenes_remotas.h"

#include <QCache>
#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {

constexpr int kEsperaMaxima = 15000; // ms without progress before a load gives up

QCache<QString, QImage> &imagenes()
{
    // Each image is inserted at the default cost of 1, so 32 is a number of images, and the least
    // recently used go first.
    static QCache<QString, QImage> cache(32);
    return cache;
}

} // namespace

QPointer<QNetworkReply> cargarImagenRemota(QObject *contexto, const QString &url,
                                           std::function<void(const QImage &)> lista)
{
    if (QImage *guardada = imagenes().object(url)) {
        lista(*guardada);
        return {};
    }
    const QUrl direccion(url);
    if (direccion.scheme() != QLatin1String("https") && direccion.scheme() != QLatin1String("http"))
        return {};
    QNetworkRequest pedido(direccion);
    pedido.setTransferTimeout(kEsperaMaxima);
    QNetworkReply *respuesta = redDeImagenes().get(pedido);
    QObject::connect(respuesta, &QNetworkReply::finished, contexto, [respuesta, url, lista = std::move(lista)]() {
        // Deleted later because the reply is still emitting its signal here.
        respuesta->deleteLater();
        QImage imagen;
        if (respuesta->error() == QNetworkReply::NoError && imagen.loadFromData(respuesta->readAll())) {
            // The cache owns this heap copy, which shares its pixels with the local image.
            imagenes().insert(url, new QImage(imagen));
            lista(imagen);
        } else {
            qCDebug(lcUi) << "No se pudo cargar la imagen:" << respuesta->errorString();
        }
    });
    return respuesta;
}
