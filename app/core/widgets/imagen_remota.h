#pragma once
// An image from a web address the service gave (an avatar, an article's picture): a plain request
// without the sign-in token, http and https only (an address never reads a local file), 15 s without
// progress at most. Images already loaded are kept by address for the run.

#include <QImage>
#include <QPointer>
#include <QString>

#include <functional>

class QNetworkReply;

// Starts loading `url`; `lista` runs with the image once it has arrived and while `contexto`
// lives, at once when it is already kept. An address that is not http(s), or a failed load, never
// calls it. The reply (none when nothing was asked) can be aborted by its owner.
QPointer<QNetworkReply> cargarImagenRemota(QObject *contexto, const QString &url,
                                           std::function<void(const QImage &)> lista);
