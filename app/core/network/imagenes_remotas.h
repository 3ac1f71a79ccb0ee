#pragma once
// Images from web addresses the service gave (an avatar, an article's picture, the business's logo):
// plain requests on one network manager of their own, without the service's address, token or
// other headers, http and https only (an address never reads a local file).

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class QNetworkAccessManager;

// The manager every image request goes through; made on first use, it lives with the application.
QNetworkAccessManager &redDeImagenes();

// The bytes at `url`, as they came: 5 s to connect and 8 s to receive on appClock(), redirects
// only to addresses as safe. Any failure (an address that is not http(s) with a host, an error
// status, a time-out, no body, more than `maximo` bytes) gives none, silently.
QCoro::Task<std::optional<QByteArray>> bajarImagen(QString url, qint64 maximo);
