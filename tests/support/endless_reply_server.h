#pragma once
// A loopback HTTP server whose every answer is a JSON array of a given size, for tests and
// benchmarks of large replies.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <QTcpSocket>

// A server that answers every request with a JSON array of `size` bytes, written in pieces as the
// connection drains, so that the server itself holds little of it. The length is announced in the
// head, or the body goes in chunks, or it ends when the connection closes.
class EndlessReplyServer : public QObject
{
public:
    enum class Framing { Announced, Chunked, UntilClose };

    EndlessReplyServer(qint64 size, Framing framing) : size_(size), framing_(framing)
    {
        server_.listen(QHostAddress(QHostAddress::LocalHost));
        connect(&server_, &QTcpServer::newConnection, this, [this]() {
            while (QTcpSocket *socket = server_.nextPendingConnection())
                serve(socket);
        });
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    qint64 sent() const { return sent_; }

private:
    void serve(QTcpSocket *socket)
    {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket]() {
            if (!socket->readAll().contains("\r\n\r\n") || started_)
                return;
            started_ = true;
            QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n";
            if (framing_ == Framing::Announced)
                head += "Content-Length: " + QByteArray::number(size_) + "\r\n";
            else if (framing_ == Framing::Chunked)
                head += "Transfer-Encoding: chunked\r\n";
            socket->write(head + "\r\n");
            write(socket, "[");
            sent_ = 1;
            more(socket);
        });
        connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket]() { more(socket); });
    }

    void write(QTcpSocket *socket, const QByteArray &piece)
    {
        if (framing_ != Framing::Chunked) {
            socket->write(piece);
            return;
        }
        socket->write(QByteArray::number(piece.size(), 16) + "\r\n");
        socket->write(piece);
        socket->write("\r\n");
    }

    void more(QTcpSocket *socket)
    {
        static const QByteArray piece = QByteArray("0,").repeated(32 * 1024);
        while (socket->state() == QAbstractSocket::ConnectedState && sent_ < size_
               && socket->bytesToWrite() < 4 * piece.size()) {
            const QByteArray next = piece.left(qMin<qint64>(piece.size(), size_ - sent_ - 1));
            write(socket, next.isEmpty() ? QByteArray("0") : next);
            sent_ += qMax<qint64>(next.size(), 1);
            if (sent_ == size_ - 1) {
                write(socket, "]");
                if (framing_ == Framing::Chunked)
                    socket->write("0\r\n\r\n");
                sent_ = size_;
                socket->disconnectFromHost();
            }
        }
    }

    QTcpServer server_;
    qint64 size_;
    Framing framing_;
    qint64 sent_ = 0;
    bool started_ = false;
};

