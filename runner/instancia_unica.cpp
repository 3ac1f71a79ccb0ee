#include "instancia_unica.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

namespace {

const QByteArray kMostrar = QByteArrayLiteral("mostrar\n");
constexpr int kEsperaMs = 1000;

} // namespace

InstanciaUnica::InstanciaUnica(QString nombre, QObject *parent) : QObject(parent), nombre_(std::move(nombre)) { }

InstanciaUnica::~InstanciaUnica() = default;

QString InstanciaUnica::nombreDelUsuario()
{
    // The home folder names the user on every platform; its hash keeps the name short and plain.
    const QByteArray usuario = QDir::homePath().toUtf8();
    return QStringLiteral("quelvara-")
            + QString::fromLatin1(QCryptographicHash::hash(usuario, QCryptographicHash::Sha256).toHex().left(16));
}

InstanciaUnica::Resultado InstanciaUnica::tomar()
{
    lock_ = std::make_unique<QLockFile>(QDir(QDir::tempPath()).filePath(nombre_ + QStringLiteral(".lock")));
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
