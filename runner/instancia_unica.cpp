#include "instancia_unica.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

namespace {

const QByteArray kMostrar = QByteArrayLiteral("mostrar\n");
constexpr int kEsperaMs = 1000;

} // namespace

InstanciaUnica::InstanciaUnica(QString nombre, QString carpeta, QObject *parent)
    : QObject(parent), nombre_(std::move(nombre)), carpeta_(std::move(carpeta))
{
}

InstanciaUnica::~InstanciaUnica() = default;

QString InstanciaUnica::nombreDelUsuario()
{
    // The home folder names the user on every platform; its hash keeps the name short and plain.
    const QByteArray usuario = QDir::homePath().toUtf8();
    return QStringLiteral("quelvara-")
            + QString::fromLatin1(QCryptographicHash::hash(usuario, QCryptographicHash::Sha256).toHex().left(16));
}

QString InstanciaUnica::carpetaDelAlmacen()
{
    // The folder the program's store is opened in (path_provider.documents).
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

InstanciaUnica::Resultado InstanciaUnica::tomar()
{
    // Beside the store, not in the temporary folder: two starts with different temporary folders
    // still open one store, so they must find one lock. Hidden: the folder is the user's.
    QString carpeta = carpeta_.isEmpty() ? QDir::tempPath() : carpeta_;
    if (!QDir().mkpath(carpeta))
        carpeta = QDir::tempPath();
    lock_ = std::make_unique<QLockFile>(QDir(carpeta).filePath(QLatin1Char('.') + nombre_ + QStringLiteral(".lock")));
    // Only a dead owner frees the lock, never its age.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) {
        // A socket left by a copy that crashed is ours to replace.
        QLocalServer::removeServer(nombre_);
        server_ = new QLocalServer(this);
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        connect(server_, &QLocalServer::newConnection, this, &InstanciaUnica::atender);
        if (!server_->listen(nombre_))
            qWarning("could not listen for later starts: %s", qPrintable(server_->errorString()));
        return Resultado::Primera;
    }
    lock_.reset();
    QLocalSocket socket;
    socket.connectToServer(nombre_);
    if (!socket.waitForConnected(kEsperaMs))
        return Resultado::SinRespuesta;
    socket.write(kMostrar);
    if (!socket.waitForBytesWritten(kEsperaMs))
        return Resultado::SinRespuesta;
    socket.disconnectFromServer();
    return Resultado::Avisada;
}

void InstanciaUnica::atender()
{
    while (QLocalSocket *socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket]() {
            // Only the one known request is read, and only its size.
            const QByteArray pedido = socket->read(kMostrar.size());
            if (pedido == kMostrar)
                Q_EMIT mostrarPedido();
            socket->disconnectFromServer();
        });
        if (socket->bytesAvailable() > 0)
            Q_EMIT socket->readyRead();
    }
}
